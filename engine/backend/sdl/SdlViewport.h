// The game keeps a fixed phone aspect inside whatever drawable the window offers: a centred viewport,
// letterboxed (bars above and below) or pillarboxed (bars left and right), never stretched. Pure
// functions so the mapping can be checked without a window.
#pragma once

#include "engine/core/Math.h"

namespace mb {

// A rectangle of drawable pixels in GL convention: origin at the bottom-left corner, y up.
struct ViewportRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool Empty() const { return width <= 0 || height <= 0; }
  bool operator==(const ViewportRect&) const = default;
};

// The largest centred rectangle of aspect aspectWidth:aspectHeight inside a drawable. An empty
// drawable (a minimised window) or a non-positive aspect yields an empty rectangle.
ViewportRect FitViewport(int drawableWidth, int drawableHeight, int aspectWidth = 9, int aspectHeight = 16);

// A window point (window units, origin top-left, y down, as SDL reports the mouse) in game-viewport
// pixels (origin bottom-left, y up). The window and drawable sizes differ on high-DPI screens. Points
// over the bars clamp to the nearest viewport edge; a degenerate window or viewport maps to (0, 0).
Vec2 WindowToGame(Vec2 windowPoint, Vec2 windowSize, Vec2 drawableSize, const ViewportRect& viewport);

}  // namespace mb
