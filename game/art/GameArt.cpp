#include "game/art/GameArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/FaceSheet.h"
#include "engine/render/RenderArt.h"
#include "engine/ui/SpritePaint.h"
#include "engine/ui/UiSystem.h"

namespace mallowby {

namespace {

using mb::Color;
using mb::Vec2;

// A convex polygon of `n` corners in counter-clockwise order: the largest distance to the lines of its
// edges, exact inside and sharp at the corners outside (subtract a radius to round them).
float Convex(Vec2 p, const Vec2* corners, int n) {
  float d = -1e9f;
  for (int i = 0; i < n; ++i) {
    const Vec2 a = corners[i], b = corners[(i + 1) % n];
    const Vec2 edge = b - a;
    const Vec2 outward = Vec2{edge.y, -edge.x} * (1.0f / edge.Length());
    d = std::max(d, (p.x - a.x) * outward.x + (p.y - a.y) * outward.y);
  }
  return d;
}

// The icons of the screens' buttons, white to stand on a coloured button: home, retry (a circular
// arrow), next (a chevron), the size upgrade (an arrow over a blob) and play (a triangle).
void AddButtonIcons(mb::SpriteAtlas& atlas) {
  using namespace mb::paint;
  const Color white{1, 1, 1};
  atlas.Add("Home", [&](Vec2 p) {
    const Vec2 roof[] = {{64, 110}, {14, 66}, {114, 66}};
    float house = Union(Convex(p, roof, 3) - 4, Box(p, {64, 42}, {32, 28}, 6));
    house = Union(house, Box(p, {92, 92}, {7, 16}, 2));  // the chimney
    return Fill(white, Subtract(house, Box(p, {64, 26}, {10, 16}, 5)));
  });
  atlas.Add("Retry", [&](Vec2 p) {
    // A ring open at the upper right; its end at 100 degrees carries the head, pointing clockwise.
    constexpr float kPi = 3.14159265f;
    const Vec2 centre{64, 58};
    const Vec2 q = p - centre;
    const float radius = 34, half = 9;
    const float a = std::atan2(q.y, q.x);
    const float gapFrom = 35 * kPi / 180, gapTo = 100 * kPi / 180;
    const Vec2 from = centre + Vec2{std::cos(gapFrom), std::sin(gapFrom)} * radius;
    const Vec2 to = centre + Vec2{std::cos(gapTo), std::sin(gapTo)} * radius;
    const float ring = (a > gapFrom && a < gapTo) ? std::min((p - from).Length(), (p - to).Length()) - half
                                                  : std::fabs(q.Length() - radius) - half;
    const Vec2 dir{std::sin(gapTo), -std::cos(gapTo)};
    const Vec2 side{-dir.y, dir.x};
    const Vec2 head[] = {to + dir * 22, to - dir * 4 + side * 20, to - dir * 4 - side * 20};
    return Fill(white, Union(ring, Convex(p, head, 3) - 2));
  });
  atlas.Add("Next", [&](Vec2 p) {
    return Fill(white, Union(Segment(p, {46, 104}, {88, 64}, 13), Segment(p, {88, 64}, {46, 24}, 13)));
  });
  atlas.Add("SizeUp", [&](Vec2 p) {
    // The game's blob, a squat dome resting flat, with two eyes; the arrow above it.
    const Vec2 e{(p.x - 64) / 46, (p.y - 16) / 50};
    float blob = std::max((e.Length() - 1) * 46, -(p.y - 16));
    blob = Subtract(blob, Union(Circle(p, {50, 38}, 5.5f), Circle(p, {78, 38}, 5.5f)));
    float arrow = Union(Segment(p, {64, 84}, {64, 114}, 7), Segment(p, {64, 116}, {48, 100}, 7));
    arrow = Union(arrow, Segment(p, {64, 116}, {80, 100}, 7));
    return Fill(white, Union(blob, arrow));
  });
  atlas.Add("Play", [&](Vec2 p) {
    const Vec2 triangle[] = {{48, 100}, {48, 28}, {102, 64}};
    return Fill(white, Convex(p, triangle, 3) - 8);
  });
}

// Icons are painted in 128-pixel cells, y up, centred on c.
void AddIcons(mb::SpriteAtlas& atlas) {
  using namespace mb::paint;
  const Vec2 c{64, 64};
  const Color gold{1.0f, 0.80f, 0.22f}, goldDark{0.86f, 0.56f, 0.08f}, white{1, 1, 1}, ink{0.25f, 0.22f, 0.32f};
  const Color starFill{1.0f, 0.84f, 0.25f}, starEmpty{0.55f, 0.55f, 0.62f, 0.55f};

  atlas.Add("IconCoin", [&](Vec2 p) {
    Color base = Fill(goldDark, Circle(p, c, 60));
    Color face = Fill(gold, Circle(p, c, 50));
    Color mark = Fill(goldDark, Union(Box(p, c, {8, 26}, 6), Box(p, c, {20, 5}, 3)));
    Color shine =
        Fill(Color{1, 1, 1, 0.55f}, Subtract(Circle(p, c + Vec2{-16, 18}, 14), Circle(p, c + Vec2{-10, 12}, 14)));
    return Over(shine, Over(mark, Over(face, base)));
  });
  atlas.Add("IconVideoAds", [&](Vec2 p) {
    Color body = Fill(white, Box(p, c + Vec2{-10, 0}, {40, 30}, 10));
    float lensShape = std::max({(p.x - 112), -(p.x - 78) * 0.6f + std::fabs(p.y - 64) - 22.0f});
    Color lens = Fill(white, lensShape);
    Color play = Fill(Color{0.95f, 0.35f, 0.45f}, std::max({-(p.x - 34), (p.x - 58) + std::fabs(p.y - 64) * 1.2f}));
    return Over(play, Over(lens, body));
  });
  atlas.Add("StarFull", [&](Vec2 p) {
    Color edge = Fill(goldDark, Star(p, c + Vec2{0, -4}, 62, 0.48f));
    Color fill = Fill(starFill, Star(p, c + Vec2{0, -4}, 52, 0.48f));
    return Over(fill, edge);
  });
  atlas.Add("StarEmpty", [&](Vec2 p) { return Fill(starEmpty, Star(p, c + Vec2{0, -4}, 62, 0.48f)); });
  atlas.Add("Lock", [&](Vec2 p) {
    Color shackle = Fill(ink, std::max(std::fabs(Circle(p, c + Vec2{0, 18}, 26)) - 8, -(p.y - 40)));
    Color body = Fill(ink, Box(p, c + Vec2{0, -18}, {40, 32}, 10));
    Color hole = Fill(white, Union(Circle(p, c + Vec2{0, -12}, 8), Box(p, c + Vec2{0, -26}, {4, 12}, 2)));
    return Over(hole, Over(body, shackle));
  });
  atlas.Add("Finger", [&](Vec2 p) {
    float d = Union(Segment(p, {64, 100}, {64, 50}, 14), Box(p, {72, 34}, {30, 28}, 16));
    d = Union(d, Segment(p, {84, 62}, {84, 44}, 12));
    d = Union(d, Segment(p, {100, 56}, {100, 36}, 11));
    Color outline = Fill(ink, d - 4);
    return Over(Fill(white, d), outline);
  });
  atlas.Add("Gear", [&](Vec2 p) {
    Vec2 q = p - c;
    float a = std::atan2(q.y, q.x);
    float teeth = 44 + 10 * mb::Clamp01(std::cos(a * 8) * 2.5f);
    return Fill(white, Subtract(q.Length() - teeth, Circle(p, c, 18)));
  });
  atlas.Add("BackArrow", [&](Vec2 p) {
    float d = Union(Segment(p, {36, 64}, {96, 64}, 10),
                    Union(Segment(p, {36, 64}, {66, 94}, 10), Segment(p, {36, 64}, {66, 34}, 10)));
    return Fill(white, d);
  });
}

// The roulette's pieces: the pointer (a rounded wedge pointing down into the wheel, white-rimmed),
// the flare behind the wheel (eight soft rays, unchanged by a quarter turn), a blob per character
// in its colour for the prizes, and a pale one for the character zone.
void AddRouletteArt(mb::SpriteAtlas& atlas) {
  using namespace mb::paint;
  const Color white{1, 1, 1}, pink{0.94f, 0.42f, 0.61f};
  atlas.Add("RoulettePointer", [&](Vec2 p) {
    const Vec2 wedge[] = {{64, 14}, {112, 104}, {16, 104}};
    const float outer = Union(Convex(p, wedge, 3) - 8, Circle(p, {64, 96}, 22));
    const float inner = Union(Convex(p, wedge, 3) + 2, Circle(p, {64, 96}, 12));
    return Over(Fill(pink, inner), Fill(white, outer));
  });
  atlas.Add("RouletteFlare", [&](Vec2 p) {
    const Vec2 q = p - Vec2{64, 64};
    const float r = q.Length();
    const float a = std::atan2(q.y, q.x);
    const float ray = std::pow(mb::Clamp01(std::cos(a * 8) * 0.5f + 0.5f), 3.0f);
    const float fade = mb::Clamp01(1 - r / 62);
    const float glow = mb::Clamp01(1 - r / 40) * 0.6f;
    return Color{1, 1, 1, mb::Clamp01((ray * 0.8f + glow) * fade)};
  });
  // The game's blob: a dome a little taller than wide over a softly rounded base, with the 3D
  // character's face (round eyes with a glint, a smile and blush) so a prize reads as that character.
  auto blob = [](Vec2 p, Color body, bool face) {
    const float base = 30;
    // The outline is the same shape grown by its width, so the rim stays even where dome and base meet.
    auto shape = [&](float grow) {
      const float rx = 50 + grow, ry = p.y >= base ? 78 + grow : 18 + grow;
      const Vec2 e{(p.x - 64) / rx, (p.y - base) / ry};
      return (e.Length() - 1) * std::min(rx, ry);
    };
    Color c = Over(Fill(body, shape(0)), Fill(Color{0.42f, 0.31f, 0.53f}, shape(5)));
    if (!face) return c;
    const Color eye{0.25f, 0.22f, 0.32f};
    c = Over(Fill(Color{1.0f, 0.45f, 0.55f, 0.45f}, Union(Circle(p, {38, 54}, 9), Circle(p, {90, 54}, 9))), c);
    c = Over(Fill(eye, Union(Circle(p, {48, 66}, 7), Circle(p, {80, 66}, 7))), c);
    c = Over(Fill(Color{1, 1, 1, 0.9f}, Union(Circle(p, {50, 69}, 2.5f), Circle(p, {82, 69}, 2.5f))), c);
    const Vec2 m = p - Vec2{64, 56};
    const float smile = std::max(std::fabs(m.Length() - 9) - 2.5f, m.y);
    c = Over(Fill(eye, smile), c);
    c = Over(Fill(Color{1, 1, 1, 0.55f}, Circle(p, {42, 88}, 8)), c);
    return c;
  };
  const struct {
    const char* name;
    Color body;
  } characters[] = {{"BlobMallow", {1.0f, 0.62f, 0.77f}}, {"BlobMint", {0.56f, 0.89f, 0.72f}},
                    {"BlobSunny", {1.0f, 0.84f, 0.42f}},  {"BlobBerry", {0.77f, 0.61f, 1.0f}},
                    {"BlobSky", {0.55f, 0.80f, 1.0f}},    {"BlobCocoa", {0.79f, 0.61f, 0.45f}},
                    {"BlobPeach", {1.0f, 0.69f, 0.53f}},  {"BlobFrost", {0.89f, 0.93f, 1.0f}}};
  for (const auto& ch : characters) atlas.Add(ch.name, [&](Vec2 p) { return blob(p, ch.body, true); });
  // The character zone's marker: a pale blob whose colour is still to be won.
  atlas.Add("BlobMystery", [&](Vec2 p) { return blob(p, Color{0.96f, 0.94f, 1.0f}, true); });
}

// The coin: a raised rim, a bevel and a recessed centre. The blob: widest low down, over a base that
// sags flat like jelly resting on the ground.
mb::MeshShapes Shapes() {
  mb::MeshShapes s;
  s.disc.halfThickness = 0.06f;
  s.disc.faceRings = {{0.42f, 0.06f}, {0.36f, 0.035f}};
  s.blob.baseHeight = 0.4f;
  s.blob.baseExponent = 2.0f / 3.2f;
  return s;
}

// The blob's faces, in face units (-1..1 across). Distances of ellipses are approximate (scaled by the
// smaller radius), which is all an antialiased edge needs.
float Ellipse(Vec2 p, Vec2 r) { return (Vec2{p.x / r.x, p.y / r.y}.Length() - 1) * std::min(r.x, r.y); }
float Stroke(Vec2 p, Vec2 a, Vec2 b, float halfWidth) { return mb::paint::Segment(p, a, b, halfWidth); }
// An arc of radius `r` and half aperture `sc` (its sine and cosine) opening downward, `w` either side.
float Smile(Vec2 p, Vec2 sc, float r, float w) {
  p = {std::fabs(p.x), -p.y};
  return ((sc.y * p.x > sc.x * p.y) ? (p - sc * r).Length() : std::fabs(p.Length() - r)) - w;
}
float SmoothStep(float e0, float e1, float x) {
  float t = mb::Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

// Resting: round eyes with a glint and a smile. Squashed: eyes pressed shut into chevrons, a wide open
// grin. Stretched: tall surprised eyes and a little round mouth. Soft blush under the eyes throughout.
mb::FacePixel PaintFace(mb::FaceExpression expression, Vec2 p) {
  mb::FacePixel out;
  out.blush = 1 - SmoothStep(0, 0.2f, Ellipse({std::fabs(p.x) - 0.62f, p.y + 0.14f}, {0.17f, 0.11f}) + 0.08f);
  const Vec2 e{std::fabs(p.x) - 0.36f, p.y - 0.14f};
  Vec2 glint{0.05f, 0.08f};
  float eyes = 0, mouth = 0;
  switch (expression) {
    case mb::FaceExpression::Squash: {
      eyes = std::min(Stroke(e, {-0.09f, 0.1f}, {0.07f, 0}, 0.045f), Stroke(e, {0.07f, 0}, {-0.09f, -0.1f}, 0.045f));
      Vec2 m{p.x, p.y + 0.2f};
      mouth = std::max(Ellipse(m, {0.26f, 0.2f}), m.y);
      break;
    }
    case mb::FaceExpression::Stretch:
      eyes = Ellipse(e - Vec2{0, 0.04f}, {0.1f, 0.22f});
      mouth = Ellipse({p.x, p.y + 0.3f}, {0.08f, 0.1f});
      glint = {0.035f, 0.12f};
      break;
    case mb::FaceExpression::Normal:
      eyes = Ellipse(e, {0.12f, 0.17f});
      mouth = Smile({p.x, p.y + 0.08f}, {0.78f, 0.62f}, 0.2f, 0.035f);
      break;
  }
  out.ink = std::min(eyes, mouth);
  if (expression != mb::FaceExpression::Squash) out.highlight = Ellipse(e - Vec2{0, 0.04f} - glint, {0.045f, 0.055f});
  return out;
}

// The baked atlas file. The engine's atlas bytes (SpriteAtlas::Save) end with its pixels as runs: a
// count of transparent-black pixels, a count of literal pixels, the literals. The file keeps the bytes
// before the pixels as they are and stores each cell's pixels transformed so that the download's
// compression finds long repeats in them: its right half as the difference (per byte, modulo 256)
// from its mirrored left half, then its lower half likewise from its mirrored upper half, then the
// whole cell as the difference from an earlier cell stored the same way. Most icons are symmetric and
// the characters' blobs differ only in colour, so most of those differences are zero or flat.
//
//   "MBICONS1", u32 n, the engine's n bytes before the pixels,
//   u32 cells, per cell: u8 mirrors (1 across, 2 up and down), u8 earlier cell (255: none),
//   the stored pixels as runs, as the engine writes them.
constexpr char kBakedMagic[8] = {'M', 'B', 'I', 'C', 'O', 'N', 'S', '1'};
constexpr int kCell = mb::SpriteAtlas::kCell;
constexpr int kAtlasSide = kCell * mb::SpriteAtlas::kColumns;
constexpr size_t kCellRow = static_cast<size_t>(kCell) * 4;
constexpr uint8_t kMirrorAcross = 1, kMirrorDown = 2, kNoReference = 255;

struct BakedCell {
  uint8_t mirrors = 0;
  uint8_t reference = kNoReference;
};

void PutU32(std::string& out, uint32_t v) {
  char b[4];
  std::memcpy(b, &v, 4);
  out.append(b, 4);
}

bool TakeU32(std::string_view& in, uint32_t& v) {
  if (in.size() < 4) return false;
  std::memcpy(&v, in.data(), 4);
  in.remove_prefix(4);
  return true;
}

// The pixels as the engine's runs.
void PutRuns(std::string& out, const std::vector<uint8_t>& rgba) {
  const size_t pixels = rgba.size() / 4;
  const auto zero = [&](size_t i) {
    return rgba[i * 4] == 0 && rgba[i * 4 + 1] == 0 && rgba[i * 4 + 2] == 0 && rgba[i * 4 + 3] == 0;
  };
  size_t i = 0;
  while (i < pixels) {
    size_t zeros = 0, literals = 0;
    while (i + zeros < pixels && zero(i + zeros)) ++zeros;
    while (i + zeros + literals < pixels && !zero(i + zeros + literals)) ++literals;
    PutU32(out, static_cast<uint32_t>(zeros));
    PutU32(out, static_cast<uint32_t>(literals));
    out.append(reinterpret_cast<const char*>(rgba.data() + (i + zeros) * 4), literals * 4);
    i += zeros + literals;
  }
}

// Reads runs that fill `rgba` exactly and end `in`.
bool TakeRuns(std::string_view in, std::vector<uint8_t>& rgba) {
  rgba.assign(static_cast<size_t>(kAtlasSide) * kAtlasSide * 4, 0);
  const size_t pixels = rgba.size() / 4;
  size_t at = 0;
  while (at < pixels) {
    uint32_t zeros = 0, literals = 0;
    if (!TakeU32(in, zeros) || !TakeU32(in, literals) || zeros > pixels - at || literals > pixels - at - zeros ||
        in.size() < static_cast<size_t>(literals) * 4)
      return false;
    at += zeros;
    std::memcpy(rgba.data() + at * 4, in.data(), static_cast<size_t>(literals) * 4);
    in.remove_prefix(static_cast<size_t>(literals) * 4);
    at += literals;
  }
  return in.empty();
}

// Where row `y` of cell `cell` starts in the atlas's pixels.
size_t CellRowAt(int cell, int y) {
  const int cx = (cell % mb::SpriteAtlas::kColumns) * kCell, cy = (cell / mb::SpriteAtlas::kColumns) * kCell;
  return (static_cast<size_t>(cy + y) * kAtlasSide + static_cast<size_t>(cx)) * 4;
}
uint8_t* CellRow(std::vector<uint8_t>& rgba, int cell, int y) { return rgba.data() + CellRowAt(cell, y); }
const uint8_t* CellRow(const std::vector<uint8_t>& rgba, int cell, int y) { return rgba.data() + CellRowAt(cell, y); }

// Adds (sign 1) or subtracts (sign -1) the mirrored other half to each half-cell that is stored as a
// difference. Across: the right half from the left; down: the lower rows from the upper ones.
void MirrorAcross(std::vector<uint8_t>& rgba, int cell, int sign) {
  for (int y = 0; y < kCell; ++y) {
    uint8_t* row = CellRow(rgba, cell, y);
    for (int x = kCell / 2; x < kCell; ++x)
      for (int c = 0; c < 4; ++c)
        row[x * 4 + c] = static_cast<uint8_t>(row[x * 4 + c] + sign * row[(kCell - 1 - x) * 4 + c]);
  }
}

void MirrorDown(std::vector<uint8_t>& rgba, int cell, int sign) {
  for (int y = kCell / 2; y < kCell; ++y) {
    uint8_t* row = CellRow(rgba, cell, y);
    const uint8_t* other = CellRow(rgba, cell, kCell - 1 - y);
    for (size_t i = 0; i < kCellRow; ++i) row[i] = static_cast<uint8_t>(row[i] + sign * other[i]);
  }
}

// Adds (1) or subtracts (-1) cell `from` to or from cell `cell`.
void AddCell(std::vector<uint8_t>& rgba, int cell, int from, int sign) {
  for (int y = 0; y < kCell; ++y) {
    uint8_t* row = CellRow(rgba, cell, y);
    const uint8_t* other = CellRow(rgba, from, y);
    for (size_t i = 0; i < kCellRow; ++i) row[i] = static_cast<uint8_t>(row[i] + sign * other[i]);
  }
}

// What a cell costs the compression, roughly: the bytes that differ from the same byte of the pixel
// before them, row by row (a flat or repeating stretch costs next to nothing).
size_t Changes(const std::vector<uint8_t>& rgba, int cell, int minus = -1) {
  size_t changes = 0;
  for (int y = 0; y < kCell; ++y) {
    const uint8_t* row = CellRow(rgba, cell, y);
    const uint8_t* other = minus >= 0 ? CellRow(rgba, minus, y) : nullptr;
    for (size_t i = 4; i < kCellRow; ++i) {
      const auto at = [&](size_t k) { return static_cast<uint8_t>(row[k] - (other ? other[k] : 0)); };
      changes += at(i) != at(i - 4);
    }
  }
  return changes;
}

void Transform(std::vector<uint8_t>& rgba, int cell, uint8_t mirrors) {
  if (mirrors & kMirrorAcross) MirrorAcross(rgba, cell, -1);
  if (mirrors & kMirrorDown) MirrorDown(rgba, cell, -1);
}

void Untransform(std::vector<uint8_t>& rgba, int cell, uint8_t mirrors) {
  if (mirrors & kMirrorDown) MirrorDown(rgba, cell, 1);
  if (mirrors & kMirrorAcross) MirrorAcross(rgba, cell, 1);
}

// The stored pixels back to the atlas's: each cell its earlier cell added back (in cell order, so the
// earlier cell is its stored form by then), then each cell's mirrors undone.
void Restore(std::vector<uint8_t>& rgba, const std::vector<BakedCell>& cells) {
  for (size_t i = 0; i < cells.size(); ++i)
    if (cells[i].reference != kNoReference) AddCell(rgba, static_cast<int>(i), cells[i].reference, 1);
  for (size_t i = 0; i < cells.size(); ++i) Untransform(rgba, static_cast<int>(i), cells[i].mirrors);
}

bool Unpack(std::string_view file, std::string& atlasBytes, std::string& error) {
  uint32_t prefixSize = 0, count = 0;
  if (file.size() < sizeof kBakedMagic || std::memcmp(file.data(), kBakedMagic, sizeof kBakedMagic) != 0) {
    error = "not a baked atlas";
    return false;
  }
  file.remove_prefix(sizeof kBakedMagic);
  if (!TakeU32(file, prefixSize) || prefixSize > file.size()) {
    error = "the atlas header is cut short";
    return false;
  }
  std::string bytes(file.substr(0, prefixSize));
  file.remove_prefix(prefixSize);
  if (!TakeU32(file, count) || count > mb::SpriteAtlas::kCapacity || file.size() < count * 2) {
    error = "the cell list is cut short";
    return false;
  }
  std::vector<BakedCell> cells(count);
  for (uint32_t i = 0; i < count; ++i) {
    cells[i] = {static_cast<uint8_t>(file[i * 2]), static_cast<uint8_t>(file[i * 2 + 1])};
    if (cells[i].mirrors > (kMirrorAcross | kMirrorDown) ||
        (cells[i].reference != kNoReference && cells[i].reference >= i)) {
      error = "a cell refers to no earlier cell";
      return false;
    }
  }
  file.remove_prefix(count * 2);
  std::vector<uint8_t> rgba;
  if (!TakeRuns(file, rgba)) {
    error = "the pixels are cut short or run past the atlas";
    return false;
  }
  Restore(rgba, cells);
  PutRuns(bytes, rgba);
  atlasBytes = std::move(bytes);
  return true;
}
}  // namespace

void PaintGameIcons(mb::SpriteAtlas& atlas) {
  AddIcons(atlas);
  AddButtonIcons(atlas);
  AddRouletteArt(atlas);
}

std::string PackBakedAtlas(const mb::SpriteAtlas& atlas, std::string& error) {
  const std::string saved = atlas.Save();
  std::vector<uint8_t> rgba = atlas.Texture().rgba;
  std::string runs;
  PutRuns(runs, rgba);
  if (rgba.size() != static_cast<size_t>(kAtlasSide) * kAtlasSide * 4 || saved.size() < runs.size() ||
      saved.compare(saved.size() - runs.size(), runs.size(), runs) != 0) {
    error = "the engine's atlas bytes do not end with its pixels as runs";
    return std::string();
  }
  const size_t prefixSize = saved.size() - runs.size();
  const int count = static_cast<int>(atlas.Sprites().size());
  // Each cell's mirrors, then its earlier cell, each the cheapest choice by Changes.
  std::vector<BakedCell> cells(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    size_t best = Changes(rgba, i);
    for (uint8_t mirrors = 1; mirrors <= (kMirrorAcross | kMirrorDown); ++mirrors) {
      Transform(rgba, i, mirrors);
      if (const size_t cost = Changes(rgba, i); cost < best) {
        best = cost;
        cells[static_cast<size_t>(i)].mirrors = mirrors;
      }
      Untransform(rgba, i, mirrors);
    }
    Transform(rgba, i, cells[static_cast<size_t>(i)].mirrors);
  }
  for (int i = 0; i < count; ++i) {
    size_t best = Changes(rgba, i);
    for (int j = 0; j < i; ++j)
      if (const size_t cost = Changes(rgba, i, j); cost < best) {
        best = cost;
        cells[static_cast<size_t>(i)].reference = static_cast<uint8_t>(j);
      }
  }
  // Last to first, so that the cell each one refers to is still in its transformed form.
  for (int i = count - 1; i >= 0; --i)
    if (cells[static_cast<size_t>(i)].reference != kNoReference)
      AddCell(rgba, i, cells[static_cast<size_t>(i)].reference, -1);

  std::string out(kBakedMagic, sizeof kBakedMagic);
  PutU32(out, static_cast<uint32_t>(prefixSize));
  out.append(saved, 0, prefixSize);
  PutU32(out, static_cast<uint32_t>(count));
  for (const BakedCell& cell : cells) {
    out += static_cast<char>(cell.mirrors);
    out += static_cast<char>(cell.reference);
  }
  PutRuns(out, rgba);
  std::string back;
  if (!Unpack(out, back, error) || back != saved) {
    if (error.empty()) error = "the packed atlas does not read back as the atlas";
    return std::string();
  }
  return out;
}

bool LoadBakedIcons(mb::SpriteAtlas& atlas, const std::string& assetDirectory) {
  const std::string file = (std::filesystem::path(assetDirectory) / kBakedAtlasFile).string();
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    mb::Log::Warning("[GameArt] No baked atlas at " + file + "; painting the icons");
    return false;
  }
  const std::string packed{std::istreambuf_iterator<char>(in), {}};
  std::string bytes, error;
  mb::SpriteAtlas loaded;
  if (!Unpack(packed, bytes, error) || !loaded.Load(bytes, error)) {
    mb::Log::Error("[GameArt] The baked atlas " + file + " is unreadable (" + error + "); painting the icons");
    return false;
  }
  if (!loaded.Find("IconCoin")) {
    mb::Log::Error("[GameArt] The baked atlas " + file + " lacks the game's icons; painting them");
    return false;
  }
  return atlas.Load(bytes, error);
}

// Painting the icons is most of a start-up's work, so the build bakes the finished atlas into the
// assets (mallowby-assets bake-atlas) and a start loads it. Within one process every later world
// copies the first one's atlas.
void InstallGameIcons(mb::SpriteAtlas& atlas, const std::string& assetDirectory) {
  static std::mutex mutex;
  static std::string ready;  // the atlas with the game's icons, as SpriteAtlas::Save writes it
  std::lock_guard<std::mutex> lock(mutex);
  std::string error;
  if (!ready.empty() && atlas.Load(ready, error)) return;
  if (assetDirectory.empty() || !LoadBakedIcons(atlas, assetDirectory)) PaintGameIcons(atlas);
  ready = atlas.Save();
}

void RegisterGameArt(mb::World& world) {
  if (auto* ui = world.Get<mb::UiSystem>()) InstallGameIcons(ui->Atlas(), world.App().assetDirectory);
  if (auto* art = world.Get<mb::RenderArt>()) {
    art->SetMeshShapes(Shapes());
    // 256 texels across two face units keep the thinnest stroke (the smile) nine texels wide.
    static const mb::FaceSheet faces = mb::FaceSheet::Paint(256, PaintFace);
    art->SetFaceSheet(faces);
  }
}

}  // namespace mallowby
