// The camera brain: a cut to the first live camera, eased blends on every later change, tracking of
// moving targets and offsets, time scale, and the screen projection of the placed camera.
#include <gtest/gtest.h>

#include <functional>

#include "engine/camera/CameraRig.h"
#include "tests/engine/camera/CameraTestKit.h"

namespace {

using mbtest::kFrame;
using mbtest::kFramesPerSecond;
using mbtest::Near;

// Runs a function in Update or LateUpdate, standing in for game code and tweens that move things.
class Mover : public mb::Component {
 public:
  std::function<void()> onUpdate, onLateUpdate;
  void Update() override {
    if (onUpdate) onUpdate();
  }
  void LateUpdate() override {
    if (onLateUpdate) onLateUpdate();
  }
};

class Brain : public mbtest::CameraWorldTest {
 protected:
  // Home: at the origin looking along +z, 60 degrees. Play: off to the side looking along +x, 40.
  void MakeHomeAndPlay() {
    home = MakeVirtual("Home", 200, {0, 0, 0}, mb::Quat::Identity(), 60);
    play = MakeVirtual("Play", 100, {8, 4, 0}, mb::Quat::Euler(0, 90, 0), 40);
  }
  mb::VirtualCamera* home = nullptr;
  mb::VirtualCamera* play = nullptr;
};

TEST_F(Brain, TheFirstLiveCameraIsACut) {
  MakeHomeAndPlay();
  Frames(1);
  EXPECT_EQ(brain->ActiveVirtualCamera(), home);
  EXPECT_FALSE(brain->IsBlending());
  EXPECT_TRUE(Near(CameraPosition(), {0, 0, 0}));
  EXPECT_FLOAT_EQ(camera->fieldOfView, 60);

  // Also when the first camera arrives late, after frames with none.
  mb::World later;
  mb::GameObject* cam = later.CreateGameObject("Main Camera");
  cam->SetTag("MainCamera");
  cam->AddComponent<mb::Camera>();
  auto* lateBrain = cam->AddComponent<mb::CameraBrain>();
  later.Step(kFrame);
  EXPECT_EQ(lateBrain->ActiveVirtualCamera(), nullptr);
  mb::GameObject* v = later.CreateGameObject("VCam");
  v->GetTransform().SetPosition({3, 2, 1});
  v->AddComponent<mb::VirtualCamera>();
  later.Step(kFrame);
  EXPECT_FALSE(lateBrain->IsBlending());
  EXPECT_TRUE(Near(cam->GetTransform().Position(), {3, 2, 1}));
}

TEST_F(Brain, AChangeBlendsOverTwoSecondsWithSmoothstep) {
  MakeHomeAndPlay();
  Frames(1);
  home->priority = 100;
  play->priority = 200;
  const mb::Quat from = mb::Quat::Identity(), to = mb::Quat::Euler(0, 90, 0);
  // Seconds after the change -> eased fraction (3t^2 - 2t^3 of t = seconds / 2).
  struct Step {
    float seconds, eased;
  } steps[] = {{0, 0}, {0.5f, 0.15625f}, {1, 0.5f}, {1.5f, 0.84375f}, {2, 1}};
  int framesDone = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.seconds);
    int frames = static_cast<int>(s.seconds * kFramesPerSecond) + 1;  // +1: the frame that sees the change
    Frames(frames - framesDone);
    framesDone = frames;
    EXPECT_EQ(brain->ActiveVirtualCamera(), play);
    EXPECT_TRUE(Near(CameraPosition(), mb::Lerp(mb::Vec3{0, 0, 0}, mb::Vec3{8, 4, 0}, s.eased)));
    EXPECT_TRUE(Near(CameraRotation(), mb::Slerp(from, to, s.eased)));
    EXPECT_NEAR(camera->fieldOfView, mb::Lerp(60.0f, 40.0f, s.eased), 1e-3f);
    EXPECT_EQ(brain->IsBlending(), s.seconds < 2);
  }
  EXPECT_FLOAT_EQ(mb::CameraBrain::Ease(0.5f), 0.5f);
}

TEST_F(Brain, BlendLengthComesFromTheCameraOrTheBrainDefault) {
  MakeHomeAndPlay();
  Frames(1);
  struct Case {
    float blendTime, defaultBlend;
    int framesToFinish;  // after the frame of the change; 0 = a cut
  } cases[] = {{-1, 2, 2 * kFramesPerSecond}, {-1, 1, kFramesPerSecond}, {0.5f, 2, kFramesPerSecond / 2}, {0, 2, 0}, {-1, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "blendTime " << c.blendTime << " defaultBlend " << c.defaultBlend);
    brain->defaultBlend = c.defaultBlend;
    mb::VirtualCamera* next = brain->ActiveVirtualCamera() == home ? play : home;
    next->blendTime = c.blendTime;
    next->priority = 300;
    (next == home ? play : home)->priority = 100;
    Frames(1);
    EXPECT_EQ(brain->IsBlending(), c.framesToFinish > 0);
    if (c.framesToFinish > 0) {
      Frames(c.framesToFinish - 1);
      EXPECT_TRUE(brain->IsBlending());
      Frames(1);
    }
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_TRUE(Near(CameraPosition(), next->Pose().position));
  }
}

