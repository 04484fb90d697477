// Blobs: signed size labels, drift and pulse timings, the model swap and the crash.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/ParticleSystem.h"
#include "engine/ui/Label.h"
#include "game/gameplay/BlobController.h"
#include "tests/game/course/CourseWorld.h"

namespace {

using mallowby::BlobController;
using mbtest::CourseWorld;

// Ties go to the even neighbour: 2.5 gives 2 but 3.5 gives 4, and 1.5 gives 2. The sign comes from
// the friend flag and not from the number, so a friend of 0.5 reads +0.
TEST(BlobLabel, ShowsTheSignAndTheSizeRoundedHalfToEven) {
  struct Case {
    bool isFriend;
    float scale;
    const char* text;
  };
  const Case cases[] = {
      {true, 2.5f, "+2"}, {false, 2.5f, "-2"}, {true, 3.5f, "+4"},    {false, 1.5f, "-2"},
      {true, 0.5f, "+0"}, {true, 1.4f, "+1"},  {false, 12.6f, "-13"},
  };
  for (const Case& c : cases) {
    char text[16];
    BlobController::FormatSize(c.isFriend, c.scale, text);
    EXPECT_STREQ(text, c.text) << c.scale;
  }
}

using BlobWorld = CourseWorld;

TEST_F(BlobWorld, AStartedBlobLabelsItselfFromItsTagAndScale) {
  BlobController* friendBlob = Blob(true, 3.5f, {0, 0, 0});
  BlobController* enemy = Blob(false, 2.5f, {10, 0, 0});
  Step();
  EXPECT_EQ(friendBlob->num->text, "+4");
  EXPECT_EQ(enemy->num->text, "-2");
}

// With speed 0 a leg lasts the length of the range divided by 8, here 8 / 8 = 1 s. A speed above 0
// is itself the leg's duration in seconds, so 2 makes this drift slower, not faster.
TEST_F(BlobWorld, DriftLegTimeIsAnEighthOfTheRangeOrTheSpeed) {
  BlobController* derived = Blob(false, 1, {0, 0, 0});
  derived->moveRange = {8, 0, 0};
  BlobController* timed = Blob(false, 1, {0, 0, 10});
  timed->moveRange = {8, 0, 0};
  timed->speed = 2;
  Step();  // both start; their drift advances from the next frame
  StepSeconds(1.0f);
  EXPECT_NEAR(derived->GetTransform().Position().x, 8, 1e-3) << "1 s per leg at speed 0";
  EXPECT_NEAR(timed->GetTransform().Position().x, 4, 0.05) << "half way (eased) at 1 s of 2";
  StepSeconds(1.0f);
  EXPECT_NEAR(derived->GetTransform().Position().x, 0, 1e-3) << "back and forth";
  EXPECT_NEAR(timed->GetTransform().Position().x, 8, 1e-3);
}

// A range of 4 takes 4 / 8 = 0.5 s, so the blob rests for the first second and reaches the far end
// at 1.5 s.
TEST_F(BlobWorld, DriftWaitsForTheDelay) {
  BlobController* blob = Blob(true, 1, {0, 0, 0});
  blob->moveRange = {0, 0, 4};
  blob->delay = 1;
  Step();
  StepSeconds(1.0f);
  EXPECT_NEAR(blob->GetTransform().Position().z, 0, 1e-3);
  StepSeconds(0.5f);
  EXPECT_NEAR(blob->GetTransform().Position().z, 4, 1e-3);
}

// The threshold itself counts as no movement: the root of 0.06² + 0.08² is 0.1, and only a longer
// range drifts. The position is compared exactly because an idle blob must not be touched at all.
TEST_F(BlobWorld, RangesOfATenthOrLessNeitherDriftNorPulse) {
  BlobController* blob = Blob(true, 1, {0, 0, 0});
  blob->moveRange = {0.06f, 0.08f, 0};  // length exactly 0.1
  blob->scaleRange = 0.1f;
  Step();
  StepSeconds(1.0f);
  EXPECT_EQ(blob->GetTransform().Position(), (mb::Vec3{0, 0, 0}));
  EXPECT_FLOAT_EQ(blob->GetTransform().LocalScale().x, 1);
}

// The pulse runs from the starting scale to scaleRange as an absolute value, from 1 to 4 and not
// to 5. Half way back the scale is (4 + 1) / 2 = 2.5.
TEST_F(BlobWorld, APulsingBlobsLabelFollowsItsScale) {
  BlobController* blob = Blob(true, 1, {0, 0, 0});
  blob->scaleRange = 4;  // 0.5 s per leg
  Step();
  EXPECT_EQ(blob->num->text, "+1");
  StepSeconds(0.5f);
  EXPECT_NEAR(blob->GetTransform().LocalScale().x, 4, 1e-3);
  EXPECT_NEAR(blob->GetTransform().LocalScale().y, 4, 1e-3) << "uniform";
  EXPECT_EQ(blob->num->text, "+4");
  StepSeconds(0.25f);
  EXPECT_EQ(blob->num->text, "+2") << "half way back, 2.5 rounds to even";
}

TEST_F(BlobWorld, ThePlayerCrashesFriendsAndEnemiesAtTheFirstTouch) {
  BlobController* friendBlob = Blob(true, 2, {0, 0, 0});
  BlobController* enemy = Blob(false, 2, {20, 0, 0});
  // These references read as empty once their object is destroyed, which is how the test sees a
  // crash; a raw pointer would be left dangling.
  mb::Ref<mb::GameObject> friendObject(&friendBlob->GetGameObject());
  mb::Ref<mb::GameObject> enemyObject(&enemy->GetGameObject());
  // Taken now, because the blob that holds it is gone by the time the burst is checked.
  mb::Ref<mb::ParticleSystem> burst = friendBlob->fxCrash;
  // Overlaps the enemy from the start, without the tag the blob looks for.
  mb::GameObject* other = Volume("NotPlayer", {20, 0, 0});
  Step();
  EXPECT_TRUE(enemyObject) << "only the player's volume crashes a blob";
  (void)other;

  // Starts clear of both blobs, so that each contact begins with a move made below.
  mb::GameObject* player = PlayerVolume({-20, 0, 0});
  Step();
  player->GetTransform().SetPosition({0, 0, 0});
  Step();
  EXPECT_FALSE(friendObject);
  ASSERT_TRUE(burst);
  EXPECT_TRUE(burst->IsPlaying());
  EXPECT_EQ(burst->GetTransform().Parent(), nullptr) << "the burst leaves the blob for the blob's parent";
  player->GetTransform().SetPosition({20, 0, 0});
  Step();
  EXPECT_FALSE(enemyObject);

  // With the step just taken, about 4.82 s have passed since the first crash. The next wait brings
  // it to about 5.22 s, so the two checks bracket the 5 s limit.
  StepSeconds(4.8f);
  EXPECT_TRUE(burst) << "the burst outlives its blob";
  StepSeconds(0.4f);
  EXPECT_FALSE(burst) << "for 5 s";
}

TEST_F(BlobWorld, ChangingTheCharacterReplacesTheModelAtItsPlaceAndScale) {
  BlobController* blob = Blob(false, 2, {5, 0, 0});
  mb::Ref<mb::GameObject> oldModel = blob->character;
  // Place, scale and rotation all differ from the defaults, so the checks can tell what the new
  // model inherits from what it resets.
  oldModel->GetTransform().SetLocalPosition({0, 1, 0});
  oldModel->GetTransform().SetLocalScale({0.5f, 0.5f, 0.5f});
  oldModel->GetTransform().SetLocalEulerAngles({0, 90, 0});
  // Two changes before a single frame: the later one decides, even though this blob is an enemy.
  blob->ChangeEnemy("B");
  blob->ChangeFriend("missing");  // an unknown id wears the first character
  Step();
  EXPECT_FALSE(oldModel);
  mb::GameObject* model = blob->character.Get();
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->Name(), "FriendModelA");
  EXPECT_EQ(model->GetTransform().Parent(), &blob->GetTransform());
  const mb::Vec3 p = model->GetTransform().Position();
  EXPECT_NEAR(p.x, 5, 1e-4);
  // The blob's scale of 2 doubles the old model's local height of 1.
  EXPECT_NEAR(p.y, 2, 1e-4) << "the old model's world position";
  EXPECT_NEAR(model->GetTransform().LocalScale().x, 0.5f, 1e-5) << "the old model's local scale";
  const mb::Quat r = model->GetTransform().Rotation();
  // A quaternion and its negative are the same rotation, so only the size of w counts.
  EXPECT_NEAR(std::fabs(r.w), 1, 1e-4) << "no rotation";
}

}  // namespace
