// The level check of mallowby-assets: small levels of the test's own, each broken in one way, built
// with the real prefabs and settings, and checked in one run as CI checks the real ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "tools/assets/AssetCheck.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Start at 0 on ground [-5, 25], a 5-wide gap, ground [30, 50], the goal line at 45; a friend, an
// enemy to jump, a giant enemy beside the lane, a coin and three stars.
const char* const kBaseLevel = R"json({
  "objects": [
    {"prefab": "Player", "name": "Player"},
    {"name": "Course", "children": [
      {"prefab": "Ground", "name": "Near", "transform": {"position": [10, 0, 0], "scale": [30, 6, 5]}},
      {"prefab": "Ground", "name": "Far", "transform": {"position": [40, 0, 0], "scale": [20, 6, 5]}},
      {"prefab": "Coin", "name": "Coin", "transform": {"position": [12, 1, 0]}},
      {"prefab": "Star", "name": "Star", "transform": {"position": [5, 1.5, 0]}},
      {"prefab": "Star", "name": "Star (1)", "transform": {"position": [20, 1.5, 0]}},
      {"prefab": "Star", "name": "Star (2)", "transform": {"position": [35, 1.5, 0]}}
    ]},
    {"name": "Blobs", "children": [
      {"prefab": "FriendBlob", "name": "Friend", "transform": {"position": [8, 0, 0], "scale": 1}},
      {"prefab": "EnemyBlob", "name": "Enemy", "transform": {"position": [15, 0, 0], "scale": 1}},
      {"prefab": "EnemyBlob", "name": "Giant", "transform": {"position": [20, 0, 12], "scale": 12}}
    ]},
    {"prefab": "GoalLine", "name": "GoalLine", "transform": {"position": [45, 0, 0]}},
    {"prefab": "Goal", "name": "Goal", "transform": {"position": [48, 0, 0]},
     "overrides": [{"path": "", "components": [
       {"type": "GoalController", "preGoalA": "TestLayout", "preGoalB": "TestLayout"}]}]}
  ]
})json";

json Block(const std::string& name, float x, bool last = false) {
  // nlohmann/json turns a brace list into an object when each item is a pair that starts with a
  // string; json::array states outright that overrides and components are arrays, though they hold
  // one item.
  return {{"prefab", "BonusBlock"},
          {"name", name},
          {"transform", {{"position", {x, 0, 0}}}},
          {"overrides", json::array({{{"path", ""},
                                      {"components", json::array({{{"type", "BonusItemController"},
                                                                   {"isLastBonus", last}}})}}})}};
}

// One level to build: edit changes a freshly parsed copy of kBaseLevel, so no case sees another's
// change; a null edit leaves the base as it is.
struct Case {
  const char* level;
  std::function<void(json&)> edit;
  const char* path;   // of the one expected problem; null: none
  const char* words;  // in its message
};

// Each test works on an asset folder of its own: copies of the real prefabs and settings, and
// scenes it writes itself. WriteLayout has to come before Check, because the Goal of the base
// level names the TestLayout that it writes.
class LevelCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side apart; tests in one process share
    // the name, hence the removal first.
    dir = fs::temp_directory_path() / ("mallowby-levelcheck-" + std::to_string(getpid()));
    fs::remove_all(dir);
    // Creates dir as well, which the copies below need as their parent.
    fs::create_directories(dir / "scenes");
    fs::copy(fs::path(MB_REAL_ASSET_DIR) / "prefabs", dir / "prefabs", fs::copy_options::recursive);
    fs::copy(fs::path(MB_REAL_ASSET_DIR) / "settings", dir / "settings", fs::copy_options::recursive);
  }
  void TearDown() override { fs::remove_all(dir); }

  // The temporary stream closes at the end of the statement, so the file is complete when
  // CheckAssets reads it.
  void Write(const fs::path& path, const json& doc) { std::ofstream(path) << doc.dump(2) << "\n"; }

  void WriteLayout(const json& blocks) {
    Write(dir / "prefabs" / "TestLayout.prefab.json", {{"name", "TestLayout"}, {"children", blocks}});
  }

  // Writes every case's level and a scene listing them all, checks the folder once and returns its
  // problems.
  std::vector<std::string> Check(const std::vector<Case>& cases) {
    json names = json::array();
    for (const Case& c : cases) {
      json level = json::parse(kBaseLevel);
      level["name"] = c.level;
      if (c.edit) c.edit(level);
      Write(dir / "scenes" / (std::string(c.level) + ".scene.json"), level);
      names.push_back(c.level);
    }
    // The list names exactly the levels written above, so it adds no problem of its own.
    Write(dir / "scenes" / "Levels.scene.json",
          {{"objects", json::array({{{"name", "LevelManager"},
                                     {"components", json::array({{{"type", "LevelManager"}, {"sceneNamesA", names}}})}}})}});
    return mb::assets::CheckAssets(dir.string()).problems;
  }

  std::string File(const char* level) const { return (dir / "scenes" / (std::string(level) + ".scene.json")).string(); }

  fs::path dir;
};

