// Scene operations: the registry, single and additive loads, unloads, request order, progress and
// completion, and the wake/start order of loaded objects.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

#include "engine/core/Assets.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "tests/engine/core/CoreTestKit.h"

namespace {

using mbtest::JournalText;
using mbtest::TestRecorder;

// Drives a world frame by frame and checks how scene requests play out: a request returns an
// operation, stepping a frame carries it out, and the operation then reports its result and runs
// its callbacks. The fixture registers small scenes whose one object holds a TestRecorder, so
// component callbacks show up as text in a shared journal. Loads block in most tests, which makes
// frame counts exact; one test turns that off and polls instead. The last test builds its own
// world over real files in a temporary folder.
std::string OneObjectScene(const std::string& object) {
  return R"({"objects": [{"name": ")" + object + R"(", "components": [{"type": "TestRecorder"}]}]})";
}

class Scenes : public mbtest::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // Blocking loads finish within the stepped frame, so tests can expect a result after Frames(1)
    // instead of waiting on a background load.
    world.Scenes().SetBlockingLoads(true);
    // Scene "A" gets the object "InA", "B" gets "InB" and "C" gets "InC". Tests look these names
    // up by path or in the journal.
    for (const char* n : {"A", "B", "C"}) world.Assets().AddSceneText(n, OneObjectScene(std::string("In") + n));
  }
  std::vector<std::string> Loaded() const {
    std::vector<std::string> out;
    for (const auto& s : world.LoadedScenes()) out.push_back(s->Name());
    return out;
  }
};

TEST_F(Scenes, AnUnknownSceneGivesNoOperation) {
  EXPECT_EQ(world.Scenes().LoadSceneAsync("Nowhere"), nullptr);
  EXPECT_EQ(world.Scenes().UnloadSceneAsync("Nowhere"), nullptr);
  EXPECT_FALSE(world.Scenes().HasPending());
}

TEST_F(Scenes, ALoadTakesAFrameThenCompletesOnTheMainThread) {
  auto op = world.Scenes().LoadSceneAsync("A", mb::LoadSceneMode::Additive);
  ASSERT_TRUE(op);
  EXPECT_EQ(op->Progress(), 0.0f);
  int calls = 0;
  std::thread::id callbackThread;
  // Registered while the operation is still pending, so the callback must wait for the frame
  // below. It captures locals by reference, which works because the frames that run it are stepped
  // inside this test.
  op->OnCompleted([&](mb::SceneOperation& done) {
    ++calls;
    callbackThread = std::this_thread::get_id();
    EXPECT_EQ(&done, op.get());
    EXPECT_NE(world.FindByPath("InA"), nullptr);  // the scene is there when the callback runs
  });
  EXPECT_FALSE(op->IsDone());
  EXPECT_EQ(world.FindByPath("InA"), nullptr);
  Frames(1);
  EXPECT_TRUE(op->IsDone());
  EXPECT_TRUE(op->Succeeded());
  EXPECT_EQ(op->Progress(), 1.0f);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(callbackThread, std::this_thread::get_id());
  int late = 0;
  op->OnCompleted([&](mb::SceneOperation&) { ++late; });  // already done: runs at once
  EXPECT_EQ(late, 1);
  Frames(2);
  EXPECT_EQ(calls, 1);
}

TEST_F(Scenes, ALoadRequestedDuringAFrameCompletesTheNextFrame) {
  std::shared_ptr<mb::SceneOperation> op;
  world.CreateGameObject("Asker")->AddComponent<TestRecorder>()->onUpdate = [&](TestRecorder&) {
    // The recorder updates again in the second frame, so the null check keeps it to a single
    // request.
    if (!op) op = world.Scenes().LoadSceneAsync("A", mb::LoadSceneMode::Additive);
  };
  Frames(1);
  ASSERT_TRUE(op);
  EXPECT_FALSE(op->IsDone());
  Frames(1);
  EXPECT_TRUE(op->IsDone());
}

