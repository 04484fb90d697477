/*
 * Keeps named sprites in a square grid of cells inside one texture, and packs that texture to
 * bytes and back. A sprite's index in the list is also its cell number, so painting, saving and
 * loading all derive positions from list order. Adding or loading raises the texture version,
 * which tells the renderer to upload it again. Loading parses everything into local buffers first
 * and touches the atlas only once the whole input has been accepted.
 */
#include "engine/ui/SpriteAtlas.h"

#include <cmath>
#include <cstring>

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

// The sprite that fills cell `cell`.
Sprite SpriteOfCell(int cell, std::string name, float border) {
  // Cells run left to right, then down: cell 10 is column 2 of row 1, so its corner lies at pixel
  // (256, 128).
  const int cx = (cell % SpriteAtlas::kColumns) * SpriteAtlas::kCell, cy = (cell / SpriteAtlas::kColumns) * SpriteAtlas::kCell;
  const float inv = 1.0f / kAtlasSize;
  // For cell 0 the UVs run from 2/1024 to 126/1024, while the size stays the full 128 pixels.
  return Sprite{std::move(name),
                {(static_cast<float>(cx) + kUvInset) * inv, (static_cast<float>(cy) + kUvInset) * inv},
                {(static_cast<float>(cx + SpriteAtlas::kCell) - kUvInset) * inv,
                 (static_cast<float>(cy + SpriteAtlas::kCell) - kUvInset) * inv},
                {SpriteAtlas::kCell, SpriteAtlas::kCell},
                border};
}
}  // namespace

SpriteAtlas::SpriteAtlas() {
  _texture.width = kAtlasSize;
  _texture.height = kAtlasSize;
  _texture.rgba.assign(static_cast<size_t>(kAtlasSize * kAtlasSize * 4), 0);
  _texture.version = 1;
  // Reserving the full capacity up front keeps pointers from Find valid: Add refuses a sprite
  // beyond it and Load rejects a larger count, so the vector does not reallocate.
  _sprites.reserve(kCapacity);

  using namespace paint;
  const Vec2 c{kCell / 2, kCell / 2};
  const Color white{1, 1, 1};
  // Half extents of 62 around the centre 64 leave a 2 pixel margin. The border of 48 given below
  // covers that margin and the 40 pixel corner, so slicing stretches only straight edges.
  const auto panel = [&](Vec2 p) { return Fill(white, Box(p, c, {62, 62}, 40)); };
  Add("White", [](Vec2) { return Color::White(); });
  Add("Panel", panel, 48);
  Add("Circle", [&](Vec2 p) { return Fill(white, Circle(p, c, 62)); });
  // The absolute distance to a circle of radius 54, less 8, is negative between radii 46 and 62,
  // which makes the band.
  Add("Ring", [&](Vec2 p) { return Fill(white, std::fabs(Circle(p, c, 54)) - 8); });
}

bool SpriteAtlas::Add(std::string_view name, const SpritePainter& painter, float border) {
  // Stops at the cell already of this name, or one past the last sprite. A full atlas therefore
  // still accepts a repaint of an existing name and refuses only new ones.
  int cell = 0;
  while (cell < static_cast<int>(_sprites.size()) && _sprites[static_cast<size_t>(cell)].name != name) ++cell;
  if (cell == kCapacity) {
    Log::Error("[Ui] The sprite atlas is full (" + std::to_string(kCapacity) + " sprites); \"" + std::string(name) +
               "\" is not added");
    return false;
  }
  Paint(cell, painter);
  Sprite sprite = SpriteOfCell(cell, std::string(name), border);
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
        // Samples sit at 0.25 and 0.75 of the pixel on both axes. Texture rows run down while
        // painters see y up, so row 0 samples y at 127.25 and 127.75.
        Vec2 p{static_cast<float>(x) + 0.25f + 0.5f * static_cast<float>(s % 2),
               static_cast<float>(kCell - 1 - y) + 0.25f + 0.5f * static_cast<float>(s / 2)};
        Color col = painter(p);
        // Weighting by alpha keeps clear samples from darkening an edge: one opaque red sample
        // among three clear ones gives full red at alpha 0.25, not a quarter red.
        acc.r += col.r * col.a;
        acc.g += col.g * col.a;
        acc.b += col.b * col.a;
        acc.a += col.a;
      }
      Color out = acc.a > 0 ? Color{acc.r / acc.a, acc.g / acc.a, acc.b / acc.a, acc.a / 4} : Color::Clear();
      // Offset of the pixel's first byte: whole atlas rows above it, then the column, at four
      // bytes a pixel.
      size_t o = (static_cast<size_t>(cy + y) * kAtlasSize + static_cast<size_t>(cx + x)) * 4;
      uint32_t packed = PackColor(out);
      _texture.rgba[o] = packed & 0xFF;
      _texture.rgba[o + 1] = (packed >> 8) & 0xFF;
      _texture.rgba[o + 2] = (packed >> 16) & 0xFF;
      _texture.rgba[o + 3] = (packed >> 24) & 0xFF;
    }
}

