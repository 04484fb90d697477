// The numbers of the result popups as the player reads them. Each writer changes the label's text
// only when it differs, into the text's own storage, so a count-up allocates nothing once the label
// has held a text of that length.
#pragma once

namespace mb {
class Label;
}

namespace mallowby {

// The distance rounded to the nearest integer, halves to even, in general form (at most seven
// significant digits), then "m": 120.5 reads "120m", 121.5 "122m". A value that is not finite reads 0.
void ShowDistance(mb::Label& label, float distance);
// The coin sprite, then the amount in decimal: "<sprite=\"IconCoin\" index=0>36".
void ShowCoins(mb::Label& label, int coins);
// The nearest integer, halves to even (the rounding of every number the popups show).
float RoundHalfEven(float value);

}  // namespace mallowby
