// The character strip's scroll view: a horizontal strip of equally spaced pages that snaps to one page
// after every drag. Scroll position p (the content's anchored x) centres page n when p = -interval * n.
//
// The snap: the nearest page, moved on by one page per 50 screen pixels of the pointer's movement in the
// drag's last frame (against the movement: a swipe to the left advances), kept within the pages. Both
// roundings are halves to even, so -75 px flicks two pages and +25 px none.
#pragma once

#include "engine/tween/Tween.h"
#include "engine/ui/ScrollRect.h"

namespace mallowby {

class PageScrollRect final : public mb::ScrollRect {
 public:
  static void Describe(mb::TypeBuilder<PageScrollRect>& t);  // the scroll view's fields, pageNum, interval

  // The page a drag ending at scroll position `position` settles on, for a last-frame pointer movement
  // of `lastDeltaPixels` screen pixels.
  static int SnapPage(float position, float interval, int pageNum, float lastDeltaPixels);

  // The content as wide as the canvas plus one interval per further page, with its first child (the
  // row of pages) at the canvas's horizontal centre and the content's vertical middle.
  void ResetSize();
  // Tweens the content to page `n` (not clamped) with cubic ease-out; replaces a scroll under way.
  void ScrollTo(int n, float duration);
  // Page 0 at once, stopping a scroll under way.
  void ResetContentPos();
  void InitializeScroll(int num, float interval);

  void OnEndDrag(mb::Vec2 pointer) override;

  int PageNum() const { return _pageNum; }
  float Interval() const { return _interval; }

 private:
  int _pageNum = 10;
  float _interval = 40;
  mb::Tween _scroll;
};

}  // namespace mallowby
