// The way advertising events reach the main thread: the main-thread queue's drain (empty, and with
// 1 to 10,000 actions posted per frame), posts from 1 and 8 threads, and one rewarded load of the
// test network at latency 0, from the ad manager's request to its loaded work on the main thread.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

#include "bench/AllocCounter.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/economy/AdManager.h"
#include "game/economy/MainThreadEventExecutor.h"
#include "game/economy/RewardReceiver.h"
#include "game/platform/TestAdNetwork.h"

namespace {

using mallowby::MainThreadEventExecutor;

constexpr float kStep = 1.0f / 60.0f;

std::atomic<uint64_t> gRan{0};

// A world whose draining object exists, as the ad manager's start makes it.
struct QueueWorld {
  QueueWorld() {
    MainThreadEventExecutor::Initialize(world);
    drain = MainThreadEventExecutor::Instance();
  }
  mb::World world;
  MainThreadEventExecutor* drain = nullptr;
};

// The frame's drain when nothing was posted: the state of every frame without advertising events.
void BM_DrainEmpty(benchmark::State& state) {
  QueueWorld q;
  uint64_t allocations = 0;
  for (auto _ : state) {
    mb::bench::AllocationScope scope;
    q.drain->Update();
    allocations += scope.Count();
  }
  state.counters["allocs_per_drain"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DrainEmpty);

// N actions posted from the main thread, then one drain runs them: the time is per frame.
void BM_DrainFull(benchmark::State& state) {
  QueueWorld q;
  const int64_t n = state.range(0);
  uint64_t allocations = 0;
  for (auto _ : state) {
    mb::bench::AllocationScope scope;
    for (int64_t i = 0; i < n; ++i)
      MainThreadEventExecutor::Execute([] { gRan.fetch_add(1, std::memory_order_relaxed); });
    q.drain->Update();
    allocations += scope.Count();
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DrainFull)->Arg(1)->Arg(100)->Arg(10000);

// Posts from several threads at once; the first thread also drains now and then, as the main
// thread's frames would, so the queue stays short. The time is per post of one thread.
void BM_PostFromThreads(benchmark::State& state) {
  std::unique_ptr<QueueWorld> q;
  if (state.thread_index() == 0) q = std::make_unique<QueueWorld>();
  uint64_t posted = 0;
  for (auto _ : state) {
    MainThreadEventExecutor::Execute([] { gRan.fetch_add(1, std::memory_order_relaxed); });
    if (q && (++posted & 1023) == 0) q->drain->Update();
  }
  state.SetItemsProcessed(state.iterations());
  // Every thread has left its loop: what is left goes with the world.
  if (q) q->drain->Update();
}
BENCHMARK(BM_PostFromThreads)->Threads(1)->Threads(8)->UseRealTime();

// The character screen as the ad manager tells it of its earn-coins advertisement.
struct LoadWatcher final : mb::Component, mallowby::EarnCoinScreen {
  void SuccessReward() override {}
  void SuccessLoadAd() override { ++loaded; }
  void FailLoadAd() override { ++failed; }
  int loaded = 0, failed = 0;
};

// One rewarded load at latency 0: the ad manager's request, the load on the test network's thread,
// its loaded event queued for the main thread, and the frame whose drain runs the work that tells
// the screen (frames_per_trip: frames it took, 1 when nothing else was queued first).
// Between iterations (untimed) the loaded advertisement is shown and let go of, so that the next
// request loads a new one.
void BM_TestAdRoundTrip(benchmark::State& state) {
  mb::Log::SetStderrLevel(mb::LogLevel::Error);
  {
    mallowby::TestAdSettings settings;
    settings.latencySeconds = 0;
    settings.fillRate = 1;
    mallowby::TestAdClient client(settings);
    client.SetShowHandler([](std::shared_ptr<mallowby::TestAdShowing>) {});
    mb::World world(MB_SOURCE_ASSET_DIR);
    world.Provide<mallowby::AdClient>(&client);
    world.CreateScene("Manager");
    auto* ads = world.CreateGameObject("AdManager")->AddComponent<mallowby::AdManager>();
    auto* screen = world.CreateGameObject("CharacterSelect")->AddComponent<LoadWatcher>();
    ads->RegisterCharacterSelect(*screen, *screen);
    // The adapters answer and every placement loads (within two seconds of real time).
    for (int i = 0; i < 2000 && !ads->LoadedEarnCoinRewardAd(); ++i) {
      world.Step(kStep);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!ads->LoadedEarnCoinRewardAd()) {
      state.SkipWithError("the earn-coins advertisement never loaded");
      return;
    }
    uint64_t frames = 0;
    for (auto _ : state) {
      state.PauseTiming();
      ads->ShowAd(mallowby::AdName::EarnCoin);  // uses the loaded one up
      state.ResumeTiming();
      const int before = screen->loaded;
      ads->ShowAd(mallowby::AdName::EarnCoin);  // nothing loaded: a new load
      // The main thread waits for the network's thread to queue the work, then runs a frame.
      while (screen->loaded == before && screen->failed == 0) {
        while (MainThreadEventExecutor::PendingCount() == 0) std::this_thread::yield();
        world.Step(kStep);
        ++frames;
      }
    }
    if (screen->failed) state.SkipWithError("a load failed at fill rate 1");
    state.counters["frames_per_trip"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    world.Provide<mallowby::AdClient>(nullptr);
  }
  mb::Log::SetStderrLevel(mb::LogLevel::Info);
}
BENCHMARK(BM_TestAdRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
