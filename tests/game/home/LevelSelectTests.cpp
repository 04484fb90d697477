// The level-select strip of the home screen: which panels are open, the stars they show, the cursor
// and the scroll, and picking a level by tapping its panel.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "game/core/LevelManager.h"
#include "game/core/PlayManager.h"
#include "game/persistence/SaveData.h"
#include "game/ui/UILevelSelectController.h"
#include "tests/support/GameWorld.h"

namespace {

using mallowby::GameState;
using mallowby::LevelManager;
using mallowby::SaveData;
using mallowby::UILevelSelectController;
using mbtest::GameWorld;
using mbtest::TempDir;

// Boots the game with a remote config that lists six scenes and checks the strip of panels built
// from it. Progress comes from the save: a list of records gives the stars, and the current level
// is stored counting from 0, while panel names and numbers count from 1. Tests that need progress
// write it before booting, so the first strip already shows it. Scroll positions are expected as
// the first position plus whole panel intervals, which keeps pixel sizes out of the checks. The
// helpers look objects up by path at each call, so they still hold after a rebuild.
constexpr int kLevels = 6;
const std::string kPanels = "HomeScreen/LevelSelect/Viewport/Content/Panels";

// Six levels: the three courses twice.
mallowby::GameOptions SixLevels(const TempDir& dir) {
  // Each test declares its TempDir before its GameWorld, so the directory object outlives the game
  // that is given this file.
  const std::string file = dir.File("remote.json");
  // The unnamed stream closes at the end of this statement, so the file is complete before a game
  // can read it.
  std::ofstream(file) << R"({"scene_names":{"sceneNames":["Level1","Level2","Level3","Level1","Level2","Level3"]}})";
  mallowby::GameOptions options;
  options.remoteConfigOverride = file;
  return options;
}

// Records of levels 1 to `cleared` with `stars` each.
std::string ClearedRecords(const std::vector<int>& stars) {
  // {3, 1} gives two records, the first with 3 stars and the second with 1. A record's place in
  // the array decides its level, since the index field is 0 in each. An empty vector gives an
  // empty array.
  std::string json = R"({"target":[)";
  for (size_t i = 0; i < stars.size(); ++i)
    json += std::string(i ? "," : "") + R"({"index":0,"isCleared":true,"star":)" + std::to_string(stars[i]) +
            R"(,"mileage":10,"coin":5})";
  return json + "]}";
}

mb::GameObject* Panel(GameWorld& game, int number) {
  return game.World().FindByPath(kPanels + "/Level" + std::to_string(number));
}
// The children tell the state: an open panel carries "Stars" and a locked one "Lock".
bool IsOpen(const mb::GameObject& panel) { return panel.Find("Stars") != nullptr; }
bool IsLocked(const mb::GameObject& panel) { return panel.Find("Lock") != nullptr; }
// Writes one character for each slot in order, so two full stars read "**.". The slots hang under
// "Stars", so call it only on a panel known to be open.
std::string Stars(const mb::GameObject& panel) {
  std::string out;
  for (const char* slot : {"Stars/Star1", "Stars/Star2", "Stars/Star3"})
    out += panel.Find(slot)->GetComponent<mb::Image>()->sprite == "StarFull" ? '*' : '.';
  return out;
}
std::string Number(const mb::GameObject& panel) { return panel.Find("Num")->GetComponent<mb::Label>()->text; }

// Usable only once the home screen is loaded, since the lookups are dereferenced directly.
UILevelSelectController& Strip(GameWorld& game) {
  return *game.World().FindByPath("HomeScreen/LevelSelect")->GetComponent<UILevelSelectController>();
}
size_t PanelCount(GameWorld& game) { return game.World().FindByPath(kPanels)->GetTransform().ChildCount(); }
// A world position, so it compares with a panel's although the two have different parents.
float CursorX(GameWorld& game) {
  return game.World().FindByPath("HomeScreen/LevelSelect/Viewport/Content/Cursor")->GetTransform().Position().x;
}
// The anchored offset rather than a world position, in the same terms as FirstScrollPos() and
// PanelInterval().
float ContentX(GameWorld& game) {
  return game.World()
      .FindByPath("HomeScreen/LevelSelect/Viewport/Content")
      ->GetComponent<mb::RectTransform>()
      ->anchoredPosition.x;
}

TEST(LevelSelect, AFirstStartOpensLevelOneAloneWithTheCursorOnIt) {
  TempDir dir;
  GameWorld game(dir.Str(), SixLevels(dir));
  ASSERT_TRUE(game.BootToMenu());
  ASSERT_EQ(LevelManager::Instance()->DataList().size(), size_t(kLevels));

  ASSERT_EQ(PanelCount(game), size_t(kLevels)) << "the measuring panels are gone";
  for (int n = 1; n <= kLevels; ++n) {
    SCOPED_TRACE(n);
    mb::GameObject* panel = Panel(game, n);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Number(*panel), std::to_string(n));
    // Testing open and locked separately also catches a panel that carries both marks or neither.
    EXPECT_EQ(IsOpen(*panel), n == 1);
    EXPECT_EQ(IsLocked(*panel), n != 1);
  }
  EXPECT_EQ(Stars(*Panel(game, 1)), "...");
  EXPECT_FLOAT_EQ(CursorX(game), Panel(game, 1)->GetTransform().Position().x);
  UILevelSelectController& strip = Strip(game);
  // With an interval of 0 all the expected scroll positions would be the same, and the next check
  // would prove nothing.
  ASSERT_GT(strip.PanelInterval(), 0);
  // With c the current level counted from 0, the content stands at the first position plus (1 - c)
  // intervals. Here c = 0 gives +1; further down c = 3 gives -2 and c = 2 gives -1.
  EXPECT_FLOAT_EQ(ContentX(game), strip.FirstScrollPos().x + strip.PanelInterval()) << "one interval right of start";
}

