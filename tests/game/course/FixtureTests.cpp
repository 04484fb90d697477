// Moving steps, the goal's layout choice and the goal area's enemy wall.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Label.h"
#include "game/core/PlayManager.h"
#include "game/core/StageManager.h"
#include "game/gameplay/BlobController.h"
#include "game/gameplay/BonusCoinController.h"
#include "game/gameplay/BonusController.h"
#include "game/gameplay/BonusItemController.h"
#include "game/gameplay/CoinController.h"
#include "game/gameplay/GoalController.h"
#include "game/gameplay/StepController.h"
#include "game/persistence/RemoteSettings.h"
#include "game/persistence/SaveData.h"
#include "tests/game/course/CourseWorld.h"

namespace {

using mallowby::BonusController;
using mallowby::StepController;
using mbtest::CourseWorld;

using Steps = CourseWorld;

// Builds an object with a StepController and fills its fields before a frame has run; callers then
// call Step() so the component starts with them. The speed works as the seconds of one leg, not as
// units per second: the tests expect 2 s for speed 2 over 8 units, and 0.5 s per leg for speed 0.
StepController* MakeStep(mb::World& world, mb::Vec3 at, mb::Vec3 range, float speed, bool ride) {
  mb::GameObject* g = world.CreateGameObject("Step");
  g->GetTransform().SetPosition(at);
  auto* step = g->AddComponent<StepController>();
  step->moveRange = range;
  step->speed = speed;
  step->playWithRide = ride;
  return step;
}

// Counted from the first Step(): 0.5 s of delay, up by 1.0 s, down by 1.5 s, half way up again at
// 1.75 s. The last check therefore also shows that the delay is not repeated between laps, and
// that half of 4 units under a symmetric ease is 2.
TEST_F(Steps, AStepWithoutRideTravelsFromStartUpAfterHalfASecond) {
  StepController* step = MakeStep(World(), {10, 0, 0}, {0, 4, 0}, 0, false);  // 0.5 s per leg
  Step();
  EXPECT_EQ(step->FirstPos(), (mb::Vec3{10, 0, 0}));
  StepSeconds(0.5f);
  EXPECT_NEAR(step->GetTransform().Position().y, 0, 1e-4) << "still during the 0.5 s delay";
  StepSeconds(0.5f);
  EXPECT_NEAR(step->GetTransform().Position().y, 4, 1e-3) << "one leg of 0.5 s";
  StepSeconds(0.5f);
  EXPECT_NEAR(step->GetTransform().Position().y, 0, 1e-3) << "and back";
  StepSeconds(0.25f);
  EXPECT_NEAR(step->GetTransform().Position().y, 2, 1e-2) << "cubic ease-in-out is half way at half time";
}

TEST_F(Steps, ShortTravelsNeverMoveAndRideStepsWaitForTheirRider) {
  // A range of 0.1 is too short to travel although this step needs no rider. The two steps stand
  // 20 units apart on z, and each has its own reason to stay still for the first 3 s.
  StepController* tiny = MakeStep(World(), {0, 0, 0}, {0.1f, 0, 0}, 0, false);
  StepController* ride = MakeStep(World(), {0, 0, 20}, {0, 0, 8}, 2, true);
  Step();
  StepSeconds(3);
  EXPECT_EQ(tiny->GetTransform().Position(), (mb::Vec3{0, 0, 0}));
  EXPECT_EQ(ride->GetTransform().Position(), (mb::Vec3{0, 0, 20}));

  ride->PlaySequence();
  StepSeconds(0.5f + 2);
  EXPECT_NEAR(ride->GetTransform().Position().z, 28, 1e-3) << "speed 2: 2 s per leg after 0.5 s";
  StepSeconds(1);
  // The reset comes while the step is away from its start. The position is read before another
  // frame runs, so a value above 20.5 proves that ResetSequence() does not snap back; the return
  // has to take the 2 s of a leg.
  ride->ResetSequence();
  const float from = ride->GetTransform().Position().z;
  EXPECT_GT(from, 20.5f);
  StepSeconds(2);
  EXPECT_NEAR(ride->GetTransform().Position().z, 20, 1e-3) << "back to the start over one leg";
  // Another full leg passes here, long enough for a repeating sequence to show itself by leaving z
  // = 20 again.
  StepSeconds(2);
  EXPECT_NEAR(ride->GetTransform().Position().z, 20, 1e-3) << "and stays";

  tiny->PlaySequence();
  tiny->ResetSequence();  // neither acts on a step without ride
  StepSeconds(1);
  EXPECT_EQ(tiny->GetTransform().Position(), (mb::Vec3{0, 0, 0}));
}

TEST(EnemyWall, HasOneBlockOfSixColumnsPerFullSixUnitsOfObtainableSize) {
  // The pairs sit on both sides of each limit: 11.99 holds one whole six and gives 1, 12 holds two
  // and gives 2. Sizes 0 and 5.9 hold no whole six but still give 1, so the count has a floor of
  // one block.
  const std::pair<float, int> cases[] = {{0, 1}, {5.9f, 1}, {11.99f, 1}, {12, 2}, {17.99f, 2}, {18, 3}, {36, 6}};
  for (auto [bigger, blocks] : cases) EXPECT_EQ(BonusController::BlockCount(bigger), blocks) << bigger;
}

TEST(EnemyWall, EvenAndOddColumnsStandAtTheirRowHeights) {
  // Even heights are three times the squared row, for example 3 x 4 x 4 = 48 in row 4. Each odd
  // height lies half way between its even neighbours, so row 1 gives (3 + 12) / 2 = 7.5, which
  // staggers adjacent columns.
  const float even[] = {0, 3, 12, 27, 48};
  const float odd[] = {1.5f, 7.5f, 19.5f, 37.5f, 61.5f};
  // Columns 0 and 4 must agree, and so must 1 and 11: the height depends on whether the column is
  // even or odd, not on how far along the wall it stands.
  for (int row = 0; row < 5; ++row) {
    EXPECT_FLOAT_EQ(BonusController::RowHeight(0, row), even[row]);
    EXPECT_FLOAT_EQ(BonusController::RowHeight(4, row), even[row]);
    EXPECT_FLOAT_EQ(BonusController::RowHeight(1, row), odd[row]);
    EXPECT_FLOAT_EQ(BonusController::RowHeight(11, row), odd[row]);
  }
}

// World for the enemy wall. It registers an enemy template and hands it to the play manager before
// a BonusController exists, because the wall is built from that template once the controller gets
// its first frame.
class EnemyWallWorld : public CourseWorld {
 protected:
  EnemyWallWorld() {
    // The scale of 3 and the child named "Model" are there to be overridden: the tests look for
    // size 1 and for another character name, so leftovers of the template would show.
    World().Assets().AddPrefabText("Enemy", R"({"name": "Enemy", "tag": "Enemy", "transform": {"scale": 3},
        "components": [{"type": "BlobController", "character": "./Model"}], "children": [{"name": "Model"}]})");
    play->preEnemy = World().LoadPrefab("Enemy");
  }
  // The wall of a level whose friendly blobs have these scales, under a controller at x = 100.
  mb::GameObject* BuildWall(std::initializer_list<float> friendScales) {
    // The blobs have to stand before the controller's first frame, since the wall's width follows
    // from the sum of the friends' scales. The closing Step() is that frame, so the wall is
    // complete when the object is returned.
    Stage();
    float x = 0;
    // The increment inside the braces places the friends at x = 10, 20, 30 and so on, and the
    // enemy ten units behind the last one.
    for (float s : friendScales) Blob(true, s, {x += 10, 0, 0});
    Blob(false, 50, {x + 10, 0, 0});  // enemies give nothing
    mb::GameObject* g = World().CreateGameObject("Bonus");
    g->GetTransform().SetPosition({100, 0, 0});
    g->AddComponent<BonusController>();
    Step();
    return g;
  }
  // Collects the direct children tagged as enemies, in child order. The tests rely on that order,
  // because they work out column and row from the index.
  static std::vector<mb::Transform*> Enemies(mb::GameObject& wall) {
    std::vector<mb::Transform*> out;
    for (mb::Transform* t : wall.GetTransform().Children())
      if (t->GetGameObject().CompareTag("Enemy")) out.push_back(t);
    return out;
  }
};

