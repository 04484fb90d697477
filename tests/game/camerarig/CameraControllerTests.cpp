// The camera rig on a small world built in code: a player, the stage and play managers, the main
// camera with its brain and controller, and the home and play virtual cameras.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/RenderSettings.h"
#include "engine/tween/TweenManager.h"
#include "game/base/GameState.h"
#include "game/core/GameManager.h"
#include "game/core/PlayManager.h"
#include "game/core/StageManager.h"
#include "game/gameplay/CameraController.h"
#include "game/persistence/RemoteSettings.h"
#include "game/persistence/SaveData.h"
#include "tests/support/GameWorld.h"

namespace {

using mallowby::CameraController;
using mallowby::GameState;
using mallowby::PlayManager;
using mallowby::SaveData;

// Rates of 4 as in the scene defaults; offsets chosen so that every axis of every formula shows.
constexpr mb::Vec3 kQuarter{-3, 4, -10};
constexpr mb::Vec3 kSide{0, 3, -12};
constexpr mb::Vec3 kHome{2, 6, -8};
constexpr float kPlayFov = 50;

// Compares each axis on its own, so a failure shows which part of a formula is off.
void ExpectNear(mb::Vec3 actual, mb::Vec3 expected, const std::string& what = {}) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// Each test calls Build itself, after it has put in place whatever the rig reads at start-up, such
// as a remote document or a game manager. Until then the pointers below are null. Tests move time
// on with Frames and RunFor, since the tweens advance only when the game is stepped.
class CameraRigTest : public ::testing::Test {
 protected:
  // storedView < 0 leaves "QuarterOn" absent.
  void Build(int storedView, bool withCameras = true) {
    // This has to come before the rig wakes, because its start-up reads the stored view, or stores
    // the remote one when there is none.
    if (storedView >= 0) SaveData::SetInt("QuarterOn", storedView);
    root = world.CreateGameObject("Level");
    look = world.CreateGameObject("Look", &root->GetTransform())->AddComponent<mb::RenderSettings>();
    pm = world.CreateGameObject("PlayManager", &root->GetTransform())->AddComponent<PlayManager>();
    player = world.CreateGameObject("Player", &root->GetTransform());
    player->GetTransform().SetPosition({5, 0, 0});
    mb::GameObject* stageObject = world.CreateGameObject("Stage", &root->GetTransform());
    // Stage and rig stay inactive while their components and references are filled in, so that
    // neither wakes half built. The virtual cameras get no targets here: the player is handed over
    // only through the stage manager, which is therefore activated before the rig.
    stageObject->SetActive(false);
    stageObject->AddComponent<mallowby::StageManager>()->player = player;

    mb::GameObject* rig = world.CreateGameObject("Main Camera", &root->GetTransform());
    rig->SetActive(false);
    rig->SetTag("MainCamera");
    rig->AddComponent<mb::Camera>();
    brain = rig->AddComponent<mb::CameraBrain>();
    controller = rig->AddComponent<CameraController>();
    if (withCameras) {
      home = world.CreateGameObject("VCamPlayer", &root->GetTransform())->AddComponent<mb::VirtualCamera>();
      home->followOffset = kHome;
      play = world.CreateGameObject("VCamPlaying", &root->GetTransform())->AddComponent<mb::VirtualCamera>();
      play->fieldOfView = kPlayFov;
      controller->vCamPlayer = home;
      controller->vCamPlaying = play;
    }
    controller->quarterCameraPos = kQuarter;
    controller->sideCameraPos = kSide;
    stageObject->SetActive(true);
    rig->SetActive(true);
    // One frame lets the rig's start-up run, so a test can check its results straight after Build.
    Frames(1);
  }

  void Frames(int count) { game.StepFrames(count); }
  void RunFor(float seconds) { game.StepSeconds(seconds); }
  // Fog distances are measured from the camera, so an offset further back pushes both ends out: z
  // = -12 gives a start of 112 and an end of 312. The controller's own values and those in the
  // scene's render settings must agree.
  void ExpectFogFrom(float z, const std::string& what = {}) {
    EXPECT_FLOAT_EQ(controller->FogStart(), 100 - z) << what;
    EXPECT_FLOAT_EQ(controller->FogEnd(), 300 - z) << what;
    EXPECT_FLOAT_EQ(look->fogStart, 100 - z) << what;
    EXPECT_FLOAT_EQ(look->fogEnd, 300 - z) << what;
  }

