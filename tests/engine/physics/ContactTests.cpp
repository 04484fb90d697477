// Trigger contacts: when enter and exit arrive, who hears them, which contacts end silently, and
// what callbacks may do to the objects involved.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "tests/engine/physics/PhysicsTestKit.h"

using mbtest::PhysicsTest;

namespace {
class Contacts : public PhysicsTest {};
}  // namespace

TEST_F(Contacts, EnterAndExitArriveOnceOnTheFrameAfterTheChangeAndReachBothSides) {
  mb::GameObject* a = Box("A", {});
  mb::GameObject* b = Box("B", {{5, 0, 0}});
  Frame();
  EXPECT_EQ(Heard(), "");

  MoveTo(b, {0.5f, 0, 0});
  // Heard returns what was recorded since it was last called, so each check covers only the news.
  EXPECT_EQ(Heard(), "");  // nothing until the physics stage of the next frame
  Frame();
  EXPECT_EQ(Heard(), "B enter A, A enter B");
  EXPECT_TRUE(physics.AreTouching(*ColliderOf(a), *ColliderOf(b)));
  Frame();
  // Moving within the overlap sends no second enter: a contact notifies when it starts and when it
  // ends, not while it lasts.
  MoveTo(b, {0.7f, 0, 0});  // still overlapping
  Frame();
  EXPECT_EQ(Heard(), "");

  MoveTo(b, {3, 0, 0});
  Frame();
  EXPECT_EQ(Heard(), "B exit A, A exit B");
  EXPECT_EQ(physics.ContactCount(), 0u);
}

TEST_F(Contacts, EveryEnabledComponentOfTheObjectHearsTheOtherCollider) {
  mb::GameObject* a = Box("A", {});
  Box("B", {{0.5f, 0, 0}});
  auto* second = a->AddComponent<mbtest::ContactRecorder>();
  // Writes to the same journal as the recorder Box made, so both entries appear in one sequence.
  second->journal = &journal;
  auto* disabled = a->AddComponent<mbtest::ContactRecorder>();
  disabled->journal = &journal;
  disabled->SetEnabled(false);
  mb::Collider* heard = nullptr;
  // The argument must be the other object's collider, not the receiver's own; the journal shows
  // names, this checks the pointer.
  second->onEnter = [&](mb::Collider& other) { heard = &other; };
  Frame();
  EXPECT_EQ(Heard(), "A enter B, A enter B, B enter A");
  EXPECT_EQ(heard, ColliderOf(world.FindByPath("B")));
}

TEST_F(Contacts, ExitsOfAFrameComeBeforeItsEnters) {
  mb::GameObject* walker = Box("Walker", {{0, 0, 0}, {1, 1, 1}});
  Box("Left", {{0, 0, 0}, {1, 1, 1}, false});
  Box("Right", {{3, 0, 0}, {1, 1, 1}, false});
  Frame();
  EXPECT_EQ(Heard(), "Walker enter Left, Left enter Walker");
  MoveTo(walker, {3, 0, 0});
  Frame();
  // One move ends one contact and starts another. A receiver that remembers what it touches would
  // have Right wiped out by a late exit from Left if the order were reversed.
  EXPECT_EQ(Heard(), "Walker exit Left, Left exit Walker, Walker enter Right, Right enter Walker");
}

TEST_F(Contacts, AContactThatStartsAndEndsBetweenTwoFramesSendsNothing) {
  mb::GameObject* a = Box("A", {});
  Box("B", {{5, 0, 0}});
  Frame();
  MoveTo(a, {5, 0, 0});
  // The overlap is gone before the next physics stage, which compares where things stand then and
  // does not replay the moves between.
  MoveTo(a, {0, 0, 0});
  Frame();
  EXPECT_EQ(Heard(), "");
}

