// Game objects: identity fields, activation, hierarchy queries, component lookup, hook order.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "tests/engine/core/CoreTestKit.h"

namespace {

using mbtest::JournalText;
using mbtest::TestRecorder;

// Two empty types, so that a lookup can tell one component type from another without any behaviour
// getting in the way.
class Marker : public mb::Component {};
class OtherMarker : public mb::Component {};

class Objects : public mbtest::WorldTest {};

TEST_F(Objects, NameTagAndLayerDefaultAndChange) {
  mb::GameObject* g = world.CreateGameObject("Blob");
  EXPECT_EQ(g->Name(), "Blob");
  EXPECT_EQ(g->Tag(), "Untagged");
  EXPECT_EQ(g->Layer(), 0);
  g->SetName("Enemy Blob");
  g->SetTag("Enemy");
  // Add returns the index of the new name, which is what an object stores as its layer.
  g->SetLayer(world.Layers().Add("Player"));
  EXPECT_EQ(g->Name(), "Enemy Blob");
  EXPECT_TRUE(g->CompareTag("Enemy"));
  EXPECT_FALSE(g->CompareTag("enemy"));
  EXPECT_EQ(world.Layers().NameOf(g->Layer()), "Player");
  // An unknown name gives -1, which cannot be mistaken for the default layer 0.
  EXPECT_EQ(world.Layers().IndexOf("Nope"), -1);
}

TEST_F(Objects, ActiveInHierarchyFollowsEveryAncestor) {
  mb::GameObject* root = world.CreateGameObject("Root");
  mb::GameObject* mid = world.CreateGameObject("Mid", &root->GetTransform());
  mb::GameObject* leaf = world.CreateGameObject("Leaf", &mid->GetTransform());
  // Switching off the root leaves the leaf's own flag alone; only its state in the hierarchy
  // changes.
  root->SetActive(false);
  EXPECT_FALSE(root->ActiveSelf());
  EXPECT_TRUE(leaf->ActiveSelf());
  EXPECT_FALSE(leaf->ActiveInHierarchy());
  // Mid is switched off while the root is off too, so turning the root back on must not bring mid
  // or the leaf back.
  mid->SetActive(false);
  root->SetActive(true);
  EXPECT_TRUE(root->ActiveInHierarchy());
  EXPECT_FALSE(mid->ActiveInHierarchy());
  EXPECT_FALSE(leaf->ActiveInHierarchy());
  mid->SetActive(true);
  EXPECT_TRUE(leaf->ActiveInHierarchy());
  // A child created under an inactive parent starts inactive in the hierarchy.
  root->SetActive(false);
  EXPECT_FALSE(world.CreateGameObject("Late", &root->GetTransform())->ActiveInHierarchy());
}

TEST_F(Objects, ChildrenKeepOrderAndFindWalksPaths) {
  mb::GameObject* player = world.CreateGameObject("Player");
  mb::Transform& p = player->GetTransform();
  mb::GameObject* wrapper = world.CreateGameObject("Wrapper", &p);
  world.CreateGameObject("Shadow", &p);
  mb::GameObject* model = world.CreateGameObject("Model", &wrapper->GetTransform());
  ASSERT_EQ(p.ChildCount(), 2u);
  EXPECT_EQ(p.GetChild(0)->GetGameObject().Name(), "Wrapper");
  EXPECT_EQ(p.GetChild(1)->GetGameObject().Name(), "Shadow");
  // An index past the last child gives null.
  EXPECT_EQ(p.GetChild(2), nullptr);
  EXPECT_EQ(player->Find("Wrapper/Model"), model);
  EXPECT_EQ(player->Find("Wrapper/Nope"), nullptr);
  EXPECT_EQ(player->Find("Model"), nullptr);  // only direct steps, not a deep search
  EXPECT_EQ(world.FindByPath("Player/Wrapper/Model"), model);
  // World paths start at a root object, so the name of a nested one is not found on its own.
  EXPECT_EQ(world.FindByPath("Wrapper"), nullptr);
  EXPECT_EQ(model->Path(), "Player/Wrapper/Model");
  // Model is the only child of Wrapper, so index 0 changes nothing for it. Moving Wrapper to 1
  // pushes Shadow to the front.
  model->GetTransform().SetSiblingIndex(0);
  wrapper->GetTransform().SetSiblingIndex(1);
  EXPECT_EQ(p.GetChild(0)->GetGameObject().Name(), "Shadow");
  EXPECT_EQ(wrapper->GetTransform().SiblingIndex(), 1);
}

TEST_F(Objects, ComponentLookupOnSelfChildrenAndParents) {
  mb::GameObject* root = world.CreateGameObject("Root");
  mb::GameObject* a = world.CreateGameObject("A", &root->GetTransform());
  mb::GameObject* a1 = world.CreateGameObject("A1", &a->GetTransform());
  mb::GameObject* b = world.CreateGameObject("B", &root->GetTransform());
  Marker* deep = a1->AddComponent<Marker>();
  Marker* onB = b->AddComponent<Marker>();
  OtherMarker* top = root->AddComponent<OtherMarker>();

  EXPECT_EQ(root->GetComponent<Marker>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Marker>(), deep);  // depth-first: A's subtree before B
  EXPECT_EQ(a1->GetComponentInParent<OtherMarker>(), top);
  EXPECT_EQ(a1->GetComponentInParent<Marker>(), deep);  // self counts
  a->SetActive(false);
  // The search skips inactive subtrees by default, so it passes over A and finds the marker on B.
  // Passing true includes them again.
  EXPECT_EQ(root->GetComponentInChildren<Marker>(), onB);
  EXPECT_EQ(root->GetComponentInChildren<Marker>(true), deep);
  std::vector<Marker*> all;
  root->GetComponentsInChildren<Marker>(all, true);
  EXPECT_EQ(all, (std::vector<Marker*>{deep, onB}));
  EXPECT_EQ(root->GetComponent<mb::Component>(), top);  // base types match
}

TEST_F(Objects, HooksRunInLifecycleOrder) {
  mb::GameObject* g = world.CreateGameObject("G");
  auto* r = g->AddComponent<TestRecorder>();
  // Adding a component to an active object runs Awake and OnEnable inside the call; Start waits
  // for the next frame.
  EXPECT_EQ(JournalText(), "G.Awake G.OnEnable");
  Frames(2);
  EXPECT_EQ(JournalText(), "G.Awake G.OnEnable G.Start G.Update G.LateUpdate G.Update G.LateUpdate");
  mbtest::Journal().clear();
  r->SetEnabled(false);
  Frames(1);
  r->SetEnabled(true);
  Frames(1);
  // Destroy writes nothing to the journal yet. The object gets one more Update and LateUpdate
  // before OnDisable and OnDestroy at the end of the frame.
  world.Destroy(g);
  // No Update appears for the frame spent disabled, and enabling again does not repeat Start.
  EXPECT_EQ(JournalText(), "G.OnDisable G.OnEnable G.Update G.LateUpdate");
  Frames(1);
  EXPECT_EQ(JournalText(), "G.OnDisable G.OnEnable G.Update G.LateUpdate G.Update G.LateUpdate G.OnDisable G.OnDestroy");
}

TEST_F(Objects, ADisabledComponentAwakesButStartsOnlyOnceEnabled) {
  mb::GameObject* g = world.CreateGameObject("G");
  g->SetActive(false);
  auto* r = g->AddComponent<TestRecorder>();
  r->SetEnabled(false);
  Frames(1);
  EXPECT_EQ(JournalText(), "");  // nothing wakes on an inactive object
  // Activation wakes the component, but as it is disabled it gets neither OnEnable nor Start.
  g->SetActive(true);
  Frames(1);
  EXPECT_EQ(JournalText(), "G.Awake");
  r->SetEnabled(true);
  Frames(1);
  EXPECT_EQ(JournalText(), "G.Awake G.OnEnable G.Start G.Update G.LateUpdate");
  EXPECT_TRUE(r->IsActiveAndEnabled());
}

TEST_F(Objects, DeactivatingAParentDisablesDescendantsAndStartRunsOnce) {
  mb::GameObject* root = world.CreateGameObject("Root");
  mb::GameObject* child = world.CreateGameObject("Child", &root->GetTransform());
  child->AddComponent<TestRecorder>();
  Frames(1);
  mbtest::Journal().clear();
  root->SetActive(false);
  Frames(1);
  root->SetActive(true);
  Frames(1);
  // The component sees its parent's switch as a disable and an enable. Awake and Start are absent
  // because they ran in the first frame, and the inactive frame adds no Update.
  EXPECT_EQ(JournalText(), "Child.OnDisable Child.OnEnable Child.Update Child.LateUpdate");
}

TEST_F(Objects, ApplicationPauseAndQuitReachAwakeComponentsOfActiveObjects) {
  world.CreateGameObject("On")->AddComponent<TestRecorder>();
  mb::GameObject* off = world.CreateGameObject("Off");
  off->SetActive(false);
  off->AddComponent<TestRecorder>();
  // Drops the Awake and OnEnable lines of On. Off wrote none, since its object was inactive when
  // the component was added.
  mbtest::Journal().clear();
  world.SendApplicationPause(true);
  EXPECT_TRUE(world.App().paused);
  world.SendApplicationPause(false);
  world.SendApplicationQuit();
  EXPECT_EQ(JournalText(), "On.Pause(true) On.Pause(false) On.Quit");
}

TEST_F(Objects, LayerTableHoldsThirtyTwoNames) {
  mb::LayerTable layers;
  EXPECT_EQ(layers.IndexOf("Default"), 0);
  // Index 0 is taken by "Default", so the 31 names added here fill indices 1 to 31.
  for (int i = 1; i < 32; ++i) EXPECT_EQ(layers.Add("L" + std::to_string(i)), i);
  // Adding a known name returns its index even when the table is full, while a new name gets -1.
  EXPECT_EQ(layers.Add("L5"), 5);
  EXPECT_EQ(layers.Add("Overflow"), -1);
  // An index outside the table gives an empty name.
  EXPECT_EQ(layers.NameOf(40), "");
}

}  // namespace
