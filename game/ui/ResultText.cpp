// Result popup numbers.
#include "game/ui/ResultText.h"

#include <cmath>
#include <cstdio>

#include "engine/ui/Label.h"

namespace mallowby {

namespace {
void Write(mb::Label& label, const char* text) {
  if (label.text != text) label.text.assign(text);
}
}  // namespace

// Independent of the floating-point rounding mode.
float RoundHalfEven(float value) {
  const float below = std::floor(value);
  // The part lies from 0 up to 1 for negative values too: -1.5 has floor -2 and part 0.5, and the
  // even -2 is kept.
  const float part = value - below;
  if (part > 0.5f) return below + 1;
  if (part < 0.5f) return below;
  return std::fmod(below, 2.0f) == 0 ? below : below + 1;
}

void ShowDistance(mb::Label& label, float distance) {
  float shown = std::isfinite(distance) ? RoundHalfEven(distance) : 0.0f;
  if (shown == 0) shown = 0;  // no "-0m"
  char text[32];
  // From ten million on, this format switches to an exponent: 12345678 reads "1.234568e+07m".
  std::snprintf(text, sizeof text, "%.7gm", static_cast<double>(shown));
  Write(label, text);
}

void ShowCoins(mb::Label& label, int coins) {
  char text[48];
  // The tag takes 27 characters and an int at most 11, so the text fits.
  std::snprintf(text, sizeof text, "<sprite=\"IconCoin\" index=0>%d", coins);
  Write(label, text);
}

}  // namespace mallowby
