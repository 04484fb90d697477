/*
 * Checks two timing rules: a subscription tied to a component ends with that component, and a
 * routine wait that is already satisfied still takes one frame. Listener counts calls in an
 * integer the test owns, and ZeroWaiter notes the frame number at each resumption. Both tests step
 * their own World by hand, because queued destroys and routines advance in Step.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/reactive/Reactive.h"

namespace {

class Listener final : public mb::Component {
 public:
  int* calls = nullptr;
  void Listen(mb::Subject<int>& s) {
    // The lambda captures this, so AddTo must end the subscription before the component's memory
    // goes.
    s.Subscribe([this](const int&) { ++*calls; }).AddTo(*this);
  }
};

class ZeroWaiter final : public mb::Component {
 public:
  std::vector<uint64_t> frames;
  void Update() override {
    // Update runs each frame; the empty check starts the routine just once.
    if (frames.empty()) {
      frames.push_back(GetTime().frameCount);
      StartRoutine(Run());
    }
  }
  mb::Routine Run() {
    co_await mb::WaitForSeconds(0);
    frames.push_back(GetTime().frameCount);
    co_await mb::WaitUntil([] { return true; });
    frames.push_back(GetTime().frameCount);
  }
};

}  // namespace

TEST(Contracts, ASubscriptionAddedToAComponentEndsWhenOnlyThatComponentIsDestroyed) {
  mb::World world;
  mb::GameObject* g = world.CreateGameObject("Listener");
  auto* l = g->AddComponent<Listener>();
  int calls = 0;
  l->calls = &calls;
  mb::Subject<int> stream;
  l->Listen(stream);
  stream.OnNext(1);
  world.Destroy(l);
  world.Step(1.0f / 60);
  stream.OnNext(2);  // would call into the destroyed component
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(world.Objects().IsAlive(g->Id()));
}

TEST(Contracts, AZeroWaitOrAConditionAlreadyTrueResumesInTheNextFrame) {
  mb::World world;
  auto* w = world.CreateGameObject("W")->AddComponent<ZeroWaiter>();
  for (int i = 0; i < 5; ++i) world.Step(1.0f / 60);
  ASSERT_EQ(w->frames.size(), 3u);
  EXPECT_EQ(w->frames[1], w->frames[0] + 1);
  EXPECT_EQ(w->frames[2], w->frames[1] + 1);
}
