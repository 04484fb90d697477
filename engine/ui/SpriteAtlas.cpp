#include "engine/ui/SpriteAtlas.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace mb {

namespace {

constexpr int kCell = 128;     // every icon is drawn in a 128 x 128 cell
constexpr int kColumns = 4;
constexpr int kAtlasSize = 512;

// Signed distance helpers in cell pixels (negative inside).
float Circle(Vec2 p, Vec2 c, float r) { return (p - c).Length() - r; }
float Box(Vec2 p, Vec2 c, Vec2 half, float radius) {
  Vec2 d{std::fabs(p.x - c.x) - half.x + radius, std::fabs(p.y - c.y) - half.y + radius};
  Vec2 q{std::max(d.x, 0.0f), std::max(d.y, 0.0f)};
  return q.Length() + std::min(std::max(d.x, d.y), 0.0f) - radius;
}
float Segment(Vec2 p, Vec2 a, Vec2 b, float r) {
  Vec2 pa = p - a, ba = b - a;
  float h = Clamp01((pa.x * ba.x + pa.y * ba.y) / (ba.x * ba.x + ba.y * ba.y));
  return (pa - ba * h).Length() - r;
}
// A five-pointed star of outer radius `r`.
float Star(Vec2 p, Vec2 c, float r, float innerRatio) {
  Vec2 q = p - c;
  float angle = std::atan2(q.x, q.y);  // 0 at the top
  float sector = 2 * kPi / 5;
  float a = std::fmod(angle + 2 * kPi + sector / 2, sector) - sector / 2;
  float len = q.Length();
  Vec2 local{std::fabs(std::sin(a)) * len, std::cos(a) * len};
  Vec2 tip{0, r};
  Vec2 valley{std::sin(sector / 2) * r * innerRatio, std::cos(sector / 2) * r * innerRatio};
  // Distance to the edge tip-valley, signed by the side.
  Vec2 e = valley - tip, w = local - tip;
  float t = Clamp01((w.x * e.x + w.y * e.y) / (e.x * e.x + e.y * e.y));
  float d = (w - e * t).Length();
  float side = e.x * w.y - e.y * w.x;
  return side > 0 ? -d : d;
}
float Union(float a, float b) { return std::min(a, b); }
float Subtract(float a, float b) { return std::max(a, -b); }

using Shader = std::function<Color(Vec2)>;  // cell pixel (y up) -> colour with coverage in alpha

// Coverage of a distance with a one-pixel soft edge.
float Cover(float d) { return Clamp01(0.5f - d); }
Color Over(Color top, Color bottom) {
  float a = top.a + bottom.a * (1 - top.a);
  if (a <= 0) return Color::Clear();
  auto mix = [&](float t, float b) { return (t * top.a + b * bottom.a * (1 - top.a)) / a; };
  return {mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), a};
}
Color Fill(Color c, float d) { return {c.r, c.g, c.b, c.a * Cover(d)}; }

}  // namespace

