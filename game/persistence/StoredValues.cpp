// Bounded reads of stored numbers.
#include "game/persistence/StoredValues.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/core/Log.h"
#include "game/persistence/SaveData.h"

namespace mallowby {

namespace {

// The last bad text reported per key. Readers run on the main thread only.
std::unordered_map<std::string, std::string>& Reported() {
  static std::unordered_map<std::string, std::string> reported;
  return reported;
}

// Integer text goes into the line bare; anything else is quoted and cut, so a 40-byte value shows
// its first 32 bytes followed by "...".
std::string Shown(const std::string& text, bool integer) {
  if (integer) return text;
  constexpr size_t kLongest = 32;  // a damaged value can be any length
  return "\"" + (text.size() > kLongest ? text.substr(0, kLongest) + "..." : text) + "\"";
}

// try_emplace leaves an existing entry alone, so the same bad text returns silently and a
// different one replaces it and is logged. Texts A, B, A in turn give three lines. The whole text
// is compared, not the shortened form that is shown.
void Warn(std::string_view key, const std::string& text, bool integer, const std::string& why, int used) {
  auto [it, fresh] = Reported().try_emplace(std::string(key), text);
  if (!fresh) {
    if (it->second == text) return;
    it->second = text;
  }
  mb::Log::Warning("[SaveData] Stored \"" + std::string(key) + "\" " + Shown(text, integer) + " " + why + "; using " +
                   std::to_string(used));
}

// `value` means something only when `integer` is set: its 0 also stands for text that did not
// parse, so readers test the flags first.
struct Stored {
  bool present = false;
  bool integer = false;
  int value = 0;
  std::string text;
};

Stored Look(std::string_view key) {
  Stored s;
  std::optional<std::string> text = SaveData::Savedatabase().GetJsonString(key);
  if (!text) return s;
  s.present = true;
  s.text = std::move(*text);
  const std::optional<int> value = ParseStoredInt(s.text);
  s.integer = value.has_value();
  s.value = value.value_or(0);
  return s;
}

}  // namespace

// `min` must not exceed `max`, as std::clamp requires. `defaultValue` is returned as given,
// without being held to the bounds. With bounds 1..10, a stored 25 reads as 10 and a stored -3 as
// 1.
int ReadStoredInt(std::string_view key, int defaultValue, int min, int max) {
  const Stored s = Look(key);
  if (!s.present) return defaultValue;
  if (!s.integer) {
    Warn(key, s.text, false, "is not an integer", defaultValue);
    return defaultValue;
  }
  // A good value leaves the report table alone, so if the same bad text comes back later it stays
  // unreported.
  if (s.value >= min && s.value <= max) return s.value;
  const int used = std::clamp(s.value, min, max);
  Warn(key, s.text, true, "is outside " + std::to_string(min) + ".." + std::to_string(max), used);
  return used;
}

// Unlike the int read, nothing is clamped: a stored 2 reads as on for "SoundOn" and off for
// "QuarterOn", each its own default.
bool ReadStoredFlag(std::string_view key, bool defaultValue) {
  const Stored s = Look(key);
  if (!s.present) return defaultValue;
  if (s.integer && (s.value == 0 || s.value == 1)) return s.value == 1;
  Warn(key, s.text, s.integer, "is not 0 or 1", defaultValue ? 1 : 0);
  return defaultValue;
}

int StoredPlayerScale() { return ReadStoredInt("PlayerScale", 1, 1, kMaxPlayerSizeLevel); }
int StoredOwnedCoin() { return ReadStoredInt("OwnedCoin", 0, 0, INT_MAX); }
// The key must keep this spelling, or prices already saved would read as absent and fall back to
// 500. The upper bound is 500 * 2^20 = 524288000.
int StoredCostRandomOpen() {
  return ReadStoredInt("CostRadomOpen", kFirstRandomOpenCost, kFirstRandomOpenCost, kMaxRandomOpenCost);
}
int StoredRouletteCounter() { return ReadStoredInt("RouletteCounter", 0, 0, INT_MAX); }

bool StoredControllableJumping() { return ReadStoredFlag("controllable_jumping", false); }
bool StoredQuarterView() { return ReadStoredFlag("QuarterOn", false); }
bool StoredSoundOn() { return ReadStoredFlag("SoundOn", true); }
bool StoredVibrateOn() { return ReadStoredFlag("VibrateOn", true); }
bool StoredRequestedAte() { return ReadStoredFlag("RequestedATE", false); }

void ForgetStoredValueWarnings() { Reported().clear(); }

}  // namespace mallowby
