// The character strip's snapping scroll view.
#include "game/ui/PageScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Serialization.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"

namespace mallowby {

namespace {
constexpr float kSnapSeconds = 0.5f;
constexpr float kPixelsPerFlickPage = 50;

// The default rounding mode: halves to even.
int RoundHalfEven(float v) { return static_cast<int>(std::nearbyint(v)); }
}  // namespace

void PageScrollRect::Describe(mb::TypeBuilder<PageScrollRect>& t) {
  DescribeScrollRect(t);
  t.Field("pageNum", &PageScrollRect::_pageNum);
  t.Field("interval", &PageScrollRect::_interval);
}

int PageScrollRect::SnapPage(float position, float interval, int pageNum, float lastDeltaPixels) {
  // Content moves left as pages advance, hence the minus: at interval 40, position -90 gives 2.25
  // and so page 2. A zero interval means page 0 instead of a division by zero.
  const int page = interval != 0 ? RoundHalfEven(-position / interval) : 0;
  // A leftward movement is negative, so subtracting it advances: -60 pixels give -1.2, rounded to
  // -1, and page 2 becomes page 3.
  const int flick = RoundHalfEven(lastDeltaPixels / kPixelsPerFlickPage);
  return std::min(std::max(page - flick, 0), pageNum - 1);
}

// Only stores the layout; ResetSize, ScrollTo and the snap read it, so this comes before them.
void PageScrollRect::InitializeScroll(int num, float interval) {
  _pageNum = num;
  _interval = interval;
}

void PageScrollRect::ResetSize() {
  mb::RectTransform* rt = content.Get();
  if (!rt) return;
  // The canvas is measured for the screen as it is now: a hidden canvas has not been laid out.
  float width = 1080;
  if (auto* canvas = GetGameObject().GetComponentInParent<mb::Canvas>()) width = canvas->Size(GetWorld().App().screenSize).x;
  // With a canvas 1080 wide, 10 pages and an interval of 40, the content becomes 1080 + 40 * 9 =
  // 1440 wide.
  rt->sizeDelta.x = width + _interval * static_cast<float>(_pageNum - 1);
  const auto& children = rt->GetTransform().Children();
  if (children.empty()) return;
  const float rectY = -rt->pivot.y * rt->sizeDelta.y;
  children.front()->SetLocalPosition({width * 0.5f, rectY * 0.5f, 0});
}

void PageScrollRect::ScrollTo(int n, float duration) {
  mb::RectTransform* rt = content.Get();
  auto* tweens = GetWorld().Get<mb::TweenManager>();
  if (!rt || !tweens) return;
  // Two scrolls running together would both write the anchored position, so the old one ends
  // first.
  _scroll.Kill();
  // The end keeps the present y, so only x travels.
  const mb::Vec2 end{-_interval * static_cast<float>(n), rt->anchoredPosition.y};
  mb::Ref<mb::RectTransform> ref(rt);
  _scroll = tweens
                ->Vector2([ref] { return ref.Get() ? ref->anchoredPosition : mb::Vec2{}; },
                          [ref](mb::Vec2 v) {
                            if (auto* r = ref.Get()) r->anchoredPosition = v;
                          },
                          end, duration)
                .SetEase(mb::Ease::OutCubic)
                .SetLink(*rt);
}

void PageScrollRect::ResetContentPos() {
  // The scroll must end before x is set, or its next step would overwrite the zero.
  _scroll.Kill();
  StopMovement();
  if (mb::RectTransform* rt = content.Get()) rt->anchoredPosition.x = 0;
}

void PageScrollRect::OnEndDrag(mb::Vec2 pointer) {
  ScrollRect::OnEndDrag(pointer);
  // The scroll view's own movement is stopped so that the snap alone moves the content from here.
  StopMovement();
  mb::RectTransform* rt = content.Get();
  if (!rt) return;
  float pixelsPerUnit = 1;
  if (auto* ui = GetWorld().Get<mb::UiSystem>()) pixelsPerUnit = ui->ScaleOf(GetGameObject());
  // The drag delta is scaled to screen pixels, the unit SnapPage expects: at a scale of 2, a delta
  // of 30 counts as 60 pixels.
  const int target = SnapPage(rt->anchoredPosition.x, _interval, _pageNum, LastDragDelta().x * pixelsPerUnit);
  ScrollTo(target, kSnapSeconds);
}

}  // namespace mallowby
