// The standard easing curves, written so that every curve hits 0 and 1 exactly at its ends.
#include "engine/tween/Ease.h"

#include <cmath>

namespace mb {

namespace {

constexpr float kPiF = 3.14159265358979323846f;

// Four parabolas of equal curvature, where n1 is d1 squared. The first reaches 1 at t = 1 / 2.75;
// each later one is shifted to its own low point, 0.75, 0.9375 and 0.984375, and meets its
// neighbours at 1. The second, for instance, is 0.5 / 2.75 from its middle at either end, which
// adds 0.25 to 0.75.
float OutBounce(float t) {
  constexpr float n1 = 7.5625f;
  constexpr float d1 = 2.75f;
  if (t < 1 / d1) return n1 * t * t;
  if (t < 2 / d1) {
    t -= 1.5f / d1;
    return n1 * t * t + 0.75f;
  }
  if (t < 2.5f / d1) {
    t -= 2.25f / d1;
    return n1 * t * t + 0.9375f;
  }
  t -= 2.625f / d1;
  return n1 * t * t + 0.984375f;
}

// Expects n of at least 1; a smaller n still returns t.
float Pow(float t, int n) {
  float r = t;
  for (int i = 1; i < n; ++i) r *= t;
  return r;
}

float InPow(float t, int n) { return Pow(t, n); }
float OutPow(float t, int n) { return 1 - Pow(1 - t, n); }
float InOutPow(float t, int n) {
  if (t < 0.5f) return 0.5f * Pow(2 * t, n);
  return 1 - 0.5f * Pow(2 - 2 * t, n);
}

}  // namespace

float detail::EaseCurve(Ease ease, float t) {
  if (t <= 0) return 0;  // InExpo and friends jump at 0 when written plainly
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2 - t);
    case Ease::InOutQuad: return InOutPow(t, 2);
    case Ease::InCubic: return InPow(t, 3);
    case Ease::OutCubic: return OutPow(t, 3);
    case Ease::InOutCubic: return InOutPow(t, 3);
    case Ease::InQuart: return InPow(t, 4);
    case Ease::OutQuart: return OutPow(t, 4);
    case Ease::InOutQuart: return InOutPow(t, 4);
    case Ease::InQuint: return InPow(t, 5);
    case Ease::OutQuint: return OutPow(t, 5);
    case Ease::InOutQuint: return InOutPow(t, 5);
    case Ease::InSine: return 1 - std::cos(t * kPiF * 0.5f);
    case Ease::OutSine: return std::sin(t * kPiF * 0.5f);
    case Ease::InOutSine: return 0.5f * (1 - std::cos(kPiF * t));
    case Ease::InExpo: return std::exp2(10 * t - 10);
    // At t = 1 this gives 1 - 2^-10, about 0.999; the exact 1 comes from EaseValue, which returns
    // before calling here.
    case Ease::OutExpo: return 1 - std::exp2(-10 * t);
    case Ease::InOutExpo:
      return t < 0.5f ? 0.5f * std::exp2(20 * t - 10) : 1 - 0.5f * std::exp2(-20 * t + 10);
    // Needs t no greater than 1: beyond that the root's argument is negative and the result is
    // NaN.
    case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc:
      return t < 0.5f ? 0.5f * (1 - std::sqrt(1 - 4 * t * t))
                      : 0.5f * (std::sqrt(1 - (2 - 2 * t) * (2 - 2 * t)) + 1);
    case Ease::InBack: {
      constexpr float c3 = kBackOvershoot + 1;
      // Dips below zero first: t = 0.5 gives about -0.088.
      return c3 * t * t * t - kBackOvershoot * t * t;
    }
    case Ease::OutBack: {
      constexpr float c3 = kBackOvershoot + 1;
      float u = t - 1;
      return 1 + c3 * u * u * u + kBackOvershoot * u * u;
    }
    case Ease::InOutBack: {
      // Each half is scaled by 0.5, which would halve the overshoot; the factor 1.525 brings it
      // back to about 0.1, as in the single curves.
      constexpr float c2 = kBackOvershoot * 1.525f;
      if (t < 0.5f) return 0.5f * (4 * t * t * ((c2 + 1) * 2 * t - c2));
      float u = 2 * t - 2;
      return 0.5f * (u * u * ((c2 + 1) * u + c2) + 2);
    }
    case Ease::InBounce: return 1 - OutBounce(1 - t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce:
      return t < 0.5f ? 0.5f * (1 - OutBounce(1 - 2 * t)) : 0.5f * (1 + OutBounce(2 * t - 1));
    case Ease::InElastic: {
      constexpr float c4 = 2 * kPiF / 3;
      // At t = 1 the sine's argument is -0.75 * c4, a quarter turn back, so the sine is -1 and the
      // result 1.
      return -std::exp2(10 * t - 10) * std::sin((10 * t - 10.75f) * c4);
    }
    case Ease::OutElastic: {
      constexpr float c4 = 2 * kPiF / 3;
      return std::exp2(-10 * t) * std::sin((10 * t - 0.75f) * c4) + 1;
    }
    case Ease::InOutElastic: {
      constexpr float c5 = 2 * kPiF / 4.5f;
      // At the middle the sine is -1 in both halves, so each gives 0.5 and they join.
      if (t < 0.5f) return -0.5f * std::exp2(20 * t - 10) * std::sin((20 * t - 11.125f) * c5);
      return 0.5f * std::exp2(-20 * t + 10) * std::sin((20 * t - 11.125f) * c5) + 1;
    }
    case Ease::Count: break;
  }
  return t;
}

const char* EaseName(Ease ease) {
  static constexpr const char* kNames[] = {
      "Linear",    "InQuad",    "OutQuad",    "InOutQuad",    "InCubic",   "OutCubic",   "InOutCubic",
      "InQuart",   "OutQuart",  "InOutQuart", "InQuint",      "OutQuint",  "InOutQuint", "InSine",
      "OutSine",   "InOutSine", "InExpo",     "OutExpo",      "InOutExpo", "InCirc",     "OutCirc",
      "InOutCirc", "InBack",    "OutBack",    "InOutBack",    "InBounce",  "OutBounce",  "InOutBounce",
      "InElastic", "OutElastic", "InOutElastic"};
  // Checks only the number of names; their order must be kept in step with the enum by hand.
  static_assert(sizeof(kNames) / sizeof(kNames[0]) == static_cast<size_t>(Ease::Count));
  auto i = static_cast<size_t>(ease);
  return i < static_cast<size_t>(Ease::Count) ? kNames[i] : "?";
}

}  // namespace mb
