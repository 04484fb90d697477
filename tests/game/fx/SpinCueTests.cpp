// What makes a spin read as one on the player prefab as the levels carry it: the swirl traces the rim
// exactly while a spin runs, the glossy meshes carry the glint that turns with them, and the face
// keeps its proportions on the flattened body; every way a spin ends takes the cues away.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/FaceSprite.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/gameplay/FXController.h"
#include "game/gameplay/PlayerController.h"
#include "game/gameplay/ToonAnimator.h"
#include "tests/game/player/PlayerWorld.h"

namespace {

using mallowby::FXController;
using mallowby::PlayerController;
using mallowby::ToonAnimator;

class SpinCues : public mbtest::PlayerWorld {
 protected:
  void SetUp() override {
    Ground(-20, 400, 0);
    mb::GameObject* g = World().Instantiate(World().LoadPrefab("Player"), {0, 0, 0}, {});
    ASSERT_NE(g, nullptr);
    blob = g;
    player = g->GetComponent<PlayerController>();
    toon = g->GetComponent<ToonAnimator>();
    fx = g->GetComponent<FXController>();
    ASSERT_TRUE(player && toon && fx);
    Step(2);
    face = toon->faceRenderer.Get();
    ASSERT_NE(face, nullptr);
    restingFace = FaceExtents();
    faceScale = face->GetTransform().LocalScale();
    facePosition = face->GetTransform().LocalPosition();
    faceInk = face->color.a;
    faceCheek = face->cheekColor.a;
    player->Walk(true);
  }

  // A full jump, then a finger down 0.2 s into the rise: the spin starts in that frame.
  void JumpAndSpin() {
    TouchDown();
    Step(2);
    TouchUp();
    Step(12);
    ASSERT_FALSE(player->IsGrounded());
    TouchDown();
    Step();
    ASSERT_TRUE(player->IsSpinning());
  }

  // The face patch's world extents along its own x and y axes.
  mb::Vec2 FaceExtents() const {
    const mb::Transform& t = face->GetTransform();
    const mb::Vec3 o = t.Position();
    return {(t.TransformPoint({1, 0, 0}) - o).Length(), (t.TransformPoint({0, 1, 0}) - o).Length()};
  }

  // The model's glossy meshes: the ones that carry the glint.
  std::vector<mb::MeshRenderer*> GlossyMeshes() const {
    std::vector<mb::MeshRenderer*> all, glossy;
    player->squashWrapper->GetComponentsInChildren<mb::MeshRenderer>(all, true);
    for (mb::MeshRenderer* m : all)
      if (m->sheen > 0) glossy.push_back(m);
    return glossy;
  }

  // Every cue as it must be while a spin runs (`spinning`) or once it has ended.
  void ExpectCues(bool spinning) {
    ASSERT_NE(fx->FXSpin(), nullptr) << "the swirl is made at the first spin";
    EXPECT_EQ(fx->FXSpin()->IsPlaying(), spinning);
    EXPECT_EQ(toon->IsSpinning(), spinning);
    const std::vector<mb::MeshRenderer*> glossy = GlossyMeshes();
    ASSERT_FALSE(glossy.empty());
    for (mb::MeshRenderer* m : glossy) {
      EXPECT_FLOAT_EQ(m->glint, spinning ? ToonAnimator::kSpinGlint : 0) << m->GetGameObject().Name();
      EXPECT_FLOAT_EQ(m->glintTrail, spinning ? ToonAnimator::kSpinGlintTrail : 0);
    }
    if (!spinning) {
      EXPECT_TRUE(mbtest::Near(face->GetTransform().LocalScale(), faceScale, 1e-5f)) << "the face is given back as it was";
      EXPECT_TRUE(mbtest::Near(face->GetTransform().LocalPosition(), facePosition, 1e-5f));
      EXPECT_FLOAT_EQ(face->color.a, faceInk) << "and not left faded on the far side of a turn";
      EXPECT_FLOAT_EQ(face->cheekColor.a, faceCheek);
    }
  }