TEST_F(Brain, AnInterruptedBlendStartsFromTheBlendedPose) {
  MakeHomeAndPlay();
  mb::VirtualCamera* third = MakeVirtual("Third", 50, {0, 10, -10}, mb::Quat::Euler(45, 0, 0), 70);
  Frames(1);
  play->priority = 300;
  Frames(1 + kFramesPerSecond);  // half way to play
  const mb::Vec3 halfWay{4, 2, 0};
  ASSERT_TRUE(Near(CameraPosition(), halfWay));
  const mb::Quat halfRotation = CameraRotation();
  const float halfFov = camera->fieldOfView;

  third->priority = 400;
  Frames(1);  // the change: no jump, the shown pose stays
  EXPECT_EQ(brain->ActiveVirtualCamera(), third);
  EXPECT_TRUE(Near(CameraPosition(), halfWay));
  EXPECT_FLOAT_EQ(camera->fieldOfView, halfFov);
  Frames(kFramesPerSecond);  // a full blend length again, half way from the blended pose
  EXPECT_TRUE(Near(CameraPosition(), mb::Lerp(halfWay, mb::Vec3{0, 10, -10}, 0.5f)));
  EXPECT_TRUE(Near(CameraRotation(), mb::Slerp(halfRotation, mb::Quat::Euler(45, 0, 0), 0.5f)));
  EXPECT_NEAR(camera->fieldOfView, mb::Lerp(halfFov, 70.0f, 0.5f), 1e-3f);
  Frames(kFramesPerSecond);
  EXPECT_FALSE(brain->IsBlending());
  EXPECT_TRUE(Near(CameraPosition(), {0, 10, -10}));
}

TEST_F(Brain, DisablingTheLiveCameraBlendsBackToTheNextOne) {
  MakeHomeAndPlay();
  Frames(1);
  home->SetEnabled(false);
  Frames(1 + kFramesPerSecond);
  EXPECT_EQ(brain->ActiveVirtualCamera(), play);
  EXPECT_TRUE(Near(CameraPosition(), {4, 2, 0}));
  home->SetEnabled(true);  // back, interrupting the blend
  Frames(1 + 2 * kFramesPerSecond);
  EXPECT_EQ(brain->ActiveVirtualCamera(), home);
  EXPECT_TRUE(Near(CameraPosition(), {0, 0, 0}));

  // With every camera gone the view stays; the next live camera blends from there.
  world.Destroy(&play->GetGameObject());
  Frames(1);
  home->SetEnabled(false);
  Frames(3);
  EXPECT_EQ(brain->ActiveVirtualCamera(), nullptr);
  EXPECT_TRUE(Near(CameraPosition(), {0, 0, 0}));
  home->GetTransform().SetPosition({0, 0, 10});
  home->SetEnabled(true);
  Frames(1 + kFramesPerSecond);
  EXPECT_TRUE(brain->IsBlending());
  EXPECT_TRUE(Near(CameraPosition(), {0, 0, 5}));
}

TEST_F(Brain, OffsetsAndLensChangedEveryFrameMoveTheViewWithoutSnapping) {
  mb::GameObject* blob = world.CreateGameObject("Blob");
  mb::VirtualCamera* v = MakeVirtual("Play", 10, {});
  v->followTarget = blob;
  v->lookAtTarget = blob;
  v->followOffset = {0, 4, -8};
  // A plain per-frame change standing in for an offset tween and a zoom, while the blob walks on.
  auto* mover = world.CreateGameObject("Mover")->AddComponent<Mover>();
  mover->onUpdate = [&] {
    blob->GetTransform().SetPosition(blob->GetTransform().Position() + mb::Vec3{6 * kFrame, 0, 0});
    v->followOffset += mb::Vec3{0, 2 * kFrame, -4 * kFrame};
    v->fieldOfView -= 2 * kFrame;
  };
  Frames(1);
  mb::Vec3 last = CameraPosition();
  float lastFov = camera->fieldOfView;
  for (int i = 0; i < kFramesPerSecond; ++i) {
    Frames(1);
    EXPECT_TRUE(Near(CameraPosition(), blob->GetTransform().Position() + v->followOffset));
    EXPECT_TRUE(Near(CameraPosition() - last, mb::Vec3{6, 2, -4} * kFrame));  // the same step every frame
    EXPECT_NEAR(lastFov - camera->fieldOfView, 2 * kFrame, 1e-4f);
    EXPECT_TRUE(Near(CameraRotation(), v->Pose().rotation));
    last = CameraPosition();
    lastFov = camera->fieldOfView;
  }
}