TEST_F(Contacts, OnlyPairsWithATriggerOnDifferentObjectsNotify) {
  struct Case {
    bool aTrigger, bTrigger;
    bool notifies;
  };
  for (Case c : {Case{true, true, true}, Case{true, false, true}, Case{false, true, true}, Case{false, false, false}}) {
    // A world for each case, so no contact from another case can enter the count.
    mb::World w;
    mb::PhysicsWorld p(w);
    mb::GameObject* a = w.CreateGameObject("A");
    a->AddComponent<mb::BoxCollider>()->SetTrigger(c.aTrigger);
    mb::GameObject* b = w.CreateGameObject("B");
    b->AddComponent<mb::BoxCollider>()->SetTrigger(c.bTrigger);
    w.Step(1.0f / 60);
    EXPECT_EQ(p.ContactCount(), c.notifies ? 1u : 0u) << c.aTrigger << c.bTrigger;
  }
  // Two volumes of one object never touch; a child's volume touches its parent's.
  mb::GameObject* parent = Box("Parent", {});
  // The parent now has two volumes in the same place as the child's one. The child's meets both,
  // which makes 2 contacts; a third would mean that the parent's own volumes were paired.
  parent->AddComponent<mb::BoxCollider>()->SetTrigger(true);
  mb::GameObject* child = world.CreateGameObject("Child", &parent->GetTransform());
  child->AddComponent<mb::BoxCollider>();
  Frame();
  EXPECT_EQ(physics.ContactCount(), 2u);
  // The child was made without a recorder, so the parent's two entries are all there is.
  EXPECT_EQ(Heard(), "Parent enter Child, Parent enter Child");
}

TEST_F(Contacts, InactiveObjectsAndDisabledCollidersTakePartInNothingUntilTheyReturn) {
  mb::GameObject* a = Box("A", {});
  mb::GameObject* b = Box("B", {{0.5f, 0, 0}});
  b->SetActive(false);
  ColliderOf(a)->SetEnabled(false);
  Frame();
  b->SetActive(true);
  Frame();
  EXPECT_EQ(Heard(), "");
  // B is back but A's collider is still disabled, so one collider is registered and no pair can
  // form.
  EXPECT_EQ(physics.ColliderCount(), 1u);
  // The boxes have overlapped since they were made, yet the contact starts here, and its enter is
  // sent now.
  ColliderOf(a)->SetEnabled(true);
  Frame();
  EXPECT_EQ(Heard(), "A enter B, B enter A");
}

TEST_F(Contacts, AVolumeThatStopsTakingPartEndsItsContactsSilently) {
  struct Case {
    const char* name;
    std::function<void(mb::GameObject*)> end;
  };
  const Case cases[] = {
      {"destroyed", [](mb::GameObject* g) { g->GetWorld().Destroy(g); }},
      {"deactivated", [](mb::GameObject* g) { g->SetActive(false); }},
      {"parent deactivated",
       [](mb::GameObject* g) {
         // Here the object stays active itself and is switched off through its parent, so the
         // check must follow the whole hierarchy.
         mb::GameObject* p = g->GetWorld().CreateGameObject("Holder");
         g->GetTransform().SetParent(&p->GetTransform());
         p->SetActive(false);
       }},
      {"collider disabled", [](mb::GameObject* g) { g->GetComponent<mb::BoxCollider>()->SetEnabled(false); }},
      {"collider destroyed", [](mb::GameObject* g) { g->GetWorld().Destroy(g->GetComponent<mb::BoxCollider>()); }},
      {"layer that stops colliding", [](mb::GameObject* g) { g->SetLayer(3); }},
      {"no longer a trigger pair", [](mb::GameObject* g) {
         // Both boxes begin as triggers, and one is enough for a pair to notify, so both flags
         // have to be cleared.
         g->GetComponent<mb::BoxCollider>()->SetTrigger(false);
         g->GetWorld().FindByPath("Stay")->GetComponent<mb::BoxCollider>()->SetTrigger(false);
       }}};
  // Needed by the case that moves Gone to layer 3; it stays in force for the whole loop.
  physics.SetLayerCollision(0, 3, false);
  for (const Case& c : cases) {
    mb::GameObject* stay = Box("Stay", {});
    mb::GameObject* gone = Box("Gone", {{0.5f, 0, 0}});
    Frame();
    EXPECT_EQ(Heard(), "Stay enter Gone, Gone enter Stay") << c.name;
    c.end(gone);
    Frame();
    // The second frame would reveal an exit that is sent one frame late.
    Frame();
    EXPECT_EQ(Heard(), "") << c.name;
    EXPECT_EQ(physics.ContactCount(), 0u) << c.name;
    world.DestroyImmediate(stay);
    // What remains differs by case, and the pointer gone may already refer to a destroyed object,
    // so the world is asked by name. The names are used again in the next round, where leftovers
    // would add contacts.
    if (world.FindByPath("Gone")) world.DestroyImmediate(world.FindByPath("Gone"));
    if (world.FindByPath("Holder")) world.DestroyImmediate(world.FindByPath("Holder"));
  }
}

