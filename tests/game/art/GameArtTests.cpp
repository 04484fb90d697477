// The game's art as a booted game has it: every sprite its scenes and prefabs name, and a face for
// every expression.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/RenderArt.h"
#include "engine/ui/UiSystem.h"
#include "game/art/GameArt.h"
#include "tests/support/GameWorld.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Sprite names in the asset files: image fields ("sprite": "Gear") and inline label sprites
// (<sprite=\"IconCoin\" ...> inside a JSON string).
std::set<std::string> SpritesNamedByTheAssets() {
  // The files are searched as raw text, not parsed, so a quote inside a JSON string still has its
  // backslash; the second pattern allows for it. Both need at least one character, so an empty
  // sprite field is not taken as a name.
  const std::regex field(R"re("sprite"\s*:\s*"([A-Za-z0-9_]+)")re"), inlined(R"re(<sprite=\\?"([A-Za-z0-9_]+))re");
  std::set<std::string> names;
  for (const char* folder : {"scenes", "prefabs"})
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(MB_SOURCE_ASSET_DIR) / folder)) {
      if (entry.path().extension() != ".json") continue;
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      // The regex iterators point into this string, so it has to be a named object that lives
      // through the loops.
      const std::string s = text.str();
      for (const std::regex* re : {&field, &inlined})
        for (auto it = std::sregex_iterator(s.begin(), s.end(), *re); it != std::sregex_iterator(); ++it)
          names.insert((*it)[1].str());
    }
  return names;
}

TEST(GameArt, TheBootedGameHasEverySpriteItsAssetsName) {
  mbtest::GameWorld game;
  const std::set<std::string> names = SpritesNamedByTheAssets();
  // Guards the loop below, which would pass without checking anything if the scan found no names.
  ASSERT_TRUE(names.count("IconCoin")) << "the scan finds the inline coin of the demo's label";
  const mb::SpriteAtlas& atlas = game.World().Get<mb::UiSystem>()->Atlas();
  for (const std::string& name : names) EXPECT_NE(atlas.Find(name), nullptr) << name;
}

TEST(GameArt, TheButtonIconsAreWhiteShapesEachOfItsOwn) {
  mbtest::GameWorld game;
  const mb::SpriteAtlas& atlas = game.World().Get<mb::UiSystem>()->Atlas();
  const mb::UiTexture& t = atlas.Texture();
  std::set<std::string> looks;
  for (const char* name : {"Home", "Retry", "Next", "SizeUp", "Play"}) {
    SCOPED_TRACE(name);
    const mb::Sprite* s = atlas.Find(name);
    ASSERT_NE(s, nullptr);
    // Turns the sprite's corner from a share of the texture into pixels: a uvMin.x of 0.25 in a
    // texture 512 wide is column 128. The loops then read one cell of kCell by kCell from there.
    const int x0 = static_cast<int>(s->uvMin.x * static_cast<float>(t.width));
    const int y0 = static_cast<int>(s->uvMin.y * static_cast<float>(t.height));
    int covered = 0, tinted = 0;
    std::string look;
    for (int y = 0; y < mb::SpriteAtlas::kCell; ++y)
      for (int x = 0; x < mb::SpriteAtlas::kCell; ++x) {
        const uint8_t* p =
            &t.rgba[(static_cast<size_t>(y0 + y) * static_cast<size_t>(t.width) + static_cast<size_t>(x0 + x)) * 4];
        // Pixels at or below half opacity count as outside, so the soft edge of a shape affects
        // neither the colour check nor the outline.
        const bool in = p[3] > 128;
        covered += in;
        // Allows a channel to fall as low as 250 before the pixel counts as coloured.
        tinted += in && (p[0] < 250 || p[1] < 250 || p[2] < 250);
        // Records the outline row by row, so two icons are alike only if they cover exactly the
        // same pixels.
        look += in ? '#' : '.';
      }
    const int area = mb::SpriteAtlas::kCell * mb::SpriteAtlas::kCell;
    // For a cell of 64 pixels the area is 4096, so a shape must cover more than 512 pixels and, by
    // the next check, fewer than 2730.
    EXPECT_GT(covered, area / 8) << "a shape that reads at button size";
    EXPECT_LT(covered, area * 2 / 3) << "with room around it";
    EXPECT_EQ(tinted, 0) << "white, so that an image's colour tints it";
    looks.insert(look);
  }
  // The set merges equal outlines, so fewer than five entries means that two buttons share a
  // shape.
  EXPECT_EQ(looks.size(), 5u);
}