// Children by index, as the expected paths count them: in Course 0 and 1 are the grounds, 2 the
// coin, 3 to 5 the stars; in Blobs 0 is the friend, 1 the enemy and 2 the giant.
json& Course(json& level, int i) { return level["objects"][1]["children"][i]; }
json& Blob(json& level, int i) { return level["objects"][2]["children"][i]; }

TEST_F(LevelCheck, EachKindOfProblemIsFoundInItsOwnLevelAndNamesTheFileAndPath) {
  WriteLayout(json::array({Block("x2", 10), Block("x3", 20, true)}));
  // Paths count after the edit. Far moved to 60 spans [50, 70], so the gap grows from 5 to 25 and
  // is reported at the ground before it, child 0. A missing object has no path of its own and is
  // reported at /objects.
  const std::vector<Case> cases = {
      {"Sound", nullptr, nullptr, nullptr},
      {"NoStart", [](json& l) { l["objects"].erase(0); }, "/objects", "no player"},
      {"NoGoalLine", [](json& l) { l["objects"].erase(3); }, "/objects", "no goal line"},
      {"TwoStars", [](json& l) { l["objects"][1]["children"].erase(5); }, "/objects", "2 star(s)"},
      {"FourStars",
       [](json& l) {
         // The copy is appended as child 6, and this surplus star is the one reported.
         json star = Course(l, 5);
         star["name"] = "Star (3)";
         l["objects"][1]["children"].push_back(star);
       },
       "/objects/1/children/6", "4 star(s)"},
      {"WideGap", [](json& l) { Course(l, 1)["transform"]["position"] = {60, 0, 0}; }, "/objects/1/children/0",
       "beyond a jump with its spin"},
      {"TallEnemy", [](json& l) { Blob(l, 1)["transform"]["scale"] = 12; }, "/objects/2/children/1",
       "neither passed beside nor jumped"},
      {"DriftingEnemy",
       [](json& l) {
         // Only a drift of 22 along x is added; scale and place stay those of the sound level.
         Blob(l, 1)["overrides"] = {{{"path", ""}, {"components", {{{"type", "BlobController"}, {"moveRange", {22, 0, 0}}}}}}};
       },
       "/objects/2/children/1", "it needs"},
      {"GiantOnTheLane", [](json& l) { Blob(l, 2)["transform"]["position"] = {20, 0, 0}; }, "/objects/2/children/2",
       "neither passed beside nor jumped"},
      {"HighCoin", [](json& l) { Course(l, 2)["transform"]["position"] = {12, 14, 0}; }, "/objects/1/children/2",
       "too high above the course"},
      // The same coin, once a big friend before it has grown the blob.
      {"HighCoinAfterAGrowth",
       [](json& l) {
         // Height 14 as in HighCoin. The friend at x 8 comes before the coin at x 12, so its
         // scale, 3 instead of 1, makes the difference.
         Course(l, 2)["transform"]["position"] = {12, 14, 0};
         Blob(l, 0)["transform"]["scale"] = 3;
       },
       nullptr, nullptr},
      {"HighStar", [](json& l) { Course(l, 4)["transform"]["position"] = {20, 40, 0}; }, "/objects/1/children/4",
       "too high above the course"},
      {"FriendOffTheLane", [](json& l) { Blob(l, 0)["transform"]["position"] = {8, 0, 6}; }, "/objects/2/children/0",
       "off the blob's lane"},
      // A friend drifting across the lane is in reach.
      {"FriendDriftingOntoTheLane",
       [](json& l) {
         // The same place as in FriendOffTheLane; the range of -6 along z leads from 6 back to 0.
         Blob(l, 0)["transform"]["position"] = {8, 0, 6};
         Blob(l, 0)["overrides"] = {{{"path", ""}, {"components", {{{"type", "BlobController"}, {"moveRange", {0, 0, -6}}}}}}};
       },
       nullptr, nullptr},
  };
  // One run yields the problems of all levels together, so the loop picks out each level's own by
  // its file name.
  const std::vector<std::string> problems = Check(cases);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    std::vector<std::string> mine;
    for (const std::string& p : problems)
      if (p.find(File(c.level) + " ") != std::string::npos) mine.push_back(p);
    if (!c.path) {
      // The message is only built on failure, so front() is not called on an empty list.
      EXPECT_TRUE(mine.empty()) << mine.front();
      continue;
    }
    ASSERT_EQ(mine.size(), 1u) << (mine.empty() ? "no problem" : mine.back());
    // rfind with position 0 tests for a prefix: file, path and colon must open the message
    // exactly.
    EXPECT_EQ(mine[0].rfind("[Assets] " + File(c.level) + " " + c.path + ": ", 0), 0u) << mine[0];
    EXPECT_NE(mine[0].find(c.words), std::string::npos) << mine[0];
  }
  // Of the 14 cases 3 expect nothing, which leaves 11. The total also catches problems in files
  // that belong to no case, such as the copied prefabs or the list.
  const auto broken = std::count_if(cases.begin(), cases.end(), [](const Case& c) { return c.path != nullptr; });
  EXPECT_EQ(problems.size(), static_cast<size_t>(broken)) << "nothing else: one problem per broken level";
}

