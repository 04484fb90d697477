/*
 * Gives the component's enums their text names, describes its fields to the type system, and in
 * Start turns those fields into one tween on the object's transform. The world must already hold a
 * TweenManager when Start runs; without one, a warning is logged and nothing moves. The fields are
 * read in Start, so later changes to them do not reach the tween.
 */
#include "engine/tween/LoopTween.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Serialization.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"

namespace mb {

template <>
struct EnumNames<LoopTweenProperty> {
  static constexpr const char* names[] = {"LocalRotation", "LocalPosition", "LocalScale"};
};
template <>
struct EnumNames<LoopType> {
  static constexpr const char* names[] = {"Restart", "Yoyo"};
};
// Names are matched to values by position, so they must follow the order of the enum in Ease.h.
template <>
struct EnumNames<Ease> {
  static constexpr const char* names[] = {
      "Linear",    "InQuad",    "OutQuad",    "InOutQuad",    "InCubic",   "OutCubic",   "InOutCubic",
      "InQuart",   "OutQuart",  "InOutQuart", "InQuint",      "OutQuint",  "InOutQuint", "InSine",
      "OutSine",   "InOutSine", "InExpo",     "OutExpo",      "InOutExpo", "InCirc",     "OutCirc",
      "InOutCirc", "InBack",    "OutBack",    "InOutBack",    "InBounce",  "OutBounce",  "InOutBounce",
      "InElastic", "OutElastic", "InOutElastic"};
};
static_assert(sizeof(EnumNames<Ease>::names) / sizeof(const char*) == static_cast<size_t>(Ease::Count));

void LoopTween::Describe(TypeBuilder<LoopTween>& t) {
  t.Field("property", &LoopTween::property);
  t.Field("by", &LoopTween::by);
  t.Field("duration", &LoopTween::duration);
  t.Field("delay", &LoopTween::delay);
  t.Field("ease", &LoopTween::ease);
  t.Field("loops", &LoopTween::loops);
  t.Field("loopType", &LoopTween::loopType);
}

void LoopTween::Start() {
  auto* tweens = GetWorld().Get<TweenManager>();
  if (!tweens) {
    Log::Warning("[Tween] " + GetGameObject().Path() + ": LoopTween in a world without tweens");
    return;
  }
  Transform& t = GetTransform();
  Tween tw;
  switch (property) {
    // The end value is fixed here from the current pose: a y angle of 90 with the default by asks
    // for 450.
    case LoopTweenProperty::LocalRotation: tw = tweens->LocalRotate(t, t.LocalEulerAngles() + by, duration); break;
    case LoopTweenProperty::LocalPosition: tw = tweens->LocalMove(t, t.LocalPosition() + by, duration); break;
    case LoopTweenProperty::LocalScale: tw = tweens->LocalScale(t, t.LocalScale() + by, duration); break;
  }
  tw.SetEase(ease).SetDelay(delay).SetLoops(loops, loopType);
}

}  // namespace mb