TEST(LevelSelect, ClearedLevelsShowTheirStarsAndOpenTheLevelAfterThem) {
  TempDir dir;
  GameWorld game(dir.Str(), SixLevels(dir));
  SaveData::Savedatabase().SetJsonString("LevelDataList", ClearedRecords({3, 1, 2}));
  // Counted from 0, so 3 is level 4, the first one without a record.
  SaveData::SetInt("CurrentLevel", 3);
  ASSERT_TRUE(game.BootToMenu());

  // Level 4 is open because level 3 is cleared, but it has no record yet, so its slots stay empty.
  const char* expected[] = {"***", "*..", "**.", "..."};
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(IsOpen(*Panel(game, n)));
    EXPECT_EQ(Stars(*Panel(game, n)), expected[n - 1]);
  }
  EXPECT_TRUE(IsLocked(*Panel(game, 5)));
  EXPECT_TRUE(IsLocked(*Panel(game, 6)));
  EXPECT_FLOAT_EQ(CursorX(game), Panel(game, 4)->GetTransform().Position().x);
  // The level before the current one stands where the first panel stood at the start.
  UILevelSelectController& strip = Strip(game);
  EXPECT_FLOAT_EQ(ContentX(game), strip.FirstScrollPos().x - 2 * strip.PanelInterval());
}

TEST(LevelSelect, TappingAnOpenPanelPlaysThatLevelNextAndRebuildsAroundIt) {
  TempDir dir;
  GameWorld game(dir.Str(), SixLevels(dir));
  // Two cleared levels open the third, and no current level is stored, so the game starts at 0 and
  // only the tap can move it.
  SaveData::Savedatabase().SetJsonString("LevelDataList", ClearedRecords({3, 1}));
  ASSERT_TRUE(game.BootToMenu());
  auto* levels = LevelManager::Instance();
  ASSERT_EQ(levels->CurrentLevel(), 0);

  game.Click(game.ScreenPointOf(kPanels + "/Level3"));
  EXPECT_EQ(levels->CurrentLevel(), 2);
  // The default of -1 is no level's index, so a missing entry cannot pass for a stored one.
  EXPECT_EQ(SaveData::GetInt("CurrentLevel", -1), 2);
  // Gives the change of scene and the rebuild of the strip a few frames before they are checked.
  game.StepFrames(3);
  EXPECT_EQ(game.State(), GameState::Menu) << "a picked level is not a run";
  EXPECT_NE(game.World().FindScene("Level3"), nullptr);
  EXPECT_EQ(game.World().FindScene("Level1"), nullptr);
  EXPECT_EQ(PanelCount(game), size_t(kLevels));
  EXPECT_FLOAT_EQ(CursorX(game), Panel(game, 3)->GetTransform().Position().x);
  UILevelSelectController& strip = Strip(game);
  EXPECT_FLOAT_EQ(ContentX(game), strip.FirstScrollPos().x - strip.PanelInterval());
}