  mb::GameObject* blob = nullptr;
  ToonAnimator* toon = nullptr;
  FXController* fx = nullptr;
  mb::FaceSprite* face = nullptr;
  mb::Vec2 restingFace;
  mb::Vec3 faceScale, facePosition;
  float faceInk = 0, faceCheek = 0;
};

// While it spins: sparkles all round the rim of the flattened body (a frame's arc is a sixth of a
// turn, so a trail of a few frames covers far more than a point), and the face as tall and wide as
// at rest, its centre above the flattened body. Then each way a spin ends stops all of it.
TEST_F(SpinCues, ShowWhileASpinRunsAndGoWhenItEnds) {
  enum class End { Release, SpinRunsOut, Landing };
  for (const End end : {End::Release, End::SpinRunsOut, End::Landing}) {
    SCOPED_TRACE(static_cast<int>(end));
    if (!player->IsGrounded()) {
      ASSERT_TRUE(StepUntil([&] { return player->IsGrounded(); }, 900));
    }
    StepSeconds(0.6f);  // the landing's squash is over
    JumpAndSpin();
    Step(20);
    ExpectCues(true);

    mb::ParticleSystem& swirl = *fx->FXSpin();
    ASSERT_TRUE(swirl.WorldSpace());
    ASSERT_GT(swirl.ParticleCount(), 10u);
    const mb::Vec3 centre = blob->GetTransform().Position();
    const float rim = 0.5f * player->squashWrapper->GetTransform().LocalScale().x;  // the body is 1 across
    float sx = 0, sz = 0;
    for (const mb::Particle& p : swirl.Particles()) {
      const float dx = p.position.x - centre.x, dz = p.position.z - centre.z;
      const float r = std::hypot(dx, dz);
      // Born just outside the rim, they drift a little before they fade, and the blob walks on from
      // the older ones meanwhile (some half a unit at its speed of 6).
      EXPECT_GT(r, rim * 0.8f);
      EXPECT_LT(r, rim * 1.1f + 0.6f);
      sx += dx / r;
      sz += dz / r;
    }
    const float spread = std::hypot(sx, sz) / static_cast<float>(swirl.ParticleCount());
    EXPECT_LT(spread, 0.75f) << "the sparkles lie along an arc of the rim, not in one spot";

    const mb::Vec2 spinningFace = FaceExtents();
    EXPECT_NEAR(spinningFace.x, restingFace.x, restingFace.x * 0.02f);
    EXPECT_NEAR(spinningFace.y, restingFace.y, restingFace.y * 0.02f) << "not a tenth of its height";
    const float top = centre.y + player->squashWrapper->GetTransform().LocalScale().y;  // the body is 1 tall
    EXPECT_GT(face->GetTransform().Position().y, top) << "it shows above the flattened body";

    switch (end) {
      case End::Release:
        TouchUp();
        Step();
        break;
      case End::SpinRunsOut:
        ASSERT_TRUE(StepUntil([&] { return !player->IsSpinning(); }, 180));
        break;
      case End::Landing:
        // Released, fallen and landed: the fall has ended the spin and the landing keeps it ended.
        TouchUp();
        ASSERT_TRUE(StepUntil([&] { return player->IsGrounded(); }, 900));
        break;
    }
    ExpectCues(false);
    const size_t left = swirl.ParticleCount();
    Step(12);
    EXPECT_EQ(swirl.ParticleCount(), 0u) << "the last sparkles fade within a few frames (" << left << " left at the end)";
    TouchUp();
    Step();
  }
}

// A blob destroyed in mid-spin hides its model while the turn runs on: no sparkles trace it.
TEST_F(SpinCues, ACrashInMidSpinLeavesNoSwirlBehindTheHiddenBlob) {
  JumpAndSpin();
  Step(5);
  ASSERT_GT(fx->FXSpin()->ParticleCount(), 0u);
  Blob("Enemy", 5, blob->GetTransform().Position());
  Step(15);
  EXPECT_EQ(fx->FXSpin()->ParticleCount(), 0u);
}

}  // namespace
