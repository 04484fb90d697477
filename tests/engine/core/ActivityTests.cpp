// Activity by distance: objects outside the world's activity region sleep (no updates, no tween
// steps), wake when the region reaches them as if they had run all along, still meet awake movers
// in physics, and always-active objects never sleep. Also the physics world's list of moved
// colliders, which replaced polling every collider each frame.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/tween/TweenManager.h"
#include "tests/engine/core/CoreTestKit.h"

namespace {

constexpr float kDt = 1.0f / 60;

// Counts its updates, drifts along z at a constant speed in Update and catches that drift up when it
// wakes; writes its name into a shared order list on every Update.
class Drifter : public mb::Component {
 public:
  float speed = 0;
  int updates = 0, lateUpdates = 0, resumes = 0;
  double resumedScaled = 0, resumedUnscaled = 0;
  std::vector<std::string>* order = nullptr;

  void Update() override {
    ++updates;
    if (order) order->push_back(GetGameObject().Name());
    Drift(GetTime().deltaTime);
  }
  void LateUpdate() override { ++lateUpdates; }
  void OnActivityResumed(double scaled, double unscaled) override {
    ++resumes;
    resumedScaled += scaled;
    resumedUnscaled += unscaled;
    Drift(static_cast<float>(scaled));
  }

 private:
  void Drift(float seconds) {
    mb::Vec3 p = GetTransform().LocalPosition();
    p.z += speed * seconds;
    GetTransform().SetLocalPosition(p);
  }
};

class Activity : public mbtest::WorldTest {
 protected:
  Drifter* Make(const char* name, float x, mb::Transform* parent = nullptr) {
    mb::GameObject* g = world.CreateGameObject(name, parent);
    g->GetTransform().SetPosition({x, 0, 0});
    return g->AddComponent<Drifter>();
  }
};

TEST_F(Activity, FarObjectsDoNoPerFrameWorkWhileAlwaysActiveOnesAndOtherScenesRunOn) {
  mb::Scene* course = world.CreateScene("Course");
  world.SetActiveScene(course);
  Drifter* near = Make("Near", 5);
  Drifter* far = Make("Far", 100);
  Drifter* pinned = Make("Pinned", 100);
  pinned->GetGameObject().SetAlwaysActive(true);
  Drifter* below = Make("BelowPinned", 0, &pinned->GetTransform());
  below->GetTransform().SetPosition({300, 0, 0});
  Drifter* edge = Make("OnTheEdge", 10);  // the region's bounds belong to it
  mb::Scene* ui = world.CreateScene("Ui");
  world.SetActiveScene(ui);
  Drifter* other = Make("OtherScene", 500);
  world.SetActiveScene(course);

  world.SetActivityRegion(course, -10, 10);
  Frames(5);
  for (Drifter* d : {near, pinned, below, edge, other}) {
    EXPECT_EQ(d->updates, 5) << d->GetGameObject().Name();
    EXPECT_EQ(d->lateUpdates, 5) << d->GetGameObject().Name();
    EXPECT_FALSE(d->GetGameObject().IsAsleep()) << d->GetGameObject().Name();
  }
  EXPECT_EQ(far->updates, 0);
  EXPECT_EQ(far->lateUpdates, 0);
  EXPECT_TRUE(far->GetGameObject().IsAsleep());
  EXPECT_TRUE(far->IsAsleep());
  EXPECT_EQ(world.SleepingCount(), 1u);

  // Opting out later wakes it at once and for good.
  far->GetGameObject().SetAlwaysActive(true);
  Frames(2);
  EXPECT_EQ(far->updates, 2);

  // An object that walks out of the region sleeps; a sleeper destroyed where it sleeps is gone
  // from the count.
  near->GetTransform().SetPosition({-50, 0, 0});
  Frames(2);
  EXPECT_EQ(near->updates, 7);
  EXPECT_EQ(world.SleepingCount(), 1u);
  world.Destroy(&near->GetGameObject());
  Frames(1);
  EXPECT_EQ(world.SleepingCount(), 0u);

  // Without a region nothing sleeps any more.
  Drifter* late = Make("Late", 1000);
  Frames(1);
  EXPECT_EQ(late->updates, 0);
  world.ClearActivityRegion();
  Frames(2);
  EXPECT_EQ(late->updates, 2);
  EXPECT_EQ(world.SleepingCount(), 0u);
}

TEST_F(Activity, ASleeperWakesWhereItsMotionAndItsTweensWouldHaveTakenIt) {
  mb::TweenManager tw(world);
  std::vector<std::string> order;
  // Two identical drifters with an endless spin and an unscaled one-way stretch; the reference never
  // sleeps. First and Last run all along, around the sleeper in creation order.
  Drifter* first = Make("First", 0);
  Drifter* sleeper = Make("Sleeper", 40);
  Drifter* reference = Make("Reference", 40);
  Drifter* last = Make("Last", 0);
  for (Drifter* d : {first, reference, last}) d->GetGameObject().SetAlwaysActive(true);
  for (Drifter* d : {first, sleeper, last}) d->order = &order;
  for (Drifter* d : {sleeper, reference}) {
    d->speed = 2;
    tw.LocalRotate(d->GetTransform(), {0, 360, 0}, 0.7f).SetEase(mb::Ease::Linear).SetLoops(-1);
    tw.LocalScale(d->GetTransform(), mb::Axis::Y, 3.0f, 4.0f).SetEase(mb::Ease::Linear).SetUnscaled(true);
  }
  world.SetActivityRegion(nullptr, -10, 10);
  Frames(50);
  world.GetTime().timeScale = 0.5f;  // scaled and unscaled time part while it sleeps
  Frames(37);
  EXPECT_EQ(sleeper->updates, 0);
  const double asleepScaled = 37 * 0.5 * kDt + 50 * kDt;
  const double asleepUnscaled = 87 * kDt;
  const mb::Quat spinWhileAsleep = sleeper->GetTransform().LocalRotation();

  world.SetActivityRegion(nullptr, 30, 50);
  order.clear();
  Frames(1);
  // Woken before this frame's updates, and in its place among the others.
  EXPECT_EQ(sleeper->updates, 1);
  EXPECT_EQ(sleeper->resumes, 1);
  EXPECT_NEAR(sleeper->resumedScaled, asleepScaled, 1e-6);
  EXPECT_NEAR(sleeper->resumedUnscaled, asleepUnscaled, 1e-6);
  EXPECT_EQ(order, (std::vector<std::string>{"First", "Sleeper", "Last"}));
  Frames(20);
  const mb::Transform& s = sleeper->GetTransform();
  const mb::Transform& r = reference->GetTransform();
  EXPECT_NEAR(s.LocalPosition().z, r.LocalPosition().z, 1e-4f);
  EXPECT_NEAR(s.LocalScale().y, r.LocalScale().y, 1e-4f);
  EXPECT_NEAR(std::abs(mb::Dot(s.LocalRotation(), r.LocalRotation())), 1.0f, 1e-5f);
  EXPECT_LT(std::abs(mb::Dot(spinWhileAsleep, r.LocalRotation())), 0.999f) << "the spin stood still while asleep";
  EXPECT_EQ(sleeper->updates, 21);
  EXPECT_EQ(tw.ActiveCount(), 4u);
}

TEST_F(Activity, ASleepingTriggerStillMeetsAnAwakeMoverAndTweensOfDestroyedSleepersEnd) {
  mb::PhysicsWorld physics(world);
  mb::TweenManager tw(world);
  struct Heard : mb::Component {
    std::vector<std::string>* heard = nullptr;
    void OnTriggerEnter(mb::Collider& other) override {
      heard->push_back(GetGameObject().Name() + " enter " + other.GetGameObject().Name());
    }
  };
  std::vector<std::string> heard;
  mb::GameObject* trigger = world.CreateGameObject("Trigger");
  trigger->GetTransform().SetPosition({100, 0, 0});
  trigger->AddComponent<mb::BoxCollider>()->SetTrigger(true);
  trigger->AddComponent<Heard>()->heard = &heard;
  mb::GameObject* player = world.CreateGameObject("Player");
  player->SetAlwaysActive(true);
  player->AddComponent<mb::BoxCollider>();
  player->AddComponent<Heard>()->heard = &heard;
  mb::GameObject* doomed = world.CreateGameObject("Doomed");
  doomed->GetTransform().SetPosition({200, 0, 0});
  float value = 0;
  tw.Float([&] { return value; }, [&](float v) { value = v; }, 1, 1).SetLink(*doomed);

  world.SetActivityRegion(nullptr, -10, 10);  // the region stays behind: the trigger sleeps on
  Frames(3);
  ASSERT_TRUE(trigger->IsAsleep());
  player->GetTransform().SetPosition({100.4f, 0, 0});
  Frames(1);
  EXPECT_EQ(heard, (std::vector<std::string>{"Player enter Trigger", "Trigger enter Player"}));
  EXPECT_TRUE(trigger->IsAsleep());

  world.Destroy(doomed);  // where it sleeps
  Frames(1);
  world.SetActivityRegion(nullptr, 150, 250);
  Frames(2);
  EXPECT_EQ(tw.ActiveCount(), 0u);
  EXPECT_FLOAT_EQ(value, 0);
}

TEST_F(Activity, PhysicsFollowsMovesThroughParentsAndStaysOnWhileAnyColliderOfAnObjectIsOn) {
  mb::PhysicsWorld physics(world);
  mb::GameObject* holder = world.CreateGameObject("Holder");
  mb::GameObject* child = world.CreateGameObject("Child", &holder->GetTransform());
  child->AddComponent<mb::BoxCollider>()->SetTrigger(true);
  mb::GameObject* target = world.CreateGameObject("Target");
  target->GetTransform().SetPosition({5, 0, 0});
  auto* a = target->AddComponent<mb::BoxCollider>();
  auto* b = target->AddComponent<mb::BoxCollider>();
  Frames(1);
  EXPECT_EQ(physics.ContactCount(), 0u);
  holder->GetTransform().SetPosition({5, 0, 0});  // only the parent is told
  Frames(1);
  EXPECT_EQ(physics.ContactCount(), 2u);
  (void)child->GetTransform().Position();  // someone reads it between frames, then it moves again
  holder->GetTransform().SetPosition({20, 0, 0});
  Frames(1);
  EXPECT_EQ(physics.ContactCount(), 0u);

  // One of the target's colliders leaves; the other still follows the target's moves.
  a->SetEnabled(false);
  target->GetTransform().SetPosition({20, 0, 0});
  Frames(1);
  EXPECT_EQ(physics.ContactCount(), 1u);
  EXPECT_TRUE(physics.AreTouching(*b, *child->GetComponent<mb::BoxCollider>()));

  // A query sees a move made just before it.
  target->GetTransform().SetPosition({-40, 0, 0});
  std::vector<mb::Collider*> found;
  physics.OverlapBox({-40, 0, 0}, {0.1f, 0.1f, 0.1f}, ~0u, found);
  EXPECT_EQ(found, (std::vector<mb::Collider*>{b}));
}

}  // namespace