TEST_F(EnemyWallWorld, TwelveUnitsGiveTwelveColumnsOfFiveSizeOneEnemiesSevenAndAHalfApart) {
  mb::GameObject* wall = BuildWall({5, 4, 3});
  const std::vector<mb::Transform*> enemies = Enemies(*wall);
  // Scales 5 + 4 + 3 make 12, hence two blocks of six columns with five rows each: 60. Counting
  // the enemy of scale 50 would give 62 and ten blocks.
  ASSERT_EQ(enemies.size(), 60u);
  std::vector<float> xs;
  for (size_t k = 0; k < enemies.size(); ++k) {
    const mb::Transform& t = *enemies[k];
    // The wall is filled column by column, from the bottom row up. Index 7 is column 1, row 2, so
    // it must stand at x = 109.5 and y = 19.5.
    const int column = static_cast<int>(k / 5), row = static_cast<int>(k % 5);
    EXPECT_NEAR(t.Position().x, 102 + 7.5f * static_cast<float>(column), 1e-3) << k;
    EXPECT_NEAR(t.Position().y, BonusController::RowHeight(column, row), 1e-3) << k;
    EXPECT_EQ(t.Position().z, 0);
    EXPECT_EQ(t.LocalScale(), mb::Vec3::One()) << "size 1, whatever the template's scale";
  }
  // The last column is number 11: 2 + 11 x 7.5 = 84.5 units from the controller.
  EXPECT_NEAR(enemies.back()->Position().x - 100, 84.5f, 1e-3);
}

