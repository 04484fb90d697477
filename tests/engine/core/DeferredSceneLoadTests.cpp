// Scene loads under the deferred policy of builds without threads: the file is read and parsed on
// the main thread when the load's turn comes, and every operation finishes in the same order and on
// the same frame as with blocking background loads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "tests/engine/core/CoreTestKit.h"

namespace {

std::string OneObjectScene(const std::string& object) {
  return R"({"objects": [{"name": ")" + object + R"(", "components": [{"type": "TestRecorder"}]}]})";
}

// Runs a queue of operations (one asked from a completion callback) and notes each completion with
// its frame and result.
std::vector<std::string> RunOperations(mb::SceneLoadPolicy policy, bool blocking) {
  mbtest::RegisterTestRecorder();
  mb::MemorySink log;
  mb::ScopedLogSink scope{log};
  mb::World world;
  world.Scenes().SetLoadPolicy(policy);
  world.Scenes().SetBlockingLoads(blocking);
  for (const char* n : {"A", "B", "C"}) world.Assets().AddSceneText(n, OneObjectScene(std::string("In") + n));
  world.Assets().AddSceneText("Broken", R"({"objects": [{"name": )");
  std::vector<std::string> notes;
  auto note = [&](const std::string& what) {
    return [&, what](mb::SceneOperation& op) {
      std::string loaded;
      for (const auto& s : world.LoadedScenes()) loaded += s->Name() + ",";
      notes.push_back(what + (op.Succeeded() ? " ok" : " failed") + " at " +
                      std::to_string(world.GetTime().frameCount) + " [" + loaded + "]");
    };
  };
  world.Scenes().LoadSceneAsync("A", mb::LoadSceneMode::Additive)->OnCompleted([&](mb::SceneOperation& op) {
    note("A")(op);
    world.Scenes().LoadSceneAsync("C", mb::LoadSceneMode::Single)->OnCompleted(note("C"));
  });
  world.Scenes().LoadSceneAsync("Broken", mb::LoadSceneMode::Single)->OnCompleted(note("Broken"));
  world.Scenes().LoadSceneAsync("B", mb::LoadSceneMode::Additive)->OnCompleted(note("B"));
  world.Scenes().UnloadSceneAsync("A")->OnCompleted(note("unload A"));
  for (int frame = 0; frame < 600 && world.Scenes().HasPending(); ++frame) world.Step(1.0f / 60);
  EXPECT_FALSE(world.Scenes().HasPending());
  return notes;
}

// Without threads (the browser's build) the background loads are taken as deferred ones: there the
// test holds that a load asked for in the background still finishes, and in the same order.
TEST(DeferredSceneLoads, FinishLikeBlockingLoadsInOrderOnTheSameFrames) {
  const auto blocking = RunOperations(mb::SceneLoadPolicy::Background, true);
  ASSERT_EQ(blocking.size(), 5u);
  EXPECT_EQ(RunOperations(mb::SceneLoadPolicy::Deferred, false), blocking) << "without blocking";
  EXPECT_EQ(RunOperations(mb::SceneLoadPolicy::Deferred, true), blocking) << "with blocking";
}

TEST(DeferredSceneLoads, ProgressStaysAtZeroUntilTheLoadIsDone) {
  mbtest::RegisterTestRecorder();
  mb::World world;
  world.Scenes().SetLoadPolicy(mb::SceneLoadPolicy::Deferred);
  world.Assets().AddSceneText("A", OneObjectScene("InA"));
  auto op = world.Scenes().LoadSceneAsync("A", mb::LoadSceneMode::Additive);
  EXPECT_EQ(op->Progress(), 0.0f);
  world.Step(1.0f / 60);
  EXPECT_TRUE(op->IsDone()) << "ready at its turn: a deferred parse never keeps a load waiting";
  EXPECT_EQ(op->Progress(), 1.0f);
  EXPECT_NE(world.FindByPath("InA"), nullptr);
}

}  // namespace
