// Bounded reads of the stored numbers the game relies on. A save file can be edited by its player, so
// every such number is read through here: a value outside what play can reach reads as the nearest
// bound, a 0/1 flag holding anything else (or a value that is not an integer) reads as its default,
// and either case logs one warning naming the key, the stored text and the value used. The store
// itself keeps the stored text until the game writes the key again.
#pragma once

#include <string_view>

namespace mallowby {

// The highest size level the size upgrade can reach. The player starts each run with its size level
// as its size, so a larger stored level would make the home screen's blob reach the course.
inline constexpr int kMaxPlayerSizeLevel = 10;
// The first price of a random character unlock; every unlock doubles it.
inline constexpr int kFirstRandomOpenCost = 500;
// Twenty doublings: more unlocks than the catalogue will hold, and far from overflowing an int.
inline constexpr int kMaxRandomOpenCost = kFirstRandomOpenCost << 20;

// The stored int under `key` within [min, max]: `defaultValue` when absent; `defaultValue` with a
// warning when not an integer; the nearest bound with a warning when outside. A bad stored text is
// reported once per key in a process (again when the text changes), because some keys are read at
// every landing or camera move.
int ReadStoredInt(std::string_view key, int defaultValue, int min, int max);
// A stored 0/1 flag: `defaultValue` when absent, and with a warning when the value is not 0 or 1.
bool ReadStoredFlag(std::string_view key, bool defaultValue);

// "PlayerScale", the size level: 1 (the starting size) to kMaxPlayerSizeLevel; default 1.
int StoredPlayerScale();
// "OwnedCoin", the balance: not negative; default 0.
int StoredOwnedCoin();
// "CostRadomOpen", the price of the next random unlock: kFirstRandomOpenCost to kMaxRandomOpenCost.
int StoredCostRandomOpen();
// "RouletteCounter": not negative; default 0.
int StoredRouletteCounter();

// The settings and one-time flags, with their defaults.
bool StoredControllableJumping();  // "controllable_jumping", off
bool StoredQuarterView();          // "QuarterOn", off (the side view)
bool StoredSoundOn();              // "SoundOn", on
bool StoredVibrateOn();            // "VibrateOn", on
bool StoredRequestedAte();         // "RequestedATE", off (not asked yet)

// Forgets which bad values were reported, so that a fresh game session in the same process reports
// its own again.
void ForgetStoredValueWarnings();

}  // namespace mallowby
