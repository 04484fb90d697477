#include "engine/ui/SpriteAtlas.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/ui/SpritePaint.h"

namespace mb {

namespace {
constexpr int kAtlasSize = SpriteAtlas::kCell * SpriteAtlas::kColumns;
// How far a sprite's UVs stand inside its cell, in atlas pixels: the UI draws the atlas minified
// through at most two mip levels (see UiPass), and at level n a texel spans 2^n atlas pixels, so two
// pixels keep linear filtering off the neighbour cell on every level drawn. Cells leave a margin of at
// least that much round their shapes.
constexpr float kUvInset = 2.0f;
}  // namespace

SpriteAtlas::SpriteAtlas() {
  _texture.width = kAtlasSize;
  _texture.height = kAtlasSize;
  _texture.rgba.assign(static_cast<size_t>(kAtlasSize * kAtlasSize * 4), 0);
  _texture.version = 1;
  _sprites.reserve(kCapacity);

  using namespace paint;
  const Vec2 c{kCell / 2, kCell / 2};
  const Color white{1, 1, 1};
  const auto panel = [&](Vec2 p) { return Fill(white, Box(p, c, {62, 62}, 40)); };
  Add("White", [](Vec2) { return Color::White(); });
  Add("Panel", panel, 48);
  Add("Circle", [&](Vec2 p) { return Fill(white, Circle(p, c, 62)); });
  Add("Ring", [&](Vec2 p) { return Fill(white, std::fabs(Circle(p, c, 54)) - 8); });
}

bool SpriteAtlas::Add(std::string_view name, const SpritePainter& painter, float border) {
  int cell = 0;
  while (cell < static_cast<int>(_sprites.size()) && _sprites[static_cast<size_t>(cell)].name != name) ++cell;
  if (cell == kCapacity) {
    Log::Error("[Ui] The sprite atlas is full (" + std::to_string(kCapacity) + " sprites); \"" + std::string(name) +
               "\" is not added");
    return false;
  }
  Paint(cell, painter);
  const int cx = (cell % kColumns) * kCell, cy = (cell / kColumns) * kCell;
  const float inv = 1.0f / kAtlasSize;
  Sprite sprite{std::string(name),
                {(static_cast<float>(cx) + kUvInset) * inv, (static_cast<float>(cy) + kUvInset) * inv},
                {(static_cast<float>(cx + kCell) - kUvInset) * inv, (static_cast<float>(cy + kCell) - kUvInset) * inv},
                {kCell, kCell},
                border};
  if (cell == static_cast<int>(_sprites.size()))
    _sprites.push_back(std::move(sprite));
  else
    _sprites[static_cast<size_t>(cell)] = std::move(sprite);
  ++_texture.version;
  return true;
}

void SpriteAtlas::Paint(int cell, const SpritePainter& painter) {
  const int cx = (cell % kColumns) * kCell, cy = (cell / kColumns) * kCell;
  for (int y = 0; y < kCell; ++y)
    for (int x = 0; x < kCell; ++x) {
      // Cell pixels with y up; four samples per pixel, averaged with their coverage as weight.
      Color acc{0, 0, 0, 0};
      for (int s = 0; s < 4; ++s) {
        Vec2 p{static_cast<float>(x) + 0.25f + 0.5f * static_cast<float>(s % 2),
               static_cast<float>(kCell - 1 - y) + 0.25f + 0.5f * static_cast<float>(s / 2)};
        Color col = painter(p);
        acc.r += col.r * col.a;
        acc.g += col.g * col.a;
        acc.b += col.b * col.a;
        acc.a += col.a;
      }
      Color out = acc.a > 0 ? Color{acc.r / acc.a, acc.g / acc.a, acc.b / acc.a, acc.a / 4} : Color::Clear();
      size_t o = (static_cast<size_t>(cy + y) * kAtlasSize + static_cast<size_t>(cx + x)) * 4;
      uint32_t packed = PackColor(out);
      _texture.rgba[o] = packed & 0xFF;
      _texture.rgba[o + 1] = (packed >> 8) & 0xFF;
      _texture.rgba[o + 2] = (packed >> 16) & 0xFF;
      _texture.rgba[o + 3] = (packed >> 24) & 0xFF;
    }
}

const Sprite* SpriteAtlas::Find(std::string_view name) const {
  for (const Sprite& s : _sprites)
    if (s.name == name) return &s;
  return nullptr;
}

}  // namespace mb