TEST_F(Contacts, SwitchingBetweenLayersThatBothCollideKeepsTheContact) {
  // The player's volume goes from "Player" to "Invincible" and back while it stands on the ground.
  physics.SetLayerCollision(3, 5, false);
  // Centred at 0.4 with a height of 1, the player reaches down to -0.1 and so crosses the flat
  // ground at y = 0.
  mb::GameObject* player = Box("Player", {{0, 0.4f, 0}, {1, 1, 1}, true, 2});
  Box("Ground", {{0, 0, 0}, {10, 0, 10}, true, 4});
  mb::GameObject* enemy = Box("Enemy", {{0.5f, 0, 0}, {1, 1, 1}, true, 5});
  Frame();
  // Player with ground, player with enemy, and enemy with ground.
  EXPECT_EQ(physics.ContactCount(), 3u);
  Heard();
  player->SetLayer(3);
  Frame();
  EXPECT_EQ(Heard(), "");  // the enemy contact ended silently, the ground contact stays
  EXPECT_TRUE(physics.AreTouching(*ColliderOf(player), *ColliderOf(world.FindByPath("Ground"))));
  EXPECT_FALSE(physics.AreTouching(*ColliderOf(player), *ColliderOf(enemy)));
  // Back on a layer that collides with the enemy, which still overlaps: that contact starts anew
  // with an enter, while the ground contact lasted throughout and stays silent.
  player->SetLayer(2);
  Frame();
  EXPECT_EQ(Heard(), "Player enter Enemy, Enemy enter Player");
}

TEST_F(Contacts, ReparentingKeepsAContactWhileTheWorldPlaceStaysAndFollowsTheNewParent) {
  mb::GameObject* sign = Box("Sign", {{10, 0, 0}});
  mb::GameObject* blob = Box("Blob", {{10.5f, 0, 0}});
  mb::GameObject* step = world.CreateGameObject("Step");
  Frame();
  Heard();
  // Passing true keeps the world place, so changing the parent alone must not end the contact.
  blob->GetTransform().SetParent(&step->GetTransform(), true);
  sign->GetTransform().SetParent(&step->GetTransform(), true);
  Frame();
  EXPECT_EQ(Heard(), "");
  step->GetTransform().SetPosition({0, 50, 0});  // both ride along: still together
  Frame();
  EXPECT_EQ(Heard(), "");
  sign->GetTransform().SetParent(nullptr, false);  // keeps local (10, -50 + 50...) = world (10, 0, 0)
  // Blob already has this local position, since Step stood at the origin when it was attached. It
  // stays under Step at world (10.5, 50, 0), while Sign has dropped back to y = 0.
  blob->GetTransform().SetLocalPosition({10.5f, 0, 0});
  Frame();
  EXPECT_EQ(Heard(), "Sign exit Blob, Blob exit Sign");
}

TEST_F(Contacts, ShapeChangesTakeEffectNextFrame) {
  mb::GameObject* a = Box("A", {});
  Box("B", {{2, 0, 0}});
  Frame();
  // Neither object moves here: a new size alone must bring the pair up for testing again. A now
  // reaches 1.5 to either side.
  ColliderOf(a)->SetSize({3, 1, 1});
  Frame();
  EXPECT_EQ(Heard(), "A enter B, B enter A");
  // The volume shifts to x = -6.5 to -3.5 while the object itself stays at the origin.
  ColliderOf(a)->SetCenter({-5, 0, 0});
  Frame();
  EXPECT_EQ(Heard(), "A exit B, B exit A");
  // A negative scale swaps the ends of the box, so its bounds have to be put in order again. With
  // a width of 7 it covers 1.5 to 8.5 and takes in B at x = 2.
  a->GetTransform().SetLocalScale({-1, 1, 1});  // mirrored: the centre lands at +5
  ColliderOf(a)->SetSize({7, 1, 1});
  Frame();
  EXPECT_EQ(Heard(), "A enter B, B enter A");
}

