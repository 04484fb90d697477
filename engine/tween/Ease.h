// Easing curves: a map of normalised time t in [0, 1] to progress, 0 at t = 0 and 1 at t = 1 (Back and
// Elastic overshoot in between). In curves start slowly, Out curves end slowly, InOut do both and are
// point-symmetric about (0.5, 0.5).
#pragma once

#include <cstdint>

namespace mb {

enum class Ease : uint8_t {
  Linear,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InSine, OutSine, InOutSine,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InBounce, OutBounce, InOutBounce,
  InElastic, OutElastic, InOutElastic,
  Count
};

// A tween without a named ease uses this one.
constexpr Ease kDefaultEase = Ease::OutQuad;
// Overshoot of the Back curves.
constexpr float kBackOvershoot = 1.70158f;

namespace detail {
// Every curve, for 0 < t < 1.
float EaseCurve(Ease ease, float t);
}  // namespace detail

// Progress for 0 <= t < 1, unchecked. Inline for the polynomial curves most tweens use: every
// tween evaluates one per frame.
inline float EaseInside(Ease ease, float t) {
  // Tested in order of use (the default first) rather than through a jump table.
  if (ease == kDefaultEase) return t * (2 - t);
  if (ease == Ease::OutCubic) {
    const float u = 1 - t;
    return 1 - u * u * u;
  }
  if (ease == Ease::Linear) return t;
  if (ease == Ease::InCubic) return t * t * t;
  return detail::EaseCurve(ease, t);
}

// Progress at normalised time t; t outside [0, 1] is clamped. An unknown value reads as Linear.
inline float EaseValue(Ease ease, float t) {
  if (!(t > 0)) return 0;  // also NaN
  if (t >= 1) return 1;
  return EaseInside(ease, t);
}
// "OutQuad" and so on; "?" for values out of range.
const char* EaseName(Ease ease);

}  // namespace mb