TEST_F(LevelCheck, GoalLayoutBlocksCountInFileOrder) {
  const std::string layout = (dir / "prefabs" / "TestLayout.prefab.json").string();
  // The path points at the later block in the file, the words at the earlier one it conflicts
  // with: x4 at 19.5 lies in front of x3 at 20, so child 2 is reported and x3 named. An equal x is
  // a problem too.
  struct LayoutCase {
    const char* what;
    json blocks;
    const char* path;  // of the expected problem; null: none
    const char* words;
  } cases[] = {
      {"in order", json::array({Block("x2", 10), Block("x3", 20), Block("x4", 30, true)}), nullptr, nullptr},
      {"a later block in front", json::array({Block("x2", 10), Block("x3", 20), Block("x4", 19.5f, true)}),
       "/children/2", "\"x3\" never counts"},
      {"the same place", json::array({Block("x2", 10), Block("x3", 10, true)}), "/children/1", "\"x2\" never counts"},
      {"after the last", json::array({Block("x2", 10, true), Block("x3", 20)}), "/children/1",
       "after the last block \"x2\""},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.what);
    WriteLayout(c.blocks);
    const std::vector<std::string> problems = Check({{"Sound", nullptr, nullptr, nullptr}});
    if (!c.path) {
      EXPECT_TRUE(problems.empty()) << problems.front();
      continue;
    }
    // The level names the layout twice, as preGoalA and preGoalB, yet its problem is expected
    // once.
    ASSERT_EQ(problems.size(), 1u) << (problems.empty() ? "no problem" : problems.back());
    EXPECT_EQ(problems[0].rfind("[Assets] " + layout + " " + c.path + ": ", 0), 0u) << problems[0];
    EXPECT_NE(problems[0].find(c.words), std::string::npos) << problems[0];
  }
}

TEST_F(LevelCheck, ALevelTheListNamesWithoutAFileIsAProblem) {
  WriteLayout(json::array({Block("x2", 10, true)}));
  // Called for the files it writes; its result is not needed.
  Check({{"Sound", nullptr, nullptr, nullptr}});
  // Replaces the list with one whose second name, index 1, has no scene file.
  std::ofstream(dir / "scenes" / "Levels.scene.json")
      << R"json({"objects": [{"name": "LevelManager", "components": [{"type": "LevelManager", "sceneNamesA": ["Sound", "Missing"]}]}]})json";
  const auto problems = mb::assets::CheckAssets(dir.string()).problems;
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("/objects/0/components/0/sceneNamesA/1: no scene file for the level \"Missing\""),
            std::string::npos)
      << problems[0];
}

}  // namespace