TEST_F(Contacts, ANotificationMayDestroyOrDeactivateEitherSide) {
  // The coin's own callback destroys it later in the frame (deferred): the player still hears it.
  mb::GameObject* player = Box("Player", {{0, 0, 0}});
  mb::GameObject* coin = Box("Coin", {{0.5f, 0, 0}});
  RecorderOf(coin)->onEnter = [&](mb::Collider&) { world.Destroy(coin); };
  Frame();
  EXPECT_EQ(Heard(), "Player enter Coin, Coin enter Player");
  Frame();
  EXPECT_EQ(Heard(), "");

  // Destroyed at once by the first receiver: nothing more is delivered for it, in this or later events.
  mb::GameObject* blob = Box("Blob", {{0.5f, 0, 0}});
  Box("Other", {{0.5f, 0.5f, 0}, {1, 1, 1}, false});
  RecorderOf(player)->onEnter = [&](mb::Collider& other) {
    // The name matters: the player is called again for Other, when blob no longer points to a
    // living object.
    if (other.GetGameObject().Name() == "Blob") world.DestroyImmediate(blob);
  };
  Frame();
  // Blob, the new volume, hears first; the player's callback then destroys it, which drops its second
  // contact (with Other) before delivery; Other's own contact with the player still arrives.
  EXPECT_EQ(Heard(), "Blob enter Player, Player enter Blob, Other enter Player, Player enter Other");
}

TEST_F(Contacts, ANotificationThatDestroysTheOtherObjectAtOnceStopsItsDelivery) {
  mb::GameObject* player = Box("Player", {});
  mb::GameObject* enemy = Box("Enemy", {{0.5f, 0, 0}});
  // Added after the recorder that Box made, so it is called second, when the enemy is already
  // gone.
  auto* extra = player->AddComponent<mbtest::ContactRecorder>();
  extra->journal = &journal;
  RecorderOf(player)->onEnter = [&](mb::Collider&) { world.DestroyImmediate(enemy); };
  Frame();
  // The player's first recorder destroys the enemy: neither its second recorder nor the enemy hears.
  EXPECT_EQ(Heard(), "Player enter Enemy");
  // The contact goes together with the destroyed collider, before the next frame runs.
  EXPECT_EQ(physics.ContactCount(), 0u);
  Frame();
  EXPECT_EQ(Heard(), "");
  (void)extra;
}

TEST_F(Contacts, ANotificationMayMoveRelayerOrCreateVolumes) {
  mb::GameObject* a = Box("A", {});
  mb::GameObject* b = Box("B", {{0.5f, 0, 0}});
  physics.SetLayerCollision(0, 6, false);
  // Changes a layer, adds a volume and moves an object while notifications are being delivered.
  // The delivery must survive this, and the results are taken up in the next frame.
  RecorderOf(b)->onEnter = [&](mb::Collider&) {
    b->SetLayer(6);
    Box("Spawned", {{0, 0.2f, 0}});
    // Without this move A would still stand at the origin, where Spawned appears, and the next
    // frame would report the two.
    MoveTo(a, {100, 0, 0});
  };
  Frame();
  EXPECT_EQ(Heard(), "A enter B, B enter A");
  Frame();  // A left B (silently: B's layer no longer collides) and reached nothing; Spawned is alone
  EXPECT_EQ(Heard(), "");
  EXPECT_EQ(physics.ContactCount(), 0u);
}

TEST(PhysicsWorldLifetime, CollidersEnabledBeforeThePhysicsWorldJoinItAndItMayGoFirst) {
  mb::World world;
  mb::GameObject* a = world.CreateGameObject("A");
  a->AddComponent<mb::BoxCollider>()->SetTrigger(true);
  mb::GameObject* b = world.CreateGameObject("B");
  b->AddComponent<mb::BoxCollider>();
  {
    // The colliders are already enabled, so the new physics world has to find them itself; the
    // contact after one step proves it did. The inner scope ends its life before that of the world
    // and the colliders.
    mb::PhysicsWorld physics(world);
    EXPECT_EQ(world.Get<mb::PhysicsWorld>(), &physics);
    world.Step(1.0f / 60);
    EXPECT_EQ(physics.ContactCount(), 1u);
  }
  EXPECT_EQ(world.Get<mb::PhysicsWorld>(), nullptr);
  // The colliders outlive the physics world, so it must clear their link on the way out, or they
  // would keep a dangling pointer.
  EXPECT_EQ(a->GetComponent<mb::BoxCollider>()->AttachedPhysics(), nullptr);
  world.Step(1.0f / 60);
  // Removing a collider must now cope with having no physics world to leave. Destroy is deferred,
  // so the Step after it carries the removal out.
  world.Destroy(a);
  world.Step(1.0f / 60);
}
