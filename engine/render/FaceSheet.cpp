/*
 * Turns a painter callback into one RGBA strip with a cell per expression. Paint samples the
 * callback at pixel centres, then packs both distances through EncodeDistance and the blush as
 * plain clamped coverage.
 */
#include "engine/render/FaceSheet.h"

#include <cmath>

namespace mb {

namespace {
// Distances map onto the byte range with the edge at its middle: inside reads above 0.5.
uint8_t EncodeDistance(float d) {
  // An edge at d = 0 gives 127.5, rounded to 128; -0.25 or deeper inside gives 255, and 0.25 or
  // farther outside gives 0.
  return static_cast<uint8_t>(std::lround(255.0f * Clamp01(0.5f - d / (2 * FaceSheet::kDistanceRange))));
}
}  // namespace

FaceSheet FaceSheet::Paint(int cellSize, const FacePainter& painter) {
  FaceSheet sheet;
  if (cellSize <= 0 || !painter) return sheet;
  PixelImage& img = sheet._image;
  img.width = cellSize * kExpressions;
  img.height = cellSize;
  img.rgba.assign(static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 4, 0);
  const float size = static_cast<float>(cellSize);
  for (int e = 0; e < kExpressions; ++e)
    for (int y = 0; y < cellSize; ++y)
      for (int x = 0; x < cellSize; ++x) {
        // Row 0 is the top, so y is flipped: with cellSize 4, pixel (0, 0) samples (-0.75, 0.75).
        Vec2 p{(static_cast<float>(x) + 0.5f) / size * 2 - 1, 1 - (static_cast<float>(y) + 0.5f) / size * 2};
        FacePixel px = painter(static_cast<FaceExpression>(e), p);
        size_t o =
            (static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(e * cellSize + x)) * 4;
        img.rgba[o] = EncodeDistance(px.ink);
        img.rgba[o + 1] = EncodeDistance(px.highlight);
        img.rgba[o + 2] = static_cast<uint8_t>(std::lround(255.0f * Clamp01(px.blush)));
        img.rgba[o + 3] = 255;
      }
  return sheet;
}

}  // namespace mb