  // This member must stay first: the references below are initialised from it, and members are
  // built in the order they are declared.
  mbtest::GameWorld game;
  mb::MemorySink& log = game.Log();
  mb::World& world = game.World();
  mb::TweenManager& tweens = game.Engine().Tweens();
  mb::GameObject* root = nullptr;
  mb::GameObject* player = nullptr;
  mb::RenderSettings* look = nullptr;
  PlayManager* pm = nullptr;
  mb::CameraBrain* brain = nullptr;
  CameraController* controller = nullptr;
  mb::VirtualCamera* home = nullptr;
  mb::VirtualCamera* play = nullptr;
};

// The expected offsets follow from the rate of 4. Size 3 gives (3 - 1) * 4 = 8 back and half of
// that, 4, up; size 0.5 gives -2, so the camera comes 2 forward and 1 down. The three-quarter view
// shifts along x as well as z. The goal framing on the side base is the exception: it rises by a
// fixed 2 whatever the size.
TEST_F(CameraRigTest, PlayGoalAndStopFramingsFollowTheSizeAndTheStoredView) {
  enum class Op { Play, Goal, Stop };
  struct Case {
    const char* name;
    int view;
    float size;
    Op op;
    mb::Vec3 expected;
  };
  const mb::Vec3 q2 = kQuarter * 2;
  const Case cases[] = {
      {"size 3, three-quarter view", 1, 3, Op::Play, kQuarter + mb::Vec3{-8, 4, -8}},
      {"size 3, side view", 0, 3, Op::Play, kSide + mb::Vec3{0, 4, -8}},
      {"size 1, three-quarter view sits at its base", 1, 1, Op::Play, kQuarter},
      {"size 1, side view sits at its base", 0, 1, Op::Play, kSide},
      {"below size 1 the side view comes forward and down", 0, 0.5f, Op::Play, kSide + mb::Vec3{0, -1, 2}},
      {"below size 1 the quarter view comes forward and down", 1, 0.5f, Op::Play, kQuarter + mb::Vec3{2, -1, 2}},
      {"a stored view other than 0 or 1 plays as the side view", 2, 3, Op::Play, kSide + mb::Vec3{0, 4, -8}},
      {"goal from the three-quarter view swings to the side", 1, 3, Op::Goal, kSide + mb::Vec3{0, 2, -8}},
      {"goal at size 1 from three-quarter still rises by half the rate", 1, 1, Op::Goal, kSide + mb::Vec3{0, 2, 0}},
      {"goal from the side view is the doubled three-quarter", 0, 3, Op::Goal, q2 + mb::Vec3{-8, 4, -8}},
      {"goal with stored view 2 counts as side", 2, 3, Op::Goal, q2 + mb::Vec3{-8, 4, -8}},
      {"stop in the side view is the doubled three-quarter", 0, 3, Op::Stop, q2 + mb::Vec3{-8, 4, -8}},
      {"stop in the three-quarter view too", 1, 2, Op::Stop, q2 + mb::Vec3{-4, 2, -4}},
  };
  Build(0);
  pm->UpdateState(GameState::Playing);
  for (const Case& c : cases) {
    SaveData::SetInt("QuarterOn", c.view);
    // Storing the view has no effect by itself. The switch to the play camera takes it up, and
    // without it a case would run with the view of the one before.
    controller->ChangeActiveCamera(1);
    switch (c.op) {
      case Op::Play: controller->SetOffsetWithAnimation(c.size, 123); break;
      case Op::Goal: controller->TurnToSide(c.size); break;
      case Op::Stop: controller->StopArea(c.size); break;
    }
    // The fog is checked before any time passes, because it jumps to the end of the move at once
    // while the offset takes half a second. In the first case z ends at -10 - 8 = -18, so the fog
    // already runs from 118 to 318.
    ExpectFogFrom(c.expected.z, c.name);
    RunFor(0.5f);
    ExpectNear(play->followOffset, c.expected, c.name);
  }
}

TEST_F(CameraRigTest, AnOffsetMoveEasesOutOverHalfASecondAndANewMoveReplacesIt) {
  Build(0);
  pm->UpdateState(GameState::Playing);
  controller->SetOffsetWithAnimation(3, 0);
  const mb::Vec3 target = kSide + mb::Vec3{0, 4, -8};
  RunFor(0.25f);
  // The move runs from (0, 3, -12) to (0, 7, -20), so half time finds it at (0, 6, -18).
  ExpectNear(play->followOffset, kSide + (target - kSide) * 0.75f, "quadratic ease-out is 3/4 of the way at half time");
  EXPECT_EQ(tweens.ActiveCount(), 1u);
  // A stop sign half way: the move starts from where the camera is and the first move is gone.
  const mb::Vec3 from = play->followOffset;
  // Size 1 adds nothing to the base, so the new target is the plain doubled three-quarter offset
  // (-6, 8, -20). From (0, 6, -18) the next quarter second leads to (-4.5, 7.5, -19.5).
  controller->StopArea(1);
  EXPECT_EQ(tweens.ActiveCount(), 1u);
  RunFor(0.25f);
  ExpectNear(play->followOffset, from + (kQuarter * 2 - from) * 0.75f);
  RunFor(0.25f);
  ExpectNear(play->followOffset, kQuarter * 2);
}

TEST_F(CameraRigTest, StartUpStoresTheRemoteViewAndTakesItsBasesFromTheScene) {
  std::string error;
  // The document must be installed before Build, since the rig asks for the remote view during its
  // start-up.
  ASSERT_TRUE(mallowby::RemoteSettings::Client().SetDocumentForTesting(R"({"quarter_view_on":1})", error)) << error;
  Build(-1);
  EXPECT_EQ(SaveData::GetInt("QuarterOn", -1), 1) << "the remote default is stored on first start";
  ExpectNear(controller->FirstOffset(), kQuarter);
  ExpectNear(play->followOffset, kQuarter);
  ExpectNear(controller->FirstStartOffset(), kHome);
  // The direction has length 1. The home camera's distances are later given as multiples of it.
  ExpectNear(controller->ForwardStart(), kHome / kHome.Length());
  EXPECT_FLOAT_EQ(controller->FirstFieldOfView(), kPlayFov);
  ExpectFogFrom(kQuarter.z);
  EXPECT_EQ(home->followTarget.Get(), player);
  EXPECT_EQ(home->lookAtTarget.Get(), player);
  EXPECT_EQ(play->followTarget.Get(), player);
  EXPECT_EQ(play->lookAtTarget.Get(), player);
  EXPECT_EQ(home->priority, 200);
  EXPECT_EQ(play->priority, 100);
  EXPECT_EQ(brain->ActiveVirtualCamera(), home);
}

TEST_F(CameraRigTest, AStoredViewWinsOverTheRemoteOne) {
  std::string error;
  ASSERT_TRUE(mallowby::RemoteSettings::Client().SetDocumentForTesting(R"({"quarter_view_on":1})", error)) << error;
  // A stored 0 counts as a stored view. It is the presence of the key that decides, not whether
  // its value is other than zero.
  Build(0);
  EXPECT_EQ(SaveData::GetInt("QuarterOn", -1), 0);
  ExpectNear(play->followOffset, kSide);
}

TEST_F(CameraRigTest, PlayStatesSwitchCamerasAndTheGoalFramingSticks) {
  Build(1);
  pm->UpdateState(GameState::Playing);
  EXPECT_EQ(play->priority, 200);
  EXPECT_EQ(home->priority, 100);
  Frames(1);
  EXPECT_EQ(brain->ActiveVirtualCamera(), play);

  controller->SetOffsetWithAnimation(2, 0);
  RunFor(0.5f);
  // The last offset move used size 2, while the goal framing below lies (3 - 1) * 4 = 8 back. So
  // the goal takes its size from the play manager and not from the move before it.
  pm->CurrentSize = 3.0f;
  pm->UpdateState(GameState::Goal);
  EXPECT_TRUE(controller->IsGoaled());
  RunFor(0.5f);
  ExpectNear(play->followOffset, kSide + mb::Vec3{0, 2, -8});

  // A landing or size change after the goal keeps the goal framing.
  controller->SetOffsetWithAnimation(2, 0);
  RunFor(0.5f);
  // The stored view is still three-quarter here, yet the base is the side one. Size 2 puts the
  // camera 4 back from it.
  ExpectNear(play->followOffset, kSide + mb::Vec3{0, 2, -4});
  EXPECT_TRUE(controller->IsGoaled());

  // Back home: the play camera is reset to its base at once and the home camera is live.
  pm->UpdateState(GameState::Menu);
  // No frame runs between the state change and this check, so a reset that was animated would fail
  // it.
  ExpectNear(play->followOffset, kQuarter);
  EXPECT_EQ(home->priority, 200);
  EXPECT_EQ(play->priority, 100);
  controller->ChangeActiveCamera(7);
  EXPECT_EQ(home->priority, 200) << "other numbers keep the priorities";
}

TEST_F(CameraRigTest, AChangeOfStoredViewShowsAtTheNextSwitch) {
  Build(0);
  ExpectNear(play->followOffset, kSide);
  SaveData::SetInt("QuarterOn", 1);
  // Still the old offset: saving the setting must not move a camera that is in use.
  ExpectNear(play->followOffset, kSide);
  pm->UpdateState(GameState::Playing);
  ExpectNear(play->followOffset, kQuarter);
  ExpectNear(controller->FirstOffset(), kQuarter);
}

// Distances run outward along the direction of the home offset. At size 2 the first placement is
// 40 out and the idle position 14, which is 7 for each unit of size.
TEST_F(CameraRigTest, TheHomeCameraGlidesInAndAPlayMoveCutsTheGlideShort) {
  Build(0);
  const mb::Vec3 dir = kHome / kHome.Length();
  controller->FirstPlace(2);
  ExpectNear(home->followOffset, kHome + dir * 40, "far out at once");
  ExpectFogFrom((kHome + dir * 40).z);
  controller->Idle(2);
  // As with the play moves, the fog takes the glide's end value at once, before the camera has
  // moved.
  ExpectFogFrom((kHome + dir * 14).z);
  RunFor(0.5f);
  ExpectNear(home->followOffset, kHome + dir * 14);

  controller->Idle(3);
  RunFor(0.25f);
  const mb::Vec3 halfWay = home->followOffset;
  controller->SetOffsetWithAnimation(2, 0);
  RunFor(0.5f);
  // Left alone, the glide to size 3 would have gone on to 21 out during this half second.
  ExpectNear(home->followOffset, halfWay, "the glide was killed by the play move");
  ExpectNear(play->followOffset, kSide + mb::Vec3{0, 2, -4});
}

// The offset is tiny but not zero, so plain division by its length would give the unit vector (0,
// 1, 0) and the camera would be thrown far upwards. The direction must come out as zero instead,
// which makes every distance along it zero too.
TEST_F(CameraRigTest, AHomeOffsetOfNoLengthIgnoresTheSize) {
  Build(0);
  home->followOffset = {0, 0.000005f, 0};
  // A fresh rig reads the home offset at start-up.
  mb::GameObject* second = world.CreateGameObject("Second", &root->GetTransform());
  second->SetActive(false);
  auto* other = second->AddComponent<CameraController>();
  other->vCamPlayer = home;
  other->vCamPlaying = play;
  second->SetActive(true);
  other->FirstPlace(5);  // before its Start: runs the start-up first
  ExpectNear(other->ForwardStart(), {0, 0, 0});
  ExpectNear(home->followOffset, {0, 0.000005f, 0});
  other->Idle(9);
  RunFor(0.5f);
  ExpectNear(home->followOffset, {0, 0.000005f, 0});
}

TEST_F(CameraRigTest, TheLensZoomsInSlowlyOutQuicklyAndAJumpCutsTheZoomIn) {
  Build(0);
  controller->ZoomIn();
  RunFor(1);
  // Cubic ease-out at half time: 1 - 0.5^3 = 0.875 of the way.
  EXPECT_NEAR(play->fieldOfView, kPlayFov - 2 * 0.875f, 1e-3f);
  const float reached = play->fieldOfView;
  controller->ZoomOut();
  RunFor(0.25f);
  // Zooming out takes half a second and starts from the angle reached: 48.25 + 3.75 * 0.875 is
  // about 51.53.
  EXPECT_NEAR(play->fieldOfView, reached + (kPlayFov + 2 - reached) * 0.875f, 1e-3f);
  RunFor(0.25f);
  EXPECT_FLOAT_EQ(play->fieldOfView, kPlayFov + 2);
  // This runs past the time at which the first zoom would have ended. Had it survived, it would
  // have pulled the lens back to 48.
  RunFor(2);
  EXPECT_FLOAT_EQ(play->fieldOfView, kPlayFov + 2) << "the lens rests 2 wider after a jump";
  EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(CameraRigTest, CaptureModeStartsOnThePlayCamera) {
  mb::GameObject* managers = world.CreateGameObject("GameManager");
  // The object is inactive until the flag is set, and all of this happens before Build, because
  // the rig chooses its first camera during start-up.
  managers->SetActive(false);
  managers->AddComponent<mallowby::GameManager>()->isAd = true;
  managers->SetActive(true);
  Build(0);
  EXPECT_EQ(play->priority, 200);
  EXPECT_EQ(home->priority, 100);
  world.DestroyImmediate(managers);
}

// Two state changes and six direct calls all meet the missing cameras, and the whole run may log
// the message only once.
TEST_F(CameraRigTest, MissingVirtualCamerasAreReportedOnceAndNothingMoves) {
  Build(0, false);
  pm->UpdateState(GameState::Playing);
  controller->SetOffsetWithAnimation(3, 0);
  controller->StopArea(3);
  controller->FirstPlace(2);
  controller->Idle(2);
  controller->ZoomIn();
  controller->ZoomOut();
  pm->UpdateState(GameState::Goal);
  RunFor(0.5f);
  EXPECT_EQ(log.CountContaining("lacks its play or home virtual camera"), 1u);
}

}  // namespace