TEST_F(Scenes, SingleModeReplacesEveryLoadedSceneAndAdditiveAddsOne) {
  world.Scenes().LoadSceneAsync("A", mb::LoadSceneMode::Additive);
  world.Scenes().LoadSceneAsync("B", mb::LoadSceneMode::Additive);
  // One frame is enough for both queued loads. "A" came first and stays active when "B" arrives.
  Frames(1);
  EXPECT_EQ(Loaded(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(world.ActiveScene()->Name(), "A");  // additive loads do not take over the active scene
  world.Scenes().LoadSceneAsync("C", mb::LoadSceneMode::Single);
  Frames(1);
  EXPECT_EQ(Loaded(), (std::vector<std::string>{"C"}));
  EXPECT_EQ(world.ActiveScene()->Name(), "C");
  // The recorder has no label in these scenes, so its journal entries carry the object's name.
  EXPECT_NE(JournalText().find("InA.OnDestroy"), std::string::npos);
  EXPECT_NE(JournalText().find("InB.OnDestroy"), std::string::npos);
}

TEST_F(Scenes, OperationsAreCarriedOutInRequestOrder) {
  std::vector<std::string> order;
  // The returned lambda outlives the call to note, so it copies the pointer what, a parameter that
  // is gone by then, and refers only to order, which lives as long as the test.
  auto note = [&](const char* what) { return [&order, what](mb::SceneOperation&) { order.push_back(what); }; };
  world.Scenes().LoadSceneAsync("A", mb::LoadSceneMode::Additive)->OnCompleted(note("load A"));
  // "A" is not loaded yet at this point. The request still yields an operation because the name is
  // registered, and it succeeds in taking "A" out because the load queued before it runs first.
  world.Scenes().UnloadSceneAsync("A")->OnCompleted(note("unload A"));
  world.Scenes().LoadSceneAsync("B", mb::LoadSceneMode::Additive)->OnCompleted(note("load B"));
  Frames(1);
  EXPECT_EQ(order, (std::vector<std::string>{"load A", "unload A", "load B"}));
  EXPECT_EQ(Loaded(), (std::vector<std::string>{"B"}));
}

TEST_F(Scenes, UnloadingASceneThatIsNotLoadedFailsWithAWarning) {
  auto op = world.Scenes().UnloadSceneAsync("A");
  // A registered but unloaded scene gives an operation that fails later, unlike an unknown name,
  // which gives null at once.
  ASSERT_TRUE(op);
  Frames(1);
  EXPECT_TRUE(op->IsDone());
  EXPECT_FALSE(op->Succeeded());
  EXPECT_EQ(log.Count(mb::LogLevel::Warning), 1u);
}

TEST_F(Scenes, ACompletionCallbackMayRequestTheNextOperation) {
  std::shared_ptr<mb::SceneOperation> second;
  world.Scenes().LoadSceneAsync("A", mb::LoadSceneMode::Additive)->OnCompleted([&](mb::SceneOperation&) {
    // Requested while the first operation is completing, this one is left for the following frame;
    // the checks after Frames(1) rely on that.
    second = world.Scenes().LoadSceneAsync("B", mb::LoadSceneMode::Single);
  });
  Frames(1);
  ASSERT_TRUE(second);
  EXPECT_FALSE(second->IsDone());
  Frames(1);
  EXPECT_EQ(Loaded(), (std::vector<std::string>{"B"}));
}

// The journal shows the labels "one" and "two" from the JSON already in the Awake entries, so
// fields are filled in before Awake. The loading frame brings only Awake and OnEnable, object by
// object and down into children; both Starts come in the next frame, ahead of the first Update.
TEST_F(Scenes, EveryAwakeOfASceneRunsBeforeAnyStartAndAfterAllFieldsAreSet) {
  world.Assets().AddSceneText("Pair", R"({"objects": [
    {"name": "First", "components": [{"type": "TestRecorder", "label": "one"}]},
    {"name": "Second", "children": [{"name": "Kid", "components": [{"type": "TestRecorder", "label": "two"}]}]}]})");
  world.Scenes().LoadSceneAsync("Pair", mb::LoadSceneMode::Additive);
  Frames(1);
  EXPECT_EQ(JournalText(), "one.Awake one.OnEnable two.Awake two.OnEnable");
  Frames(1);
  EXPECT_EQ(JournalText(),
            "one.Awake one.OnEnable two.Awake two.OnEnable one.Start two.Start one.Update two.Update one.LateUpdate "
            "two.LateUpdate");
}

