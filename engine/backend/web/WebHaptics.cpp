#include "engine/backend/web/WebHaptics.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <vector>

namespace mb {

namespace {
// clang-format off
EM_JS(int, mbWebCanVibrate, (), {
  return (typeof navigator !== "undefined" && typeof navigator.vibrate === "function") ? 1 : 0;
});
// `pattern` holds `count` alternating on and off durations in ms, starting with on.
EM_JS(void, mbWebVibrate, (const int* pattern, int count), {
  if (typeof navigator === "undefined" || typeof navigator.vibrate !== "function") return;
  var p = [];
  for (var i = 0; i < count; ++i) p.push(HEAP32[(pattern >> 2) + i]);
  try {
    navigator.vibrate(p);
  } catch (e) {
  }
});
// clang-format on
}  // namespace

bool WebHaptics::Available() { return mbWebCanVibrate() != 0; }

void WebHaptics::Emit(HapticCue cue) {
  size_t count = 0;
  const HapticPulse* pulses = HapticPattern(cue, count);
  // A vibrator has one motor and no strength: each pulse is on for its duration, off until the next.
  std::vector<int> pattern;
  int at = 0;
  for (size_t i = 0; i < count; ++i) {
    const HapticPulse& p = pulses[i];
    if (p.low <= 0 && p.high <= 0) continue;
    if (!pattern.empty()) pattern.push_back(std::max(0, p.delayMs - at));
    else if (p.delayMs > 0) {
      pattern.push_back(0);
      pattern.push_back(p.delayMs);
    }
    pattern.push_back(p.durationMs);
    at = p.delayMs + p.durationMs;
  }
  if (!pattern.empty()) mbWebVibrate(pattern.data(), static_cast<int>(pattern.size()));
}

}  // namespace mb