TEST(LevelSelect, RebuildingTwiceInAFrameLeavesOnePanelPerLevel) {
  TempDir dir;
  GameWorld game(dir.Str(), SixLevels(dir));
  ASSERT_TRUE(game.BootToMenu());
  UILevelSelectController& strip = Strip(game);
  // No step comes between the two calls, so the second cannot count on the end of a frame to clear
  // the panels of the first.
  strip.UpdatePanels();
  strip.UpdatePanels();
  EXPECT_EQ(PanelCount(game), size_t(kLevels)) << "within the frame";
  game.Step();
  ASSERT_EQ(PanelCount(game), size_t(kLevels));
  ASSERT_EQ(strip.CurrentPanels().size(), size_t(kLevels));
  // The strip's own list must hold the very objects found by name, or it could still point at
  // panels of the earlier rebuild.
  for (int n = 1; n <= kLevels; ++n) EXPECT_EQ(strip.CurrentPanels()[n - 1].Get(), Panel(game, n));
}

TEST(LevelSelect, ALockedPanelTakesATapOnlyInADevelopmentBuild) {
  TempDir dir;
  GameWorld game(dir.Str(), SixLevels(dir));
  ASSERT_TRUE(game.BootToMenu());
  auto* levels = LevelManager::Instance();

  game.World().App().developmentBuild = false;
  // The strip is rebuilt after each change of the flag, so the panel tapped is one built under the
  // new value.
  Strip(game).UpdatePanels();
  game.Step();
  game.Click(game.ScreenPointOf(kPanels + "/Level2"));
  game.StepFrames(3);
  EXPECT_EQ(levels->CurrentLevel(), 0);
  // Stricter than the check before it: the level also reads 0 when nothing is stored, so only the
  // missing key shows that the tap wrote nothing.
  EXPECT_FALSE(SaveData::ContainsKey("CurrentLevel"));
  EXPECT_EQ(game.State(), GameState::Menu) << "a tap on a locked panel starts no run either";

  game.World().App().developmentBuild = true;
  Strip(game).UpdatePanels();
  game.Step();
  game.Click(game.ScreenPointOf(kPanels + "/Level2"));
  EXPECT_EQ(levels->CurrentLevel(), 1);
}

TEST(LevelSelect, AFlingStopsWithTheLastLevelSecondAndStartsNoRun) {
  TempDir dir;
  GameWorld game(dir.Str(), SixLevels(dir));
  ASSERT_TRUE(game.BootToMenu());
  UILevelSelectController& strip = Strip(game);
  const mb::Vec2 from = game.ScreenPointOf(kPanels + "/Level3");
  // A quick swipe to the left with a finger, then the strip's inertia.
  game.Step([&](mb::Input& in) { in.TouchBegin(0, from); });
  // Six moves of 120 end at 720, just where the finger lifts, so the lift adds no jump of its own.
  for (int i = 1; i <= 6; ++i)
    game.Step([&](mb::Input& in) { in.TouchMove(0, from - mb::Vec2{120.0f * static_cast<float>(i), 0}); });
  game.Step([&](mb::Input& in) { in.TouchEnd(0, from - mb::Vec2{720, 0}); });
  game.StepSeconds(2);
  // Six levels give -4 intervals, the same place as (1 - c) for the last level, c = 5: it stands
  // second and the strip goes no further.
  EXPECT_FLOAT_EQ(ContentX(game), strip.FirstScrollPos().x - strip.PanelInterval() * (kLevels - 2));
  EXPECT_EQ(game.State(), GameState::Menu);

  // And back the other way: level 1 stands second, where a first start shows it.
  const mb::Vec2 back = game.ScreenPointOf(kPanels + "/Level6");
  // The first fling has left level 6 in view, so its panel is a place where the finger can go
  // down.
  game.Step([&](mb::Input& in) { in.TouchBegin(0, back); });
  for (int i = 1; i <= 6; ++i)
    game.Step([&](mb::Input& in) { in.TouchMove(0, back + mb::Vec2{150.0f * static_cast<float>(i), 0}); });
  game.Step([&](mb::Input& in) { in.TouchEnd(0, back + mb::Vec2{900, 0}); });
  game.StepSeconds(2);
  // Six moves of 150 drag 900 to the right, yet the strip ends one interval right of its first
  // position, the limit on this side.
  EXPECT_FLOAT_EQ(ContentX(game), strip.FirstScrollPos().x + strip.PanelInterval());
  EXPECT_EQ(LevelManager::Instance()->CurrentLevel(), 0) << "a drag over a panel picks no level";
}

}  // namespace
