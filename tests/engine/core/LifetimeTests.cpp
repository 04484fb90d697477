// Object lifetime: weak handles, deferred and delayed destroys, destroys made inside hooks, objects
// that survive single-mode scene loads.
#include <gtest/gtest.h>

#include "engine/core/Assets.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "tests/engine/core/CoreTestKit.h"

namespace {

using mbtest::JournalText;
using mbtest::TestRecorder;

class Lifetime : public mbtest::WorldTest {};

// A handle holds a slot index and a generation. Reusing the slot changes the generation, and that
// mismatch is what keeps an old handle from finding the new object.
TEST_F(Lifetime, AReusedSlotDoesNotReviveOldHandles) {
  mb::GameObject* first = world.CreateGameObject("First");
  mb::Ref<mb::GameObject> oldRef(first);
  mb::ObjectId oldId = first->Id();
  // The immediate form frees the slot now, so the next object created takes it over without a
  // frame in between.
  world.DestroyImmediate(first);
  mb::GameObject* second = world.CreateGameObject("Second");
  EXPECT_EQ(second->Id().index, oldId.index);  // the slot is reused ...
  EXPECT_NE(second->Id().generation, oldId.generation);
  EXPECT_FALSE(oldRef);  // ... but the old handle stays absent
  EXPECT_EQ(oldRef.Get(), nullptr);
  EXPECT_FALSE(world.Objects().IsAlive(oldId));
  mb::Ref<mb::GameObject> newRef(second);
  EXPECT_EQ(newRef.Get(), second);
  EXPECT_FALSE(oldRef == newRef);
}

TEST_F(Lifetime, DestroyIsDeferredToTheEndOfTheFrameAndTakesChildrenAlong) {
  mb::GameObject* parent = world.CreateGameObject("Parent");
  mb::GameObject* child = world.CreateGameObject("Child", &parent->GetTransform());
  auto* childComp = child->AddComponent<TestRecorder>();
  mb::Ref<mb::GameObject> parentRef(parent), childRef(child);
  mb::Ref<TestRecorder> compRef(childComp);
  // A handle to the base class made from a derived one must go absent together with it.
  mb::Ref<mb::Component> baseRef(compRef);
  bool seenDuringFrame = false;
  // The watcher looks in LateUpdate, after the destroy was requested and before the frame ends:
  // the child must still exist and the parent must already be flagged. The first frame stores
  // false here, and the second overwrites it.
  world.CreateGameObject("Watcher")->AddComponent<TestRecorder>()->onLateUpdate = [&](TestRecorder&) {
    seenDuringFrame = childRef && parentRef->IsDestroying();
  };
  Frames(1);
  world.Destroy(parent);
  world.Destroy(parent);  // twice is harmless
  EXPECT_TRUE(parentRef);
  Frames(1);
  EXPECT_TRUE(seenDuringFrame);
  EXPECT_FALSE(parentRef);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(compRef);
  EXPECT_FALSE(baseRef);
  // The child was never destroyed by name, yet its component gets the full pair of hooks,
  // OnDisable before OnDestroy.
  EXPECT_NE(JournalText().find("Child.OnDisable Child.OnDestroy"), std::string::npos);
}

TEST_F(Lifetime, DestroyingAComponentLeavesItsObject) {
  mb::GameObject* g = world.CreateGameObject("G");
  auto* r = g->AddComponent<TestRecorder>();
  mb::Ref<TestRecorder> ref(r);
  world.Destroy(r);
  Frames(1);
  EXPECT_FALSE(ref);
  EXPECT_EQ(g->GetComponent<TestRecorder>(), nullptr);
  EXPECT_TRUE(mb::Ref<mb::GameObject>(g));
  // The destroy is requested before the first frame, but the component still gets its Start,
  // Update and LateUpdate in that frame, because removal comes at its end.
  EXPECT_EQ(JournalText(), "G.Awake G.OnEnable G.Start G.Update G.LateUpdate G.OnDisable G.OnDestroy");
}

TEST_F(Lifetime, DelayedDestroyCountsScaledSeconds) {
  mb::Ref<mb::GameObject> ref(world.CreateGameObject("Timed"));
  world.Destroy(ref.Get(), 0.5f);
  // 20 frames of 0.02 s make 0.4 s, short of the 0.5 s delay.
  Frames(20, 0.02f);  // 0.4 s
  EXPECT_TRUE(ref);
  // With a time scale of 0 the next 30 frames add nothing, although 0.6 s of unscaled time would
  // be more than enough.
  world.GetTime().timeScale = 0;
  Frames(30, 0.02f);  // frozen game time holds it
  EXPECT_TRUE(ref);
  world.GetTime().timeScale = 1;
  // Six more frames add 0.12 s, 0.52 s in all, which passes the delay with a margin for float
  // rounding.
  Frames(6, 0.02f);
  EXPECT_FALSE(ref);
}

TEST_F(Lifetime, DestroyImmediateInsideStartOfAnotherComponentIsSafe) {
  // Both start in the same frame; the first destroys the second's object before its Start.
  mb::GameObject* killer = world.CreateGameObject("Killer");
  mb::GameObject* victim = world.CreateGameObject("Victim");
  killer->AddComponent<TestRecorder>()->onStart = [&](TestRecorder&) { world.DestroyImmediate(victim); };
  victim->AddComponent<TestRecorder>();
  Frames(2);
  // Victim was waiting for its Start when it went, so it shows OnDisable and OnDestroy but no
  // Start or Update. Killer carries on normally in both frames.
  EXPECT_EQ(JournalText(),
            "Killer.Awake Killer.OnEnable Victim.Awake Victim.OnEnable Killer.Start Victim.OnDisable "
            "Victim.OnDestroy Killer.Update Killer.LateUpdate Killer.Update Killer.LateUpdate");
}

TEST_F(Lifetime, DestroyImmediateInsideUpdateNeitherSkipsNorRevisitsComponents) {
  std::vector<mb::GameObject*> objects;
  for (const char* n : {"A", "B", "C", "D"}) {
    objects.push_back(world.CreateGameObject(n));
    objects.back()->AddComponent<TestRecorder>();
  }
  // This frame gets the Starts out of the way, so that the journal below holds one plain update
  // pass.
  Frames(1);
  mbtest::Journal().clear();
  objects[0]->GetComponent<TestRecorder>()->onUpdate = [&](TestRecorder&) {
    // A removes B while the pass over the components is running. If the list closed up under the
    // loop, C could be skipped; the expected text has C and D updating exactly once.
    if (objects[1]) world.DestroyImmediate(objects[1]);
    // Cleared so that a further Update of A would not use the destroyed object.
    objects[1] = nullptr;
  };
  Frames(1);
  EXPECT_EQ(JournalText(),
            "A.Update B.OnDisable B.OnDestroy C.Update D.Update A.LateUpdate C.LateUpdate D.LateUpdate");
}

TEST_F(Lifetime, AnOnDestroyMayDestroyMoreInTheSameFlush) {
  mb::Ref<mb::GameObject> other(world.CreateGameObject("Other"));
  mb::GameObject* first = world.CreateGameObject("First");
  // Other is queued while the flush is already under way. One frame is enough, so the flush must
  // also take what its own hooks add.
  first->AddComponent<TestRecorder>()->onDestroy = [&](TestRecorder&) { world.Destroy(other.Get()); };
  world.Destroy(first);
  Frames(1);
  EXPECT_FALSE(other);
}

TEST_F(Lifetime, HooksOfADestructionMayDestroyOrAttachInsideTheDyingSubtree) {
  // Counted before the tree is built, so that the final comparison covers the parent, the child,
  // the late object and their components.
  size_t before = world.Objects().Count();
  mb::GameObject* parent = world.CreateGameObject("Parent");
  mb::GameObject* child = world.CreateGameObject("Child", &parent->GetTransform());
  child->AddComponent<TestRecorder>();
  mb::Ref<mb::GameObject> late;
  parent->AddComponent<TestRecorder>()->onDestroy = [&](TestRecorder&) {
    world.DestroyImmediate(child);  // already going with its parent
    world.DestroyImmediate(child->GetComponent<TestRecorder>());
    // An object attached to a parent that is being destroyed must go with it, or it would be left
    // hanging under a parent that no longer exists. Its component still gets OnDestroy.
    mb::GameObject* g = world.CreateGameObject("Late", &parent->GetTransform());
    g->AddComponent<TestRecorder>();
    late = g;
  };
  world.Destroy(parent);
  Frames(1);
  EXPECT_FALSE(late);
  EXPECT_EQ(world.Objects().Count(), before);
  EXPECT_NE(JournalText().find("Late.OnDestroy"), std::string::npos);
}

TEST_F(Lifetime, AnUnloadingSceneTakesTheObjectsItsHooksCreateInIt) {
  mb::Scene* scene = world.CreateScene("Level");
  mb::Ref<mb::GameObject> spawned;
  world.CreateGameObject("Spawner")->AddComponent<TestRecorder>()->onDestroy = [&](TestRecorder&) {
    spawned = world.CreateGameObject("Effect");  // lands in the active scene, the one going away
  };
  world.UnloadSceneNow(scene);
  EXPECT_FALSE(spawned);
  // Neither the spawner nor the object created by its hook may outlast the scene.
  EXPECT_EQ(world.Objects().Count(), 0u);
}

// This test uses no fixture because the world has to die inside the test body, where the result
// can still be checked.
TEST(WorldTeardown, RunsEveryOnDestroyWhileTheWorldIsStillWhole) {
  mbtest::Journal().clear();
  // Starts as true so that the test also fails when OnDestroy does not run at all.
  bool pending = true;
  {
    mb::World world;
    world.CreateGameObject("Last")->AddComponent<TestRecorder>()->onDestroy = [&](TestRecorder& r) {
      // The hook reaches through the world to the scene manager, which must still be usable during
      // teardown.
      pending = r.GetWorld().Scenes().HasPending();
    };
    world.Step(1.0f / 60);
  }
  EXPECT_FALSE(pending);
  EXPECT_NE(mbtest::JournalText().find("Last.OnDisable Last.OnDestroy"), std::string::npos);
}

TEST_F(Lifetime, MarkedObjectsSurviveASingleModeLoad) {
  // With blocking loads the single frame below is enough to finish the load and switch scenes.
  world.Scenes().SetBlockingLoads(true);
  world.Assets().AddSceneText("Next", R"({"name": "Next", "objects": [{"name": "Fresh"}]})");
  mb::GameObject* keeper = world.CreateGameObject("Keeper");
  mb::GameObject* keeperChild = world.CreateGameObject("Child", &keeper->GetTransform());
  mb::GameObject* gone = world.CreateGameObject("Gone");
  mb::Ref<mb::GameObject> keeperRef(keeper), childRef(keeperChild), goneRef(gone);
  world.SurviveSceneLoads(*keeperChild);  // marks the root
  EXPECT_TRUE(keeper->SurvivesSceneLoads());
  ASSERT_TRUE(world.Scenes().LoadSceneAsync("Next", mb::LoadSceneMode::Single));
  Frames(1);
  EXPECT_TRUE(keeperRef);
  EXPECT_TRUE(childRef);
  EXPECT_FALSE(goneRef);
  EXPECT_NE(world.FindByPath("Fresh"), nullptr);
  // The same child object is found under the same path, so the survivors keep their hierarchy and
  // are not recreated.
  EXPECT_EQ(world.FindByPath("Keeper/Child"), keeperChild);
  EXPECT_EQ(world.ActiveScene()->Name(), "Next");
  // New objects go to the active scene, not to the survivors.
  EXPECT_EQ(world.CreateGameObject("New")->GetScene(), world.ActiveScene());
}

}  // namespace