TEST(GameArt, EveryExpressionHasItsOwnFaceOfInkBlushAndForTheOpenEyesAGlint) {
  mbtest::GameWorld game;
  const mb::FaceSheet& faces = mb::RenderArt::Of(game.World()).Faces();
  // Stops the test on a mismatch, because the loop uses the cell number both as an index into the
  // expression names and as a FaceExpression.
  ASSERT_EQ(faces.Cells(), mb::FaceSheet::kExpressions);
  const mb::PixelImage& img = faces.Image();
  const int size = faces.CellSize();
  std::set<std::string> looks;
  // The faces lie side by side in one row of the image, so cell 2 with a size of 64 starts at
  // column 128.
  for (int cell = 0; cell < faces.Cells(); ++cell) {
    SCOPED_TRACE(mb::EnumNames<mb::FaceExpression>::names[cell]);
    int ink = 0, glint = 0, blush = 0;
    std::string look;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const uint8_t* p =
            &img.rgba[(static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(cell * size + x)) *
                      4];
        // The sheet holds masks rather than colours: red marks ink, green the glint and blue the
        // blush, and one pixel may count for several of them.
        ink += p[0] > 128;
        glint += p[1] > 128;
        blush += p[2] > 128;
        // Compares ink alone, so faces that differ just in blush or glint would count as alike.
        look += p[0] > 128 ? '#' : '.';
      }
    const int area = size * size;
    // For a cell of 64 pixels the ink must cover more than 40 and fewer than 819 of the 4096
    // pixels, which rules out both an empty cell and a filled one.
    EXPECT_GT(ink, area / 100) << "eyes and a mouth";
    EXPECT_LT(ink, area / 5);
    EXPECT_GT(blush, area / 100);
    if (static_cast<mb::FaceExpression>(cell) == mb::FaceExpression::Squash)
      EXPECT_EQ(glint, 0) << "eyes pressed shut have no glint";
    else
      EXPECT_GT(glint, 0);
    looks.insert(look);
  }
  EXPECT_EQ(looks.size(), static_cast<size_t>(faces.Cells())) << "no two expressions look alike";
}

// The build bakes the atlas a start loads: it must be the painted one, pixel for pixel, or the
// game would show stale icons; a damaged bake is refused with a log line and the atlas left alone.
TEST(GameArt, TheBakedAtlasIsThePaintedOneAndADamagedBakeIsRefused) {
  mb::SpriteAtlas painted;
  mallowby::PaintGameIcons(painted);
  mb::SpriteAtlas baked;
  ASSERT_TRUE(mallowby::LoadBakedIcons(baked, MB_BUILD_DIR "/assets")) << "the build bakes ui/Atlas.bin";
  EXPECT_TRUE(baked.Texture().rgba == painted.Texture().rgba);
  // Has to hold before the loop, which uses one index for both lists. The names are compared in
  // order, as equal pixels alone would not show that each name belongs to the same icon.
  ASSERT_EQ(baked.Sprites().size(), painted.Sprites().size());
  for (size_t i = 0; i < painted.Sprites().size(); ++i) EXPECT_EQ(baked.Sprites()[i].name, painted.Sprites()[i].name);

  mbtest::TempDir dir;
  fs::create_directories(fs::path(dir.Str()) / "ui");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the load reads it.
  std::ofstream(fs::path(dir.Str()) / mallowby::kBakedAtlasFile, std::ios::binary) << "MBATLAS1 and then nonsense";
  mb::MemorySink log;
  // Installed after the good load above, so the messages checked below can come only from the two
  // loads that fail.
  mb::ScopedLogSink scoped(log);
  mb::SpriteAtlas atlas;
  // Counted before the loads, since a new atlas may already hold sprites of its own; a refused
  // file must neither add to them nor remove any.
  const size_t engineSprites = atlas.Sprites().size();
  EXPECT_FALSE(mallowby::LoadBakedIcons(atlas, dir.Str()));
  EXPECT_TRUE(log.Contains("[GameArt] The baked atlas")) << "says which file and that it paints instead";
  EXPECT_EQ(atlas.Sprites().size(), engineSprites);
  // A missing file is refused as well, but with a message of its own, so the log tells it apart
  // from a damaged one.
  EXPECT_FALSE(mallowby::LoadBakedIcons(atlas, dir.Str() + "/missing"));
  EXPECT_TRUE(log.Contains("No baked atlas"));
}

}  // namespace
