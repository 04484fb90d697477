// The main-thread queue over a world built in code: posting from any thread, one drain per frame,
// posting order, failures, and a world's end.
#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/economy/MainThreadEventExecutor.h"

namespace {

using mallowby::MainThreadEventExecutor;

// The explicit order in the destructor matters. The world is reset while the sink is still
// attached, so lines logged during its tear-down still land in log; left to member destruction,
// the world would go only after RemoveSink. The sink is likewise added before the world is built.
struct QueueWorld {
  QueueWorld() {
    mb::Log::AddSink(&log);
    world = std::make_unique<mb::World>();
    world->CreateScene("Main");
  }
  ~QueueWorld() {
    world.reset();
    mb::Log::RemoveSink(&log);
  }
  void Step() { world->Step(1.0f / 60.0f); }
  mb::MemorySink log;
  std::unique_ptr<mb::World> world;
};

// Looks at root objects only, so an object of that name below another one is not counted.
int ObjectsNamed(mb::World& world, const char* name) {
  std::vector<mb::GameObject*> roots;
  world.RootObjects(roots);
  int n = 0;
  for (auto* r : roots) n += r->Name() == name ? 1 : 0;
  return n;
}

TEST(MainThreadEventExecutor, InitializeTwiceMakesOneObjectThatSurvivesSceneLoads) {
  QueueWorld w;
  MainThreadEventExecutor::Initialize(*w.world);
  MainThreadEventExecutor::Initialize(*w.world);
  EXPECT_EQ(ObjectsNamed(*w.world, "MainThreadEventExecutor"), 1);
  ASSERT_NE(MainThreadEventExecutor::Instance(), nullptr);
  // No scene is loaded here. Living in the world's surviving scene stands in for outliving a load.
  EXPECT_EQ(MainThreadEventExecutor::Instance()->GetGameObject().GetScene(), w.world->SurviveSceneIfAny());
}

TEST(MainThreadEventExecutor, WorkPostedBeforeInitializeWaitsForTheFirstFrameWithTheObject) {
  QueueWorld w;
  std::vector<int> ran;
  // Execute is static and needs no object. The action goes into a queue that no component of this
  // world drains yet, so the first Step leaves it waiting and the first Step after Initialize runs
  // it.
  MainThreadEventExecutor::Execute([&] { ran.push_back(1); });
  w.Step();
  EXPECT_TRUE(ran.empty());
  MainThreadEventExecutor::Initialize(*w.world);
  w.Step();
  EXPECT_EQ(ran, std::vector<int>{1});
}

TEST(MainThreadEventExecutor, AnActionThatPostsRunsItsWorkOneFrameLater) {
  QueueWorld w;
  MainThreadEventExecutor::Initialize(*w.world);
  std::vector<int> ran;
  MainThreadEventExecutor::Execute([&] {
    ran.push_back(1);
    // This post happens while the first frame's drain is running. That frame runs 1 and 2 and
    // leaves 3 for the next one. If a drain went on until the queue was empty, 3 would run in the
    // first frame, and an action that posts itself again would never let the frame end.
    MainThreadEventExecutor::Execute([&] { ran.push_back(3); });
  });
  MainThreadEventExecutor::Execute([&] { ran.push_back(2); });
  w.Step();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  w.Step();
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST(MainThreadEventExecutor, AFailingActionEndsThatFramesDrainWithOneLineAndTheNextFrameDrains) {
  QueueWorld w;
  MainThreadEventExecutor::Initialize(*w.world);
  std::vector<int> ran;
  MainThreadEventExecutor::Execute([&] { ran.push_back(1); });
  MainThreadEventExecutor::Execute([] { throw std::runtime_error("boom"); });
  MainThreadEventExecutor::Execute([&] { ran.push_back(2); });  // dropped with its batch
  w.Step();
  EXPECT_EQ(ran, std::vector<int>{1});
  EXPECT_EQ(w.log.CountContaining("[MainThreadEventExecutor] An action failed"), 1u);
  EXPECT_TRUE(w.log.Contains("boom"));
  // Posted after the failure to show that a throwing action costs only its own batch: the
  // component still drains on the next frame, giving 1 and 3 without the dropped 2.
  MainThreadEventExecutor::Execute([&] { ran.push_back(3); });
  w.Step();
  EXPECT_EQ(ran, (std::vector<int>{1, 3}));
  EXPECT_EQ(MainThreadEventExecutor::PendingCount(), 0u);
}

TEST(MainThreadEventExecutor, AWorldsEndLeavesNoInstanceAndDropsItsWaitingWork) {
  // Declared outside the inner scope because the waiting action holds a reference to it and must
  // have a live target even if it wrongly ran in the next world.
  bool oldRan = false;
  {
    QueueWorld w;
    MainThreadEventExecutor::Initialize(*w.world);
    w.Step();
    // Posted after the last Step of this world, so it is still waiting when the scope ends and the
    // world is destroyed.
    MainThreadEventExecutor::Execute([&] { oldRan = true; });
  }
  EXPECT_EQ(MainThreadEventExecutor::Instance(), nullptr);
  EXPECT_EQ(MainThreadEventExecutor::PendingCount(), 0u);
  QueueWorld next;
  MainThreadEventExecutor::Initialize(*next.world);
  // An action left over from the first world would run in this drain and set oldRan.
  next.Step();
  EXPECT_FALSE(oldRan);
  EXPECT_EQ(ObjectsNamed(*next.world, "MainThreadEventExecutor"), 1);
}

// Eight posting threads against frames stepping on this thread: every action runs exactly once, on
// this thread, and each thread's actions run in the order it posted them. Built under
// ThreadSanitizer by the test command, which also checks the queue for data races.
TEST(MainThreadEventExecutor, EightThreadsOfAHundredThousandActionsEachRunOnceInOrderOnTheMainThread) {
  constexpr int kThreads = 8;
  constexpr int kPerThread = 100000;
  QueueWorld w;
  MainThreadEventExecutor::Initialize(*w.world);
  const std::thread::id mainThread = std::this_thread::get_id();
  std::vector<int> next(kThreads, 0);  // main thread only
  // Plain ints are enough because they are touched only inside actions, which are expected to run
  // on the stepping thread, and read after the last drain.
  int ran = 0, outOfOrder = 0, offThread = 0;
  std::atomic<int> done{0};
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    posters.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        // t and i are copied because the poster's loop has usually moved on by the time the action
        // runs.
        MainThreadEventExecutor::Execute([&, t, i] {
          if (std::this_thread::get_id() != mainThread) ++offThread;
          if (next[t] != i) ++outOfOrder;
          // Continues from the number just seen, so one gap counts once: if 1 is skipped, action 2
          // meets next 1 and is counted, next becomes 3, and action 3 matches again.
          next[t] = i + 1;
          ++ran;
        });
      }
      // Raised after the thread's last post, so once the stepping loop reads 8, every action has
      // been queued.
      done.fetch_add(1);
    });
  }
  while (done.load() < kThreads) w.Step();
  for (auto& p : posters) p.join();
  // The last posts may have arrived after the loop's final drain began, so one more frame is
  // needed before the totals are read.
  w.Step();
  EXPECT_EQ(ran, kThreads * kPerThread);
  EXPECT_EQ(outOfOrder, 0);
  EXPECT_EQ(offThread, 0);
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(next[t], kPerThread) << "thread " << t;
  w.Step();
  EXPECT_EQ(ran, kThreads * kPerThread);  // nothing ran twice
}

}  // namespace
