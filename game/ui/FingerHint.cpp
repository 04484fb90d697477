// The tutorial's finger.
#include "game/ui/FingerHint.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Serialization.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace mallowby {

void FingerHint::Describe(mb::TypeBuilder<FingerHint>& t) {
  t.Field("finger", &FingerHint::_finger);
  t.Field("ripple", &FingerHint::_ripple);
  t.Field("cross", &FingerHint::_cross);
}

namespace {
// Hashed at compile time, so SetTrigger compares integers only.
constexpr int32_t kTouchDown = FingerHint::StringToHash("TouchDown");
constexpr int32_t kTouchUp = FingerHint::StringToHash("TouchUp");
constexpr int32_t kDontTouch = FingerHint::StringToHash("DontTouch");
constexpr int32_t kKeepTouch = FingerHint::StringToHash("KeepTouch");
constexpr int32_t kNone = FingerHint::StringToHash("None");

// Seconds of one loop of each gesture.
float LoopSeconds(FingerGesture g) {
  switch (g) {
    case FingerGesture::TouchDown:
      return 1.4f;
    case FingerGesture::TouchUp:
      return 1.2f;
    case FingerGesture::DontTouch:
      return 1.0f;
    case FingerGesture::KeepTouch:
      return 1.6f;
    case FingerGesture::None:
      break;
  }
  // Zero tells Play that there is nothing to loop.
  return 0;
}

// Where `p` lies between `from` and `to`, clamped to 0..1.
float Span(float p, float from, float to) { return mb::Clamp01((p - from) / (to - from)); }
// Starts fast and settles slowly: 0.5 gives 0.875.
float OutCubic(float t) { return 1 - (1 - t) * (1 - t) * (1 - t); }

constexpr float kLift = 48;             // canvas units the finger rises above the touch point
constexpr float kPressedScale = 0.85f;  // a finger pressed onto the glass looks smaller
}  // namespace

void FingerHint::Awake() {
  _canvas = GetGameObject().GetComponentInParent<mb::Canvas>();
  if (mb::RectTransform* finger = _finger.Get()) {
    // Read before the first Pose, which writes this same position with the lift added.
    _restPosition = finger->anchoredPosition;
    _fingerImage = finger->GetGameObject().GetComponent<mb::Image>();
  }
  Pose(0);
}

void FingerHint::SetTrigger(int32_t id) {
  // Recorded even when the id names no trigger, so LastTrigger can differ from what Gesture shows.
  _lastTrigger = id;
  FingerGesture g;
  if (id == kTouchDown)
    g = FingerGesture::TouchDown;
  else if (id == kTouchUp)
    g = FingerGesture::TouchUp;
  else if (id == kDontTouch)
    g = FingerGesture::DontTouch;
  else if (id == kKeepTouch)
    g = FingerGesture::KeepTouch;
  else if (id == kNone)
    g = FingerGesture::None;
  else
    return;
  _gesture = g;
  // The old loop ends first, because its callback reads _gesture and would pose the new gesture at
  // the old phase. Pose(0) then shows the change even while the canvas is hidden and no loop
  // starts.
  Stop();
  Pose(0);
  if (_shown) Play();
}

void FingerHint::SetUnscaledTime(bool unscaled) {
  if (_unscaled == unscaled) return;
  _unscaled = unscaled;
  // The clock is chosen when the tween is built, so a running loop is rebuilt and begins again at
  // phase 0.
  if (IsPlaying()) {
    Stop();
    Play();
  }
}

bool FingerHint::IsPlaying() const { return _loop.IsActive(); }

void FingerHint::Update() {
  const mb::Canvas* canvas = _canvas.Get();
  const bool shown = canvas && canvas->IsActiveAndEnabled();
  // Only a change of visibility goes on; otherwise the loop would restart every frame and never
  // leave its beginning.
  if (shown == _shown) return;
  _shown = shown;
  if (shown)
    Play();
  else
    Stop();
}

void FingerHint::Play() {
  Stop();
  const float seconds = LoopSeconds(_gesture);
  auto* tweens = GetWorld().Get<mb::TweenManager>();
  if (seconds <= 0 || !tweens) return;
  // The tween drives only the phase, linearly from 0 to 1 and without end; the easing is done in
  // Pose. The callback captures this, so the link ties the tween to this component.
  _loop = tweens->Float([] { return 0.0f; }, [this](float phase) { Pose(phase); }, 1.0f, seconds)
              .SetEase(mb::Ease::Linear)
              .SetLoops(-1, mb::LoopType::Restart)
              .SetUnscaled(_unscaled)
              .SetLink(*this);
}

