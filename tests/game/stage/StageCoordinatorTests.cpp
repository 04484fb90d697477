// The stage coordinator on the booted game: the course length, the friendly total, and blobs
// dressed as the chosen character at every load and on request.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "game/core/LevelManager.h"
#include "game/core/PlayManager.h"
#include "game/core/StageManager.h"
#include "game/gameplay/BlobController.h"
#include "game/persistence/SaveData.h"
#include "tests/game/stage/StageSession.h"

namespace {

using mallowby::PlayManager;
using mallowby::StageManager;
using mbtest::LevelScene;
using mbtest::StageSession;
using mbtest::TestBlob;

// The model names of the stage's blobs, in child order ("-" for a child without a controller).
std::vector<std::string> Models() {
  std::vector<std::string> names;
  // The stage manager and its children are looked up on each call, so the result stays right after
  // a reload has replaced the stage.
  for (mb::Transform* child : StageManager::Instance()->blobs->GetTransform().Children()) {
    // A controller whose `character` is null also gives "-", so the list always has one entry per
    // child.
    auto* blob = child->GetGameObject().GetComponent<mallowby::BlobController>();
    names.push_back(blob && blob->character ? blob->character->Name() : "-");
  }
  return names;
}

// The sizes are chosen so that a wrongly counted blob shows: the friends add up to 6, while the
// enemy would make it 10 and the untagged one 15.
const std::vector<TestBlob> kCourse = {
    {"ItemBigger", 1, 5}, {"Enemy", 4, 8}, {"ItemBigger", 2, 11}, {"Untagged", 9, 14}, {"ItemBigger", 3, 17}};

TEST(StageCoordinator, MeasuresTheCourseAndCountsOnlyFriendlyBlobsAtEveryLoad) {
  // The lengths are end minus start: 30 - 2 = 28, and 45 - (-5) = 50 for a start below zero. LvB
  // has no friend, so a total carried over from LvA would show as 6 instead of 0.
  StageSession s({{"LvA", LevelScene("LvA", 2, 30, kCourse)}, {"LvB", LevelScene("LvB", -5, 45, {{"Enemy", 2, 4}})}});
  ASSERT_TRUE(s.Game().BootToMenu());
  EXPECT_FLOAT_EQ(PlayManager::Instance()->totalDistance, 28);
  EXPECT_FLOAT_EQ(StageManager::Instance()->BiggerAmount(), 6) << "friends 1 + 2 + 3; the enemy and the rest do not count";

  PlayManager::Instance()->Loading();
  mallowby::LevelManager::Instance()->LoadNextLevel();
  ASSERT_TRUE(s.WaitForMenu());
  EXPECT_FLOAT_EQ(PlayManager::Instance()->totalDistance, 50);
  EXPECT_FLOAT_EQ(StageManager::Instance()->BiggerAmount(), 0);
}

TEST(StageCoordinator, DressesEveryBlobAsTheChosenCharacter) {
  StageSession s({{"LvA", LevelScene("LvA", 0, 30, kCourse)}});
  ASSERT_TRUE(s.Game().BootToMenu());
  using V = std::vector<std::string>;
  // The fourth blob is neither friend nor enemy and keeps the model it was built with through
  // every change below.
  EXPECT_EQ(Models(), (V{"Mallow_Friend", "Mallow_Enemy", "Mallow_Friend", "Model", "Mallow_Friend"}))
      << "nothing stored: the starter";

  StageManager::Instance()->ChangeCharacters("Sky");
  // A frame runs before the names and child counts are read, so the replaced models have been
  // removed by then.
  s.Game().Step();
  EXPECT_EQ(Models(), (V{"Sky_Friend", "Sky_Enemy", "Sky_Friend", "Model", "Sky_Friend"}));
  for (mb::Transform* child : StageManager::Instance()->blobs->GetTransform().Children())
    EXPECT_EQ(child->ChildCount(), 1u) << "the old model is gone";

  StageManager::Instance()->ChangeCharacters("nobody");
  s.Game().Step();
  EXPECT_EQ(Models()[1], "Mallow_Enemy") << "an unknown id dresses as the first character";

  // The choice has to be stored before the reload, because the stage reads it while loading. The
  // earlier ChangeCharacters calls must not show: the last one left the blobs dressed as Mallow,
  // and the reload has to give Cocoa.
  mallowby::SaveData::SetString("CurrentCharacter", "Cocoa");
  mallowby::LevelManager::Instance()->LoadCurrentLevel();
  s.Game().StepFrames(3);
  EXPECT_EQ(Models(), (V{"Cocoa_Friend", "Cocoa_Enemy", "Cocoa_Friend", "Model", "Cocoa_Friend"}))
      << "a reloaded stage dresses from the stored choice";
}

}  // namespace