TEST_F(Scenes, AComponentAddedInsideUpdateStartsTheNextFrame) {
  mb::GameObject* host = world.CreateGameObject("Host");
  bool added = false;
  host->AddComponent<TestRecorder>()->onUpdate = [&](TestRecorder&) {
    // Without this guard each later Update would create another "Late" and the second frame's
    // journal would not match.
    if (added) return;
    added = true;
    auto* late = world.CreateGameObject("Late")->AddComponent<TestRecorder>();
    (void)late;
  };
  Frames(1);
  // Late wakes in the middle of Host's Update, as soon as it is added, but gets no Start, Update
  // or LateUpdate in that frame.
  EXPECT_EQ(JournalText(), "Host.Awake Host.OnEnable Host.Start Host.Update Late.Awake Late.OnEnable Host.LateUpdate");
  // Emptying the journal leaves only the second frame in the next comparison, where Late.Start
  // comes before Host.Update although Host is older.
  mbtest::Journal().clear();
  Frames(1);
  EXPECT_EQ(JournalText(), "Late.Start Host.Update Late.Update Host.LateUpdate Late.LateUpdate");
}

TEST_F(Scenes, ProgressRisesFromZeroToOneWithBackgroundLoads) {
  world.Scenes().SetBlockingLoads(false);
  auto op = world.Scenes().LoadSceneAsync("A", mb::LoadSceneMode::Additive);
  std::vector<float> seen;
  // A background load takes an unknown number of frames, so the loop is bounded: up to 2000
  // rounds, each sleeping at least 1 ms while the load is unfinished. A load that hangs fails the
  // assertion below instead of blocking the run.
  for (int i = 0; i < 2000 && !op->IsDone(); ++i) {
    seen.push_back(op->Progress());
    Frames(1);
    if (!op->IsDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(op->IsDone());
  EXPECT_TRUE(op->Succeeded());
  seen.push_back(op->Progress());
  EXPECT_EQ(seen.front(), 0.0f);
  EXPECT_EQ(seen.back(), 1.0f);
  // Equal neighbours pass as sorted, so progress may stand still between frames but may not drop.
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

TEST(SceneFilesOnDisk, ScenesAndPrefabsAreFoundUnderTheAssetRoot) {
  namespace fs = std::filesystem;
  // The process id keeps test processes that run at the same time out of each other's folder.
  fs::path root = fs::temp_directory_path() / ("mb-core-assets-" + std::to_string(::getpid()));
  fs::create_directories(root / "scenes" / "levels");
  fs::create_directories(root / "prefabs");
  fs::create_directories(root / "settings");
  // The temporary stream closes at the end of the statement, so the content is on disk before the
  // world below is built.
  std::ofstream(root / "scenes" / "levels" / "Level1.scene.json")
      << R"({"objects": [{"name": "Coin", "prefab": "Coin", "layer": "Item"}]})";
  std::ofstream(root / "prefabs" / "Coin.prefab.json") << R"({"name": "Coin", "tag": "Coin"})";
  std::ofstream(root / "settings" / "layers.json") << R"({"layers": ["Default", "Item"]})";
  {
    // The inner scope destroys the world before its asset folder is deleted.
    mb::World world(root.string());
    world.Scenes().SetBlockingLoads(true);
    // The scene goes by its file name without ".scene.json", and the "levels" subfolder is not
    // part of the name.
    EXPECT_EQ(world.Assets().SceneNames(), (std::vector<std::string>{"Level1"}));
    EXPECT_TRUE(world.Assets().HasPrefab("Coin"));
    // The index is the position in layers.json: "Default" is 0, "Item" is 1.
    EXPECT_EQ(world.Layers().IndexOf("Item"), 1);
    auto op = world.Scenes().LoadSceneAsync("Level1");
    ASSERT_TRUE(op);
    world.Step(1.0f / 60);
    EXPECT_TRUE(op->Succeeded());
    mb::GameObject* coin = world.FindByPath("Coin");
    ASSERT_NE(coin, nullptr);
    // The tag comes from the prefab and the layer from the scene entry, so this pair shows that
    // both sources end up on one object.
    EXPECT_EQ(coin->Tag(), "Coin");
    EXPECT_EQ(coin->Layer(), 1);
  }
  fs::remove_all(root);
}

}  // namespace
