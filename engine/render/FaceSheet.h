// The pictures FaceSprites show: one square cell per FaceExpression, in enum order, side by side in
// one image. A cell holds three layers in its channels, each shown in its own colour: red, the ink
// (eyes and mouth, FaceSprite::color) and green, the highlights on the ink (white), both as signed
// distances, so that edges stay sharp at any size; blue, the blush (FaceSprite::cheekColor) as
// coverage. A game paints its faces into one at start-up and hands it to RenderArt.
#pragma once

#include <functional>
#include <iterator>

#include "engine/core/Math.h"
#include "engine/render/FaceSprite.h"
#include "engine/render/PixelImage.h"

namespace mb {

struct FacePixel {
  float ink = 1;        // signed distance to the ink's edge in face units, negative inside
  float highlight = 1;  // the same for the highlights
  float blush = 0;      // coverage, 0..1
};
// `p` is a point of the face in face units: x right and y up, -1..1 across the cell.
using FacePainter = std::function<FacePixel(FaceExpression expression, Vec2 p)>;

class FaceSheet {
 public:
  // Distances are kept to this many face units either side of an edge.
  static constexpr float kDistanceRange = 0.25f;
  static constexpr int kExpressions = static_cast<int>(std::size(EnumNames<FaceExpression>::names));

  FaceSheet() = default;  // empty: faces draw nothing
  // Samples the painter at the centre of every pixel of cells `cellSize` pixels square.
  static FaceSheet Paint(int cellSize, const FacePainter& painter);

  bool Empty() const { return _image.rgba.empty(); }
  int CellSize() const { return _image.height; }
  int Cells() const { return Empty() ? 0 : kExpressions; }
  const PixelImage& Image() const { return _image; }  // rows top (y = 1) first

 private:
  PixelImage _image;
};

}  // namespace mb
