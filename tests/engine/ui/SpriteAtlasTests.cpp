// Sprites a game adds to the atlas by painter: found by name in a cell of their own, repainted in
// place, refused once the atlas is full.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/SpritePaint.h"

namespace {

using mb::Color;
using mb::Vec2;

// The atlas texel at a uv point of a sprite, (0, 0) its top-left corner and (1, 1) its bottom-right.
std::array<int, 4> Texel(const mb::SpriteAtlas& atlas, const mb::Sprite& s, Vec2 at) {
  const mb::UiTexture& t = atlas.Texture();
  int x = static_cast<int>((s.uvMin.x + (s.uvMax.x - s.uvMin.x) * at.x) * static_cast<float>(t.width));
  int y = static_cast<int>((s.uvMin.y + (s.uvMax.y - s.uvMin.y) * at.y) * static_cast<float>(t.height));
  const uint8_t* p = &t.rgba[(static_cast<size_t>(y) * static_cast<size_t>(t.width) + static_cast<size_t>(x)) * 4];
  return {p[0], p[1], p[2], p[3]};
}

TEST(SpriteAtlas, APaintedSpriteIsFoundByNameInItsOwnCellAndRepaintsInPlace) {
  mb::SpriteAtlas atlas;
  const size_t engineSprites = atlas.Sprites().size();
  const uint32_t version = atlas.Texture().version;
  const auto red12 = [](Vec2) { return Color{1, 0, 0, 1}; };
  ASSERT_TRUE(atlas.Add("Red", red12, 12));
  const mb::Sprite* red = atlas.Find("Red");
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(red->border, 12);
  EXPECT_EQ(red->size.x, mb::SpriteAtlas::kCell);
  EXPECT_NE(atlas.Texture().version, version) << "the renderer uploads the atlas again";
  EXPECT_EQ(Texel(atlas, *red, {0.5f, 0.5f}), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(Texel(atlas, *atlas.Find("White"), {0.5f, 0.5f}), (std::array<int, 4>{255, 255, 255, 255}))
      << "the engine's sprites keep their cells";

  // Blue in the upper left quarter only: the painter's y runs up, the atlas rows down.
  ASSERT_TRUE(atlas.Add("Red", [](Vec2 p) { return p.x < 64 && p.y > 64 ? Color{0, 0, 1, 1} : Color::Clear(); }));
  EXPECT_EQ(atlas.Find("Red"), red);
  EXPECT_EQ(atlas.Sprites().size(), engineSprites + 1);
  EXPECT_EQ(red->border, 0);
  EXPECT_EQ(Texel(atlas, *red, {0.25f, 0.25f}), (std::array<int, 4>{0, 0, 255, 255}));
  EXPECT_EQ(Texel(atlas, *red, {0.25f, 0.75f})[3], 0);
  EXPECT_EQ(Texel(atlas, *red, {0.75f, 0.25f})[3], 0);
}

// The UI draws the atlas minified through two mip levels; a texel of level 2 spans four atlas pixels
// centred on its sample, so a sprite's UVs must stand two pixels inside its cell or a shrunken panel
// picks up a line of its neighbour (the solid "White" cell beside "Panel" did).
TEST(SpriteAtlas, EverySpritesUvsStandTwoPixelsInsideItsCell) {
  mb::SpriteAtlas atlas;
  ASSERT_TRUE(atlas.Add("Extra", [](Vec2) { return Color::White(); }));
  const float size = static_cast<float>(atlas.Texture().width);
  const float cell = static_cast<float>(mb::SpriteAtlas::kCell);
  for (const mb::Sprite& s : atlas.Sprites()) {
    SCOPED_TRACE(s.name);
    for (const auto& [lo, hi] : {std::pair{s.uvMin.x, s.uvMax.x}, std::pair{s.uvMin.y, s.uvMax.y}}) {
      const float start = std::floor(lo * size / cell) * cell;
      EXPECT_GE(lo * size - start, 2.0f - 1e-3f);
      EXPECT_LE(hi * size, start + cell - 2.0f + 1e-3f);
    }
  }
}

TEST(SpriteAtlas, AFullAtlasRefusesAnotherWithOneLogLineAndKeepsWhatItHas) {
  mb::MemorySink log;
  mb::ScopedLogSink scope{log};
  mb::SpriteAtlas atlas;
  const auto grey = [](Vec2) { return Color{0.5f, 0.5f, 0.5f, 1}; };
  for (size_t i = atlas.Sprites().size(); i < static_cast<size_t>(mb::SpriteAtlas::kCapacity); ++i)
    ASSERT_TRUE(atlas.Add("Icon" + std::to_string(i), grey));
  const mb::Sprite* white = atlas.Find("White");
  EXPECT_FALSE(atlas.Add("OneTooMany", grey));
  EXPECT_EQ(log.CountContaining("\"OneTooMany\""), 1u);
  EXPECT_EQ(atlas.Find("OneTooMany"), nullptr);
  EXPECT_EQ(atlas.Find("White"), white);
  EXPECT_EQ(Texel(atlas, *white, {0.5f, 0.5f}), (std::array<int, 4>{255, 255, 255, 255}));
  EXPECT_TRUE(atlas.Add("White", grey)) << "a sprite already there can still be repainted";
}

}  // namespace

// Shapes are signed distances, negative inside: a star painted by Fill covers its middle and its
// points and leaves the cell's corners clear.
TEST(SpritePaint, AStarIsInsideAtItsMiddleAndPointsAndOutsideAtTheCorners) {
  using mb::paint::Star;
  const Vec2 c{64, 64};
  EXPECT_LT(Star(c, c, 62, 0.48f), 0);
  EXPECT_LT(Star(c + Vec2{0, 56}, c, 62, 0.48f), 0) << "near the top point";
  for (Vec2 corner : {Vec2{2, 2}, Vec2{126, 2}, Vec2{2, 126}, Vec2{126, 126}}) EXPECT_GT(Star(corner, c, 62, 0.48f), 0);
}

// A saved atlas loads back bit for bit; a damaged one is refused and leaves the atlas as it was.
TEST(SpriteAtlas, SavedBytesLoadBackExactlyAndDamagedOnesAreRefused) {
  mb::SpriteAtlas painted;
  ASSERT_TRUE(painted.Add("Dot", [](Vec2 p) { return Color{0.2f, 0.6f, 1, (p - Vec2{64, 64}).Length() < 30 ? 1.0f : 0.0f}; }, 7));
  const std::string bytes = painted.Save();

  mb::SpriteAtlas loaded;
  ASSERT_TRUE(loaded.Add("Other", [](Vec2) { return Color{0, 1, 0, 1}; }));
  std::string error;
  ASSERT_TRUE(loaded.Load(bytes, error)) << error;
  EXPECT_EQ(loaded.Texture().rgba, painted.Texture().rgba);
  ASSERT_EQ(loaded.Sprites().size(), painted.Sprites().size());
  for (size_t i = 0; i < painted.Sprites().size(); ++i) {
    EXPECT_EQ(loaded.Sprites()[i].name, painted.Sprites()[i].name);
    EXPECT_EQ(loaded.Sprites()[i].uvMin.x, painted.Sprites()[i].uvMin.x);
    EXPECT_EQ(loaded.Sprites()[i].uvMax.y, painted.Sprites()[i].uvMax.y);
    EXPECT_EQ(loaded.Sprites()[i].border, painted.Sprites()[i].border);
  }
  EXPECT_EQ(loaded.Find("Other"), nullptr);

  std::string badMagic = bytes;
  badMagic[0] = 'X';
  std::string runPastTheEnd = bytes;
  const uint32_t huge = 0xFFFFFFF0u;
  std::memcpy(&runPastTheEnd[runPastTheEnd.size() - 8], &huge, 4);  // the last run's transparent count
  const std::pair<const char*, std::string> damaged[] = {
      {"empty", ""},
      {"foreign", badMagic},
      {"cut in the sprite list", bytes.substr(0, 30)},
      {"cut in the pixels", bytes.substr(0, bytes.size() / 2)},
      {"one byte short", bytes.substr(0, bytes.size() - 1)},
      {"a run past the atlas", runPastTheEnd},
      {"trailing bytes", bytes + "x"},
  };
  for (const auto& [what, file] : damaged) {
    mb::SpriteAtlas atlas;
    ASSERT_TRUE(atlas.Add("Keep", [](Vec2) { return Color{1, 0, 0, 1}; }));
    const std::vector<uint8_t> before = atlas.Texture().rgba;
    error.clear();
    EXPECT_FALSE(atlas.Load(file, error)) << what;
    EXPECT_FALSE(error.empty()) << what;
    EXPECT_NE(atlas.Find("Keep"), nullptr) << what;
    EXPECT_TRUE(atlas.Texture().rgba == before) << what;
  }
}
