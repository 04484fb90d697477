// Letterbox geometry of the game viewport.
#include "engine/backend/sdl/SdlViewport.h"

#include <algorithm>
#include <cstdint>

namespace mb {

ViewportRect FitViewport(int drawableWidth, int drawableHeight, int aspectWidth, int aspectHeight) {
  if (drawableWidth <= 0 || drawableHeight <= 0 || aspectWidth <= 0 || aspectHeight <= 0) return {};
  // 64-bit products: a 16:9 aspect times an 8K drawable still fits, and the comparison stays exact.
  const int64_t w = drawableWidth, h = drawableHeight, aw = aspectWidth, ah = aspectHeight;
  ViewportRect r;
  if (w * ah > h * aw) {  // wider than the game: bars left and right
    r.height = drawableHeight;
    r.width = static_cast<int>(std::max<int64_t>(1, (h * aw * 2 + ah) / (ah * 2)));  // rounded
    r.x = (drawableWidth - r.width) / 2;
  } else {  // taller (or exact): bars above and below
    r.width = drawableWidth;
    r.height = static_cast<int>(std::max<int64_t>(1, (w * ah * 2 + aw) / (aw * 2)));
    r.y = (drawableHeight - r.height) / 2;
  }
  return r;
}

Vec2 WindowToGame(Vec2 windowPoint, Vec2 windowSize, Vec2 drawableSize, const ViewportRect& viewport) {
  if (windowSize.x <= 0 || windowSize.y <= 0 || viewport.Empty()) return {};
  const float px = windowPoint.x * drawableSize.x / windowSize.x;
  const float pyUp = drawableSize.y - windowPoint.y * drawableSize.y / windowSize.y;
  const float gx = std::clamp(px - static_cast<float>(viewport.x), 0.0f, static_cast<float>(viewport.width));
  const float gy = std::clamp(pyUp - static_cast<float>(viewport.y), 0.0f, static_cast<float>(viewport.height));
  return {gx, gy};
}

}  // namespace mb