TEST_F(EnemyWallWorld, ACourseBelowTwelveGetsSixColumnsFifteenApart) {
  mb::GameObject* wall = BuildWall({11.99f});
  const std::vector<mb::Transform*> enemies = Enemies(*wall);
  ASSERT_EQ(enemies.size(), 30u);
  // Index 5 is the bottom of column 1, at 100 + 2 + 15. The last column ends at 2 + 5 x 15 = 77.
  // Half the columns stand at twice the spacing, so both walls share out the same 90 units.
  EXPECT_NEAR(enemies[5]->Position().x, 117, 1e-3);
  EXPECT_NEAR(enemies.back()->Position().x - 100, 77, 1e-3);
}

TEST_F(EnemyWallWorld, EnemiesWearTheStoredCharactersEnemyModelOrTheFirstOnes) {
  mb::GameObject* wall = BuildWall({1});
  // Even a course worth 1 yields one block, so there is a first enemy to look at. The template's
  // own child is called "Model", which means the name checked below can only come from the wall's
  // choice of character.
  mallowby::BlobController* blob = Enemies(*wall).front()->GetGameObject().GetComponent<mallowby::BlobController>();
  ASSERT_NE(blob->character.Get(), nullptr);
  EXPECT_EQ(blob->character->Name(), "EnemyModelA") << "nothing stored: the first id";
}

TEST_F(EnemyWallWorld, AStoredCharacterDressesTheWall) {
  // The choice has to be stored before BuildWall(), whose last frame creates and dresses the
  // enemies.
  mallowby::SaveData::SetString("CurrentCharacter", "B");
  mb::GameObject* wall = BuildWall({1});
  for (mb::Transform* t : Enemies(*wall)) {
    auto* blob = t->GetGameObject().GetComponent<mallowby::BlobController>();
    ASSERT_NE(blob->character.Get(), nullptr);
    EXPECT_EQ(blob->character->Name(), "EnemyModelB");
  }
}

TEST_F(EnemyWallWorld, WithoutAnEnemyTemplateTheGoalHasNoWallAndSaysSo) {
  // Replaces the template that the constructor loaded with an empty prefab. The friend of 12 would
  // otherwise earn two blocks, so an empty wall is due to the template alone.
  play->preEnemy = mb::Prefab();
  mb::GameObject* wall = BuildWall({12});
  EXPECT_TRUE(Enemies(*wall).empty());
  EXPECT_TRUE(log.Contains("[BonusController]"));
}

// Registers two layouts with different offsets, 3 and 5, so that the final x tells which one was
// placed and whether its local position survived under the goal.
class GoalLayouts : public CourseWorld {
 protected:
  GoalLayouts() {
    World().Assets().AddPrefabText("GoalA", R"({"name": "GoalA", "transform": {"position": [3, 0, 0]}})");
    World().Assets().AddPrefabText("GoalB", R"({"name": "GoalB", "transform": {"position": [5, 0, 0]}})");
  }
  // Creates a new goal at x = 200 and runs the frame in which it picks its layout. Remote settings
  // must be in place before the call. Goals from earlier calls stay in the world, so callers look
  // only at the returned object.
  mb::GameObject* Goal() {
    mb::GameObject* g = World().CreateGameObject("Goal");
    g->GetTransform().SetPosition({200, 0, 0});
    auto* goal = g->AddComponent<mallowby::GoalController>();
    goal->preGoalA = World().LoadPrefab("GoalA");
    goal->preGoalB = World().LoadPrefab("GoalB");
    Step();
    return g;
  }
};