void FingerHint::Stop() { _loop.Kill(); }

// Everything is computed afresh from the phase, the gesture and the rest position, so phases may
// come in any order.
void FingerHint::Pose(float p) {
  float lift = 0, scale = 1, angle = 0, alpha = 1;
  float rippleScale = 0, rippleAlpha = 0;
  switch (_gesture) {
    case FingerGesture::TouchDown: {
      // Up, down onto the glass, a ring spreads from the touch, then the finger relaxes.
      const float up = Span(p, 0, 0.3f), down = Span(p, 0.3f, 0.42f), ring = Span(p, 0.42f, 0.8f);
      // The rise slows towards the top and the drop gathers speed: at p = 0.15 up is 0.5 and the
      // lift 48 × 0.75 = 36; at p = 0.36 down is 0.5 and the lift 48 × 0.875 = 42.
      lift = kLift * (up * (2 - up)) * (1 - down * down * down);
      // Reaches 0.85 at p = 0.42 and is back at 1 when the loop ends, so the restart does not
      // jump.
      scale = 1 - (1 - kPressedScale) * (down - Span(p, 0.8f, 1));
      rippleScale = ring > 0 ? 0.4f + 1.1f * OutCubic(ring) : 0;
      rippleAlpha = ring > 0 && ring < 1 ? 0.9f * (1 - ring) : 0;
      break;
    }
    case FingerGesture::TouchUp: {
      // Held on the glass, lifted away, then gone before the next loop presses again.
      const float up = OutCubic(Span(p, 0.25f, 0.6f));
      // Rises to 72 units by p = 0.6.
      lift = kLift * 1.5f * up;
      scale = kPressedScale + (1 - kPressedScale) * up;
      // Fades out over the last 15% of the loop, which hides the jump from the raised finger back
      // to the glass.
      alpha = 1 - Span(p, 0.85f, 1);
      break;
    }
    case FingerGesture::DontTouch: {
      // Hovering over the glass, shaking its head twice under the cross.
      lift = kLift;
      const float shake = Span(p, 0, 0.5f);
      // Two full swings of 16 degrees each way in the first half, with the first peak at p =
      // 0.0625; the second half stays still.
      angle = shake < 1 ? 16 * std::sin(shake * 4 * mb::kPi) : 0;
      break;
    }
    case FingerGesture::KeepTouch: {
      // Pressed and held: a slow breath of the finger and a ring that keeps spreading.
      scale = kPressedScale + 0.03f * std::sin(p * 2 * mb::kPi);
      rippleScale = 0.5f + 0.7f * p;
      rippleAlpha = 0.6f * (1 - p);
      break;
    }
    case FingerGesture::None:
      alpha = 0;
      break;
  }
  if (mb::RectTransform* finger = _finger.Get()) {
    mb::GameObject& g = finger->GetGameObject();
    const bool visible = _gesture != FingerGesture::None;
    if (g.ActiveSelf() != visible) g.SetActive(visible);
    // Added to the stored rest position, not the current one, or the lift would build up frame
    // after frame.
    finger->anchoredPosition = _restPosition + mb::Vec2{0, lift};
    mb::Transform& tr = g.GetTransform();
    tr.SetLocalScale({scale, scale, 1});
    tr.SetLocalEulerAngles({0, 0, angle});
  }
  if (mb::Image* image = _fingerImage.Get()) image->SetAlpha(alpha);
  if (mb::Image* ripple = _ripple.Get()) {
    ripple->GetGameObject().GetTransform().SetLocalScale({rippleScale, rippleScale, 1});
    ripple->SetAlpha(rippleAlpha);
  }
  if (mb::GameObject* cross = _cross.Get()) {
    // The cross follows the gesture alone, so changing to another gesture hides it at the next
    // pose.
    const bool visible = _gesture == FingerGesture::DontTouch;
    if (cross->ActiveSelf() != visible) cross->SetActive(visible);
  }
}

}  // namespace mallowby