SpriteAtlas::SpriteAtlas() {
  _texture.width = kAtlasSize;
  _texture.height = kAtlasSize;
  _texture.rgba.assign(static_cast<size_t>(kAtlasSize * kAtlasSize * 4), 0);
  _texture.version = 1;

  const Vec2 c{64, 64};
  const Color gold{1.0f, 0.80f, 0.22f}, goldDark{0.86f, 0.56f, 0.08f}, white{1, 1, 1}, ink{0.25f, 0.22f, 0.32f};
  const Color starFill{1.0f, 0.84f, 0.25f}, starEmpty{0.55f, 0.55f, 0.62f, 0.55f};
  struct Entry {
    const char* name;
    Shader shade;
    float border;
  };
  const Entry entries[] = {
      {"White", [](Vec2) { return Color::White(); }, 0},
      {"Panel", [&](Vec2 p) { return Fill(white, Box(p, c, {62, 62}, 40)); }, 48},
      {"Circle", [&](Vec2 p) { return Fill(white, Circle(p, c, 62)); }, 0},
      {"Ring", [&](Vec2 p) { return Fill(white, std::fabs(Circle(p, c, 54)) - 8); }, 0},
      {"IconCoin",
       [&](Vec2 p) {
         Color base = Fill(goldDark, Circle(p, c, 60));
         Color face = Fill(gold, Circle(p, c, 50));
         Color mark = Fill(goldDark, Union(Box(p, c, {8, 26}, 6), Box(p, c + Vec2{0, 0}, {20, 5}, 3)));
         Color shine = Fill(Color{1, 1, 1, 0.55f}, Subtract(Circle(p, c + Vec2{-16, 18}, 14), Circle(p, c + Vec2{-10, 12}, 14)));
         return Over(shine, Over(mark, Over(face, base)));
       },
       0},
      {"IconVideoAds",
       [&](Vec2 p) {
         Color body = Fill(white, Box(p, c + Vec2{-10, 0}, {40, 30}, 10));
         float tri = std::max({(p.x - 112), -(p.x - 78) * 0.6f + std::fabs(p.y - 64) - 22.0f});
         Color lens = Fill(white, tri);
         Color play = Fill(Color{0.95f, 0.35f, 0.45f}, std::max({-(p.x - 34), (p.x - 58) + std::fabs(p.y - 64) * 1.2f - 0.0f}));
         return Over(play, Over(lens, body));
       },
       0},
      {"StarFull",
       [&](Vec2 p) {
         Color edge = Fill(goldDark, Star(p, c + Vec2{0, -4}, 62, 0.48f));
         Color fill = Fill(starFill, Star(p, c + Vec2{0, -4}, 52, 0.48f));
         return Over(fill, edge);
       },
       0},
      {"StarEmpty", [&](Vec2 p) { return Fill(starEmpty, Star(p, c + Vec2{0, -4}, 62, 0.48f)); }, 0},
      {"Lock",
       [&](Vec2 p) {
         Color shackle = Fill(ink, std::max(std::fabs(Circle(p, c + Vec2{0, 18}, 26)) - 8, -(p.y - 40)));
         Color body = Fill(ink, Box(p, c + Vec2{0, -18}, {40, 32}, 10));
         Color hole = Fill(white, Union(Circle(p, c + Vec2{0, -12}, 8), Box(p, c + Vec2{0, -26}, {4, 12}, 2)));
         return Over(hole, Over(body, shackle));
       },
       0},
      {"Finger",
       [&](Vec2 p) {
         float d = Union(Segment(p, {64, 100}, {64, 50}, 14), Box(p, {72, 34}, {30, 28}, 16));
         d = Union(d, Segment(p, {84, 62}, {84, 44}, 12));
         d = Union(d, Segment(p, {100, 56}, {100, 36}, 11));
         Color outline = Fill(ink, d - 4);
         return Over(Fill(white, d), outline);
       },
       0},
      {"Gear",
       [&](Vec2 p) {
         Vec2 q = p - c;
         float a = std::atan2(q.y, q.x);
         float teeth = 44 + 10 * Clamp01(std::cos(a * 8) * 2.5f);
         float d = Subtract(q.Length() - teeth, Circle(p, c, 18));
         return Fill(white, d);
       },
       0},
      {"BackArrow",
       [&](Vec2 p) {
         float d = Union(Segment(p, {36, 64}, {96, 64}, 10), Union(Segment(p, {36, 64}, {66, 94}, 10), Segment(p, {36, 64}, {66, 34}, 10)));
         return Fill(white, d);
       },
       0},
  };

  int index = 0;
  for (const Entry& e : entries) {
    int cx = (index % kColumns) * kCell, cy = (index / kColumns) * kCell;
    for (int y = 0; y < kCell; ++y)
      for (int x = 0; x < kCell; ++x) {
        // Cell pixels with y up; four samples per pixel for smooth curves.
        Color acc{0, 0, 0, 0};
        for (int s = 0; s < 4; ++s) {
          Vec2 p{static_cast<float>(x) + 0.25f + 0.5f * static_cast<float>(s % 2),
                 static_cast<float>(kCell - 1 - y) + 0.25f + 0.5f * static_cast<float>(s / 2)};
          Color col = e.shade(p);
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
    // Half a pixel in, so that linear filtering never reads the neighbour cell.
    float inv = 1.0f / kAtlasSize;
    _sprites.push_back({e.name, {(cx + 0.5f) * inv, (cy + 0.5f) * inv},
                        {(cx + kCell - 0.5f) * inv, (cy + kCell - 0.5f) * inv}, {kCell, kCell}, e.border});
    ++index;
  }
}

const Sprite* SpriteAtlas::Find(std::string_view name) const {
  for (const Sprite& s : _sprites)
    if (s.name == name) return &s;
  return nullptr;
}

}  // namespace mb