TEST_F(Brain, ABlendTracksAMovingTargetAndEndsOnIt) {
  MakeHomeAndPlay();
  mb::GameObject* blob = world.CreateGameObject("Blob");
  play->followTarget = blob;
  play->followOffset = {0, 4, -8};
  auto* mover = world.CreateGameObject("Mover")->AddComponent<Mover>();
  mover->onUpdate = [&] { blob->GetTransform().SetPosition(blob->GetTransform().Position() + mb::Vec3{5 * kFrame, 0, 0}); };
  Frames(1);
  play->priority = 300;
  mb::Vec3 last = CameraPosition();
  float largestStep = 0;
  for (int i = 0; i < 2 * kFramesPerSecond + 1; ++i) {
    Frames(1);
    largestStep = std::max(largestStep, (CameraPosition() - last).Length());
    last = CameraPosition();
  }
  EXPECT_FALSE(brain->IsBlending());
  EXPECT_TRUE(Near(CameraPosition(), blob->GetTransform().Position() + mb::Vec3{0, 4, -8}));
  EXPECT_LT(largestStep, 0.25f);  // no frame jumps: the largest step is a smooth blend's, not a cut's
}

TEST_F(Brain, MovesMadeByLaterLateUpdatesStillReachTheCameraThatFrame) {
  mb::GameObject* blob = world.CreateGameObject("Blob");
  mb::VirtualCamera* v = MakeVirtual("Play", 10, {});
  v->followTarget = blob;
  v->followOffset = {0, 0, -5};
  // Created after the brain, so its LateUpdate runs after the brain's (a ground snap, for example).
  auto* snap = world.CreateGameObject("Snap")->AddComponent<Mover>();
  float y = 0;
  snap->onLateUpdate = [&] { blob->GetTransform().SetPosition({0, y += 1, 0}); };
  Frames(3);
  EXPECT_TRUE(Near(CameraPosition(), {0, 3, -5}));
}

TEST_F(Brain, BlendsRunOnScaledTimeUnlessAskedOtherwise) {
  MakeHomeAndPlay();
  Frames(1);
  world.GetTime().timeScale = 0.01f;  // the tutorial's near standstill
  play->priority = 300;
  Frames(1 + kFramesPerSecond);
  EXPECT_TRUE(Near(CameraPosition(), mb::Lerp(mb::Vec3{}, mb::Vec3{8, 4, 0}, mb::CameraBrain::Ease(0.005f))));
  world.GetTime().timeScale = 1;
  Frames(kFramesPerSecond);
  EXPECT_TRUE(brain->IsBlending());

  brain->useUnscaledTime = true;
  world.GetTime().timeScale = 0;
  home->priority = 400;
  Frames(1 + kFramesPerSecond);
  EXPECT_NEAR(brain->BlendProgress(), 0.5f, 1e-5f);
}

TEST_F(Brain, APointStraightAheadLandsInTheScreenCentre) {
  mb::GameObject* blob = world.CreateGameObject("Blob");
  blob->GetTransform().SetPosition({12, 1, 0});
  mb::VirtualCamera* v = MakeVirtual("Play", 10, {});
  v->followTarget = blob;
  v->lookAtTarget = blob;
  v->followOffset = {-3, 4, -8};
  Frames(1);
  const mb::Vec2 screen{1080, 1920};
  mb::Vec3 p = camera->WorldToScreenPoint(blob->GetTransform().Position(), screen);
  EXPECT_NEAR(p.x, 540, 1e-2f);
  EXPECT_NEAR(p.y, 960, 1e-2f);
  EXPECT_NEAR(p.z, mb::Vec3(-3, 4, -8).Length(), 1e-4f);
  // A point above the target shows above the centre; one behind the camera reads negative depth.
  EXPECT_GT(camera->WorldToScreenPoint(blob->GetTransform().Position() + mb::Vec3{0, 1, 0}, screen).y, 960);
  EXPECT_LT(camera->WorldToScreenPoint(CameraPosition() - mainObject->GetTransform().Forward(), screen).z, 0);
}

TEST_F(Brain, ABrainWithoutACameraPlacesItsTransformAndSaysSoOnce) {
  mb::GameObject* bare = world.CreateGameObject("Bare");
  bare->AddComponent<mb::CameraBrain>();
  MakeVirtual("VCam", 10, {1, 2, 3});
  Frames(3);
  EXPECT_TRUE(Near(bare->GetTransform().Position(), {1, 2, 3}));
  EXPECT_EQ(log.CountContaining("[CameraBrain]"), 1u);
}

}  // namespace
