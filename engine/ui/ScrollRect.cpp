/*
 * Moves a content rectangle with the pointer and lets it coast after release. The drag hooks shift
 * the content at once and keep a smoothed velocity in canvas units per second; LateUpdate bleeds
 * that velocity while a held pointer rests, and spends it as decaying motion once the drag has
 * ended.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Serialization.h"
#include "engine/core/Time.h"

namespace mb {

void ScrollRect::Describe(TypeBuilder<ScrollRect>& t) { DescribeScrollRect(t); }

void ScrollRect::OnBeginDrag(Vec2) {
  _dragging = true;
  _velocity = {};
  _lastDelta = {};
}

void ScrollRect::OnDrag(Vec2 delta) {
  if (!horizontal) delta.x = 0;
  if (!vertical) delta.y = 0;
  _lastDelta = delta;
  MoveContent(delta);
  float dt = GetTime().unscaledDeltaTime;
  if (dt > 0) {
    // Smoothed like a finger: the new velocity leans on the last few frames.
    Vec2 v = delta / dt;
    _velocity = Lerp(_velocity, v, std::min(1.0f, dt * 10));
  }
  _movedThisFrame = true;
}

void ScrollRect::OnEndDrag(Vec2) {
  _dragging = false;
  if (!inertia) _velocity = {};
}

void ScrollRect::MoveContent(Vec2 delta) {
  RectTransform* c = content.Get();
  if (!c) return;
  Vec2 p = c->anchoredPosition + delta;
  if (clampToViewport) {
    if (auto* view = GetGameObject().GetComponent<RectTransform>()) {
      // Slack is how far the content outgrows the view: 300 wide in a 200 view may sit at x from
      // -100 to 0. The floor of zero keeps the clamp bounds in order for smaller content.
      Vec2 slack{std::max(0.0f, c->Size().x - view->Size().x), std::max(0.0f, c->Size().y - view->Size().y)};
      p.x = std::clamp(p.x, -slack.x, 0.0f);
      p.y = std::clamp(p.y, 0.0f, slack.y);
    }
  }
  c->anchoredPosition = p;
}

void ScrollRect::LateUpdate() {
  float dt = GetTime().unscaledDeltaTime;
  if (_dragging) {
    // A pointer held still sends no OnDrag, so its speed fades here; otherwise a release after a
    // pause would still fling the content.
    if (!_movedThisFrame && dt > 0) _velocity = Lerp(_velocity, Vec2{}, std::min(1.0f, dt * 10));
    _movedThisFrame = false;
    return;
  }
  if (!inertia || dt <= 0) return;
  if (std::fabs(_velocity.x) < 1 && std::fabs(_velocity.y) < 1) {
    _velocity = {};
    return;
  }
  // The power makes the decay independent of frame rate: at 0.135, half a second keeps about 0.37
  // of the speed, in however many frames.
  _velocity *= std::pow(decelerationRate, dt);
  MoveContent(_velocity * dt);
}

}  // namespace mb