TEST_F(GoalLayouts, TheRemoteSwitchChoosesTheLayoutWhichKeepsItsLocalPlacement) {
  struct Case {
    const char* doc;
    const char* layout;
    float x;
  };
  // An empty document behaves like true and gives layout A at 200 + 3; only an explicit false
  // gives layout B at 200 + 5.
  const Case cases[] = {{"{}", "GoalA", 203},
                        {R"({"bonus_times_before_coins": true})", "GoalA", 203},
                        {R"({"bonus_times_before_coins": false})", "GoalB", 205}};
  for (const Case& c : cases) {
    std::string error;
    ASSERT_TRUE(mallowby::RemoteSettings::Client().SetDocumentForTesting(c.doc, error)) << error;
    mb::GameObject* goal = Goal();
    // Exactly one child means that the other layout was not created beside the chosen one.
    ASSERT_EQ(goal->GetTransform().ChildCount(), 1u) << c.doc;
    mb::Transform* layout = goal->GetTransform().GetChild(0);
    EXPECT_EQ(layout->GetGameObject().Name(), c.layout) << c.doc;
    EXPECT_NEAR(layout->Position().x, c.x, 1e-4) << c.doc;
  }
}

}  // namespace

namespace {

// The field names prefab and scene files use for the course objects.
TEST_F(GoalLayouts, CourseObjectsLoadFromFilesWithTheirFields) {
  // Two kinds of reference occur here. A path such as "./Model" starts at the object that holds
  // the component, while a bare name such as "GoalA" names a prefab, registered by the GoalLayouts
  // constructor. The same field name, paperShower, takes a path on the bonus block and a prefab on
  // the trigger.
  World().Assets().AddPrefabText("Course", R"({"name": "Course", "children": [
    {"name": "Blob", "tag": "Enemy", "components": [{"type": "BlobController", "character": "./Model",
      "moveRange": [0, 0, 8], "scaleRange": 3, "delay": 0.5, "speed": 2, "num": "./Num", "fxCrash": "./Fx"}],
     "children": [{"name": "Model"}, {"name": "Num", "components": [{"type": "Label"}]},
                  {"name": "Fx", "components": [{"type": "ParticleSystem", "playOnAwake": false}]}]},
    {"name": "Coin", "components": [{"type": "CoinController", "value": 3, "fxCrash": "./Fx"}],
     "children": [{"name": "Fx", "components": [{"type": "ParticleSystem", "playOnAwake": false}]}]},
    {"name": "Star", "components": [{"type": "StarController"}]},
    {"name": "Key", "components": [{"type": "KeyController"}]},
    {"name": "Bonus", "components": [{"type": "BonusItemController", "isLastBonus": true, "bonusRate": 4,
      "paperShower": "./Confetti"}], "children": [{"name": "Confetti"}]},
    {"name": "Trigger", "components": [{"type": "BonusCoinController", "paperShower": "GoalA"}]},
    {"name": "Step", "components": [{"type": "StepController", "moveRange": [0, 3, 0], "speed": 1,
      "playWithRide": true}], "children": [{"name": "Sign", "components": [{"type": "StopSignController"}]}]},
    {"name": "Goal", "components": [{"type": "GoalController", "preGoalA": "GoalA", "preGoalB": "GoalB"}]},
    {"name": "Line", "components": [{"type": "GoalAreaController", "paperShower": "./Confetti"}],
     "children": [{"name": "Confetti"}]},
    {"name": "Wall", "components": [{"type": "BonusController"}]}]})");
  mb::GameObject* course = World().Instantiate(World().LoadPrefab("Course"));
  ASSERT_NE(course, nullptr);
  auto* blob = course->Find("Blob")->GetComponent<mallowby::BlobController>();
  // Comparing the pointers proves that the path was resolved to this instance's own child and not
  // merely to some object called Model.
  EXPECT_EQ(blob->character.Get(), course->Find("Blob/Model"));
  EXPECT_EQ(blob->moveRange, (mb::Vec3{0, 0, 8}));
  EXPECT_FLOAT_EQ(blob->scaleRange, 3);
  EXPECT_NE(blob->num.Get(), nullptr);
  EXPECT_NE(blob->fxCrash.Get(), nullptr);
  EXPECT_EQ(course->Find("Coin")->GetComponent<mallowby::CoinController>()->value, 3);
  auto* bonus = course->Find("Bonus")->GetComponent<mallowby::BonusItemController>();
  EXPECT_TRUE(bonus->isLastBonus);
  EXPECT_EQ(bonus->bonusRate, 4);
  EXPECT_TRUE(course->Find("Step")->GetComponent<StepController>()->playWithRide);
  EXPECT_TRUE(static_cast<bool>(course->Find("Trigger")->GetComponent<mallowby::BonusCoinController>()->paperShower));
}

}  // namespace