namespace {
constexpr char kMagic[8] = {'M', 'B', 'A', 'T', 'L', 'A', 'S', '1'};

void PutU32(std::string& out, uint32_t v) {
  char b[4];
  std::memcpy(b, &v, 4);
  out.append(b, 4);
}

// Reads what Save wrote, front to back; every read checks that the bytes are there.
struct Reader {
  // A view into the caller's bytes, not a copy, so the input must outlive the reader and the views
  // it hands out.
  std::string_view rest;
  bool U32(uint32_t& v) {
    if (rest.size() < 4) return false;
    std::memcpy(&v, rest.data(), 4);
    rest.remove_prefix(4);
    return true;
  }
  bool Bytes(size_t n, std::string_view& out) {
    if (rest.size() < n) return false;
    out = rest.substr(0, n);
    rest.remove_prefix(n);
    return true;
  }
};
}  // namespace

std::string SpriteAtlas::Save() const {
  std::string out(kMagic, sizeof kMagic);
  PutU32(out, static_cast<uint32_t>(kAtlasSize));
  PutU32(out, static_cast<uint32_t>(_sprites.size()));
  for (const Sprite& sprite : _sprites) {
    PutU32(out, static_cast<uint32_t>(sprite.name.size()));
    out += sprite.name;
    // The float travels as its bit pattern, so a border comes back exactly as it was.
    uint32_t border;
    std::memcpy(&border, &sprite.border, 4);
    PutU32(out, border);
  }
  // Pixels as runs: a count of transparent-black pixels, a count of literal pixels, the literals.
  const size_t pixels = _texture.rgba.size() / 4;
  const auto pixelAt = [this](size_t i) {
    uint32_t v;
    std::memcpy(&v, _texture.rgba.data() + i * 4, 4);
    return v;
  };
  size_t i = 0;
  // Each round takes at least one pixel, as a pixel that is not zero counts as a literal. Pixels
  // 0, 0, A, B, 0 become the runs (2 zeros, A B) and (1 zero, no literals).
  while (i < pixels) {
    size_t zeros = 0;
    while (i + zeros < pixels && pixelAt(i + zeros) == 0) ++zeros;
    size_t literals = 0;
    while (i + zeros + literals < pixels && pixelAt(i + zeros + literals) != 0) ++literals;
    PutU32(out, static_cast<uint32_t>(zeros));
    PutU32(out, static_cast<uint32_t>(literals));
    out.append(reinterpret_cast<const char*>(_texture.rgba.data() + (i + zeros) * 4), literals * 4);
    i += zeros + literals;
  }
  return out;
}

bool SpriteAtlas::Load(std::string_view bytes, std::string& error) {
  Reader in{bytes};
  std::string_view magic;
  uint32_t size = 0, count = 0;
  if (!in.Bytes(sizeof kMagic, magic) || std::memcmp(magic.data(), kMagic, sizeof kMagic) != 0) {
    error = "not a sprite atlas file";
    return false;
  }
  // The size must match because cells are found by position. The limit on the count bounds the
  // reservation below and keeps the sprite list within its fixed storage.
  if (!in.U32(size) || size != static_cast<uint32_t>(kAtlasSize) || !in.U32(count) || count > kCapacity) {
    error = "an atlas of another size or with too many sprites";
    return false;
  }
  std::vector<std::pair<std::string, float>> named;
  named.reserve(count);
  for (uint32_t k = 0; k < count; ++k) {
    uint32_t length = 0, borderBits = 0;
    std::string_view name;
    if (!in.U32(length) || length > 256 || !in.Bytes(length, name) || !in.U32(borderBits)) {
      error = "the sprite list is cut short";
      return false;
    }
    float border;
    std::memcpy(&border, &borderBits, 4);
    named.emplace_back(std::string(name), border);
  }
  // Starts out all zero, so the runs of clear pixels need only be skipped over, not written.
  std::vector<uint8_t> rgba(static_cast<size_t>(kAtlasSize) * kAtlasSize * 4, 0);
  const size_t pixels = rgba.size() / 4;
  size_t at = 0;
  while (at < pixels) {
    uint32_t zeros = 0, literals = 0;
    std::string_view run;
    // Each count is compared with what remains instead of being added up, so a huge count cannot
    // wrap round. Zeros are checked first, which keeps the second subtraction from going below
    // zero. An empty run still uses eight bytes of input, so the loop ends.
    if (!in.U32(zeros) || !in.U32(literals) || zeros > pixels - at || literals > pixels - at - zeros ||
        !in.Bytes(static_cast<size_t>(literals) * 4, run)) {
      error = "the pixels are cut short or run past the atlas";
      return false;
    }
    at += zeros;
    std::memcpy(rgba.data() + at * 4, run.data(), run.size());
    at += literals;
  }
  if (!in.rest.empty()) {
    error = "bytes after the pixels";
    return false;
  }
  // Nothing below can reject the input any more; from here on the atlas itself changes.
  _texture.rgba = std::move(rgba);
  ++_texture.version;
  for (size_t cell = 0; cell < named.size(); ++cell) {
    Sprite sprite = SpriteOfCell(static_cast<int>(cell), std::move(named[cell].first), named[cell].second);
    // Existing entries are assigned in place, so pointers to these cells stay valid and show the
    // new sprite.
    if (cell < _sprites.size())
      _sprites[cell] = std::move(sprite);
    else
      _sprites.push_back(std::move(sprite));
  }
  _sprites.resize(named.size());
  return true;
}

const Sprite* SpriteAtlas::Find(std::string_view name) const {
  for (const Sprite& s : _sprites)
    if (s.name == name) return &s;
  return nullptr;
}

}  // namespace mb
