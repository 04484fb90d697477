// Touching faces: volumes placed flush stay in contact however their bounds round, and part once the
// gap grows past the contact skin.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "tests/engine/physics/PhysicsTestKit.h"

namespace {

class ContactSkin : public mbtest::PhysicsTest {};

TEST_F(ContactSkin, AVolumeStandingFlushOnAnotherTouchesItAtAnyHeightAndLeavesPastTheSkin) {
  // A ground whose pivot is its top (its box hangs below), and a volume whose pivot is its bottom:
  // both edges meet at `top` only after rounding of centre plus or minus extent.
  for (float top : {0.35f, 1.3f, 2.7f, 4.15f, 17.3f, 61.5f}) {
    mb::GameObject* ground = Box("Ground", {{40, top, 0}, {1, 1, 1}});
    ground->GetTransform().SetLocalScale({80, 6, 5});
    ColliderOf(ground)->SetCenter({0, -0.5f, 0});
    mb::GameObject* blob = Box("Blob", {{0, top, 0}, {1, 1, 1}});
    ColliderOf(blob)->SetCenter({0, 0.5f, 0});
    Frame();
    ASSERT_EQ(Heard(), "Ground enter Blob, Blob enter Ground") << top;
    for (float x = 0.013f; x < 60; x += 0.1037f) {  // walking along it
      MoveTo(blob, {x, top, 0});
      Frame();
      ASSERT_EQ(Heard(), "") << "top " << top << ", x " << x;
    }
    MoveTo(blob, {60, top + 3 * mb::PhysicsWorld::kContactSkin, 0});
    Frame();
    EXPECT_EQ(Heard(), "Blob exit Ground, Ground exit Blob") << top;
    world.DestroyImmediate(ground);
    world.DestroyImmediate(blob);
  }
}

TEST_F(ContactSkin, TheSkinIsTheSameForEnterAndLeaveOnEveryAxis) {
  const float skin = mb::PhysicsWorld::kContactSkin;
  mb::GameObject* a = Box("A", {});
  mb::GameObject* b = Box("B", {{5, 0, 0}});
  Frame();
  for (int axis = 0; axis < 3; ++axis) {
    mb::Vec3 near{}, far{};
    near[axis] = 1 + skin * 0.5f;
    far[axis] = 1 + skin * 2;
    MoveTo(b, far);
    Frame();
    Heard();
    MoveTo(b, near);
    Frame();
    EXPECT_EQ(Heard(), "B enter A, A enter B") << axis;
    MoveTo(b, far);
    Frame();
    EXPECT_EQ(Heard(), "B exit A, A exit B") << axis;
  }
  (void)a;
}

}  // namespace
