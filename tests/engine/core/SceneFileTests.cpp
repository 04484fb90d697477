// Scene and prefab files: every kind of field, references by path, prefab instances with overrides,
// instantiation at a placement, and broken files that must create nothing and log one line.
#include <gtest/gtest.h>

#include "engine/EngineTypes.h"
#include "engine/core/Assets.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Serialization.h"
#include "engine/core/World.h"
#include "tests/engine/core/CoreTestKit.h"

namespace {

// The order matters: files may give a mood by index as well as by name.
enum class Mood { Calm, Angry, Sleepy };

}  // namespace

template <>
struct mb::EnumNames<Mood> {
  // The position in this array is the enum value, so it must follow the declaration above. Index 2
  // reads as Sleepy, and 3 is the first index that is refused.
  static constexpr const char* names[] = {"Calm", "Angry", "Sleepy"};
};

namespace {

using mbtest::JournalText;
using mbtest::TestRecorder;

// Holds a member for each kind of field the loader can read, so that one file can exercise them
// together.
class TestFieldBag : public mb::Component {
 public:
  float speed = 0;
  int count = 0;
  bool flag = false;
  std::string text;
  mb::Vec2 v2;
  mb::Vec3 v3;
  mb::Quat rot;
  mb::Color color, tint;
  Mood mood = Mood::Calm, mood2 = Mood::Calm;
  std::vector<int> numbers;
  // Three handles of one type, because the tests fill them with three forms of path: from the
  // scene root, "." for the own object and "./" for something below it.
  mb::Ref<mb::GameObject> target, self, child;
  mb::Ref<TestRecorder> recorder;
  std::vector<mb::Ref<mb::GameObject>> targets;
  mb::Prefab prefab;

  // Connects the keys used in files to the members. A key that is not described here, such as
  // "nope" in the broken cases, makes the load fail, so a new member needs an entry before a file
  // can set it.
  static void Describe(mb::TypeBuilder<TestFieldBag>& t) {
    t.Field("speed", &TestFieldBag::speed).Field("count", &TestFieldBag::count).Field("flag", &TestFieldBag::flag);
    t.Field("text", &TestFieldBag::text).Field("v2", &TestFieldBag::v2).Field("v3", &TestFieldBag::v3);
    t.Field("rot", &TestFieldBag::rot).Field("color", &TestFieldBag::color).Field("tint", &TestFieldBag::tint);
    t.Field("mood", &TestFieldBag::mood).Field("mood2", &TestFieldBag::mood2).Field("numbers", &TestFieldBag::numbers);
    t.Field("target", &TestFieldBag::target).Field("self", &TestFieldBag::self).Field("child", &TestFieldBag::child);
    t.Field("recorder", &TestFieldBag::recorder).Field("targets", &TestFieldBag::targets);
    t.Field("prefab", &TestFieldBag::prefab);
  }
};

// Tolerance for positions that have gone through float arithmetic. Angles are compared with a
// wider 0.01 degrees.
constexpr float kEps = 1e-4f;

class SceneFiles : public mbtest::WorldTest {
 protected:
  void SetUp() override {
    // The base step comes first: it registers TestRecorder, which the Coin prefab uses, and
    // empties the journal.
    WorldTest::SetUp();
    mb::ComponentRegistry::Instance().Add<TestFieldBag>("TestFieldBag");
    // Blocking loads make one frame enough for Load to finish.
    world.Scenes().SetBlockingLoads(true);
    world.Layers().Add("Player");
    // The target "Model" is a path from the prefab's root, so the bag on Model refers to its own
    // object. The root's height of 1 lets tests tell the prefab's placement from one given by an
    // instance.
    world.Assets().AddPrefabText("Coin", R"({"name": "Coin", "tag": "Coin",
      "transform": {"position": [0, 1, 0]},
      "components": [{"type": "TestRecorder", "label": "coin"}],
      "children": [{"name": "Model", "components": [{"type": "TestRecorder", "label": "model"},
                                                    {"type": "TestFieldBag", "target": "Model", "speed": 3}]}]})");
  }
  // Loads a scene text additively and runs the frame that activates it.
  std::shared_ptr<mb::SceneOperation> Load(const std::string& name, const std::string& text,
                                           mb::LoadSceneMode mode = mb::LoadSceneMode::Additive) {
    world.Assets().AddSceneText(name, text);
    auto op = world.Scenes().LoadSceneAsync(name, mode);
    // EXPECT is used because ASSERT needs a function that returns void. A null operation is
    // therefore still possible below, which is why op is tested before IsDone.
    EXPECT_TRUE(op);
    Frames(1);
    // Done does not mean successful: broken files come through here too and must also finish
    // within the frame. Callers check Succeeded themselves.
    EXPECT_TRUE(op && op->IsDone());
    return op;
  }
};

TEST_F(SceneFiles, EveryFieldKindIsRead) {
  // The values cover the alternative spellings: a single number or three for a scale, a hex string
  // or an array for a colour, a name or an index for an enum. Holder refers to Other, which comes
  // later in the file, so references can be resolved only once the objects exist.
  auto op = Load("Fields", R"({"name": "Fields", "objects": [
    {"name": "Holder", "tag": "Enemy", "layer": "Player",
     "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": 2},
     "components": [{"type": "TestFieldBag", "speed": 1.5, "count": 7, "flag": true, "text": "hi",
                     "v2": [1, 2], "v3": [1, 2, 3], "rot": [0, 0, 90], "color": "#FF000080", "tint": [0, 0.5, 1],
                     "mood": "Angry", "mood2": 2, "numbers": [4, 5, 6],
                     "target": "Other/Inner", "self": ".", "child": "./Kid", "recorder": "Other",
                     "targets": ["Other", "Holder/Kid"], "prefab": "Coin"}],
     "children": [{"name": "Kid", "transform": {"scale": [1, 2, 3]}}]},
    {"name": "Other", "components": [{"type": "TestRecorder", "label": "other", "enabled": false}],
     "children": [{"name": "Inner", "active": false}]}]})");
  // A failed load would leave nothing to inspect, so the test stops here in that case.
  ASSERT_TRUE(op->Succeeded());
  EXPECT_EQ(Errors(), 0u);
  mb::GameObject* holder = world.FindByPath("Holder");
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->Tag(), "Enemy");
  EXPECT_EQ(holder->Layer(), world.Layers().IndexOf("Player"));
  EXPECT_NEAR(holder->GetTransform().LocalPosition().y, 2, kEps);
  // The three rotation numbers are Euler angles in degrees.
  EXPECT_NEAR(holder->GetTransform().LocalEulerAngles().y, 90, 0.01f);
  // The single number 2 applies to all three axes.
  EXPECT_EQ(holder->GetTransform().LocalScale(), mb::Vec3(2, 2, 2));
  EXPECT_EQ(world.FindByPath("Holder/Kid")->GetTransform().LocalScale(), mb::Vec3(1, 2, 3));

  auto* bag = holder->GetComponent<TestFieldBag>();
  ASSERT_NE(bag, nullptr);
  EXPECT_EQ(bag->TypeName(), "TestFieldBag");
  EXPECT_FLOAT_EQ(bag->speed, 1.5f);
  EXPECT_EQ(bag->count, 7);
  EXPECT_TRUE(bag->flag);
  EXPECT_EQ(bag->text, "hi");
  EXPECT_EQ(bag->v2, mb::Vec2(1, 2));
  EXPECT_EQ(bag->v3, mb::Vec3(1, 2, 3));
  EXPECT_NEAR(bag->rot.EulerAngles().z, 90, 0.01f);
  EXPECT_FLOAT_EQ(bag->color.r, 1);
  EXPECT_FLOAT_EQ(bag->color.g, 0);
  // The last two hex digits are alpha: 80 in hex is 128, and 128 / 255 is about 0.502.
  EXPECT_NEAR(bag->color.a, 128 / 255.0f, 1e-6f);
  // A colour array with three elements gets an alpha of 1.
  EXPECT_EQ(bag->tint, mb::Color(0, 0.5f, 1, 1));
  EXPECT_EQ(bag->mood, Mood::Angry);
  EXPECT_EQ(bag->mood2, Mood::Sleepy);
  EXPECT_EQ(bag->numbers, (std::vector<int>{4, 5, 6}));
  // Inner is inactive, which does not hide it from reference lookup.
  EXPECT_EQ(bag->target.Get(), world.FindByPath("Other/Inner"));
  EXPECT_EQ(bag->self.Get(), holder);
  EXPECT_EQ(bag->child.Get(), world.FindByPath("Holder/Kid"));
  // The file gives just the object's path; the field's type decides which component on that object
  // is taken.
  ASSERT_TRUE(bag->recorder);
  EXPECT_EQ(bag->recorder->label, "other");
  EXPECT_FALSE(bag->recorder->Enabled());
  ASSERT_EQ(bag->targets.size(), 2u);
  EXPECT_EQ(bag->targets[0].Get(), world.FindByPath("Other"));
  // Without a leading "." a path starts at the scene's root, even when it names the holder's own
  // child.
  EXPECT_EQ(bag->targets[1].Get(), world.FindByPath("Holder/Kid"));
  EXPECT_EQ(bag->prefab.Name(), "Coin");
  EXPECT_FALSE(world.FindByPath("Other/Inner")->ActiveSelf());
  EXPECT_EQ(JournalText(), "other.Awake");  // disabled: awake, but no OnEnable
}

TEST_F(SceneFiles, PrefabInstancesTakeOverridesAddedComponentsAndChildren) {
  // The first instance changes placement, name, a child and its components; the second takes the
  // prefab as it is, to show that overrides do not leak into it.
  auto op = Load("Coins", R"({"objects": [
    {"prefab": "Coin", "name": "Coin-2", "transform": {"position": [5, 0, 0]},
     "overrides": [{"path": "Model", "active": false,
                    "components": [{"type": "TestRecorder", "label": "renamed"}, {"type": "TestFieldBag", "speed": 9}]}],
     "components": [{"type": "TestFieldBag", "target": "Coin-2/Model"}],
     "children": [{"name": "Extra"}]},
    {"prefab": "Coin"}]})");
  ASSERT_TRUE(op->Succeeded());
  mb::GameObject* coin = world.FindByPath("Coin-2");
  ASSERT_NE(coin, nullptr);
  EXPECT_EQ(coin->Tag(), "Coin");
  EXPECT_EQ(coin->GetTransform().LocalPosition(), mb::Vec3(5, 0, 0));  // the instance's placement wins
  mb::GameObject* model = coin->Find("Model");
  ASSERT_NE(model, nullptr);
  EXPECT_FALSE(model->ActiveSelf());
  // The override edits the recorder that the prefab already has.
  EXPECT_EQ(model->GetComponent<TestRecorder>()->label, "renamed");
  auto* modelBag = model->GetComponent<TestFieldBag>();
  // Speed goes from 3 to 9, while the target, which the override does not mention, keeps the
  // prefab's value.
  EXPECT_FLOAT_EQ(modelBag->speed, 9);
  EXPECT_EQ(modelBag->target.Get(), model);  // the prefab's own reference, relative to its root
  // This path was written in the scene file, so it starts at the scene root and uses the
  // instance's new name, Coin-2. The prefab's own path, "Model", leads to the same object.
  EXPECT_EQ(coin->GetComponent<TestFieldBag>()->target.Get(), model);
  ASSERT_EQ(coin->GetTransform().ChildCount(), 2u);
  // Children added by an instance come after those of the prefab.
  EXPECT_EQ(coin->GetTransform().GetChild(1)->GetGameObject().Name(), "Extra");
  // The second, plain instance keeps the prefab's own values.
  mb::GameObject* plain = world.FindByPath("Coin");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->GetTransform().LocalPosition(), mb::Vec3(0, 1, 0));
  EXPECT_TRUE(plain->Find("Model")->ActiveSelf());
  // The two coin roots wake, but only one model does, because the override switched off the model
  // of Coin-2 before anything woke.
  EXPECT_EQ(JournalText(), "coin.Awake coin.OnEnable coin.Awake coin.OnEnable model.Awake model.OnEnable");
}

TEST_F(SceneFiles, AnOverrideMayReplaceAnArrayOfReferences) {
  // Paths inside the prefab start at its root, so they are plain "A" and "B". The override in the
  // scene needs "Squad/" in front.
  world.Assets().AddPrefabText("Squad", R"({"name": "Squad",
    "components": [{"type": "TestFieldBag", "targets": ["A", "B"]}],
    "children": [{"name": "A"}, {"name": "B"}, {"name": "C"}]})");
  auto op = Load("Squads", R"({"objects": [{"prefab": "Squad", "overrides": [
    {"components": [{"type": "TestFieldBag", "targets": ["Squad/C", "Squad/A", "Squad/B", "Squad/C"]}]}]}]})");
  ASSERT_TRUE(op->Succeeded());
  mb::GameObject* squad = world.FindByPath("Squad");
  auto& targets = squad->GetComponent<TestFieldBag>()->targets;
  // Four entries and not six: the override replaces the prefab's two references and does not
  // append to them. C is listed twice, and both entries are kept.
  ASSERT_EQ(targets.size(), 4u);
  EXPECT_EQ(targets[0].Get(), squad->Find("C"));
  EXPECT_EQ(targets[1].Get(), squad->Find("A"));
  EXPECT_EQ(targets[2].Get(), squad->Find("B"));
  EXPECT_EQ(targets[3].Get(), squad->Find("C"));
}

TEST_F(SceneFiles, InstantiateWakesAtOncePlacesAndParents) {
  mb::Prefab coin = world.LoadPrefab("Coin");
  ASSERT_TRUE(coin);
  mb::GameObject* holder = world.CreateGameObject("Holder");
  // The parent is moved away from the origin so that world and local placement give different
  // numbers.
  holder->GetTransform().SetLocalPosition({10, 0, 0});
  mb::GameObject* copy = world.Instantiate(coin, {1, 2, 3}, mb::Quat::Euler(0, 90, 0), &holder->GetTransform());
  ASSERT_NE(copy, nullptr);
  // The hooks have run by the time Instantiate returns, parent before child, with no frame needed.
  EXPECT_EQ(JournalText(), "coin.Awake coin.OnEnable model.Awake model.OnEnable");
  EXPECT_EQ(copy->Parent(), holder);
  EXPECT_NEAR(copy->GetTransform().Position().x, 1, kEps);  // the placement is in world space
  // A world x of 1 under a parent at 10 means a local x of -9.
  EXPECT_NEAR(copy->GetTransform().LocalPosition().x, -9, kEps);
  EXPECT_NEAR(copy->GetTransform().EulerAngles().y, 90, 0.01f);
  // The reference leads into this copy, not into the prefab or another copy.
  EXPECT_EQ(copy->Find("Model")->GetComponent<TestFieldBag>()->target.Get(), copy->Find("Model"));
  // Without a placement the prefab's own local placement applies under the parent.
  mb::GameObject* plain = world.Instantiate(coin, &holder->GetTransform());
  // The prefab's local (0, 1, 0) under a parent at (10, 0, 0) gives (10, 1, 0) in the world.
  EXPECT_NEAR(plain->GetTransform().Position().x, 10, kEps);
  EXPECT_NEAR(plain->GetTransform().Position().y, 1, kEps);
  // Each copy is its own object.
  EXPECT_NE(plain->Find("Model"), copy->Find("Model"));
  EXPECT_FALSE(world.LoadPrefab("Missing"));
  // The missing prefab logs the one error, so the two instantiations before it logged none.
  EXPECT_EQ(Errors(), 1u);
}

TEST_F(SceneFiles, AFailedSingleLoadKeepsTheLoadedScenes) {
  Load("Old", R"({"objects": [{"name": "Survivor"}]})");
  // A single-mode load normally replaces what is loaded. Here it fails, so the old scene must not
  // be given up before the new one has been built.
  auto op = Load("Broken", R"({"objects": [{"name": "X", "components": [{"type": "NoSuchType"}]}]})",
                 mb::LoadSceneMode::Single);
  EXPECT_FALSE(op->Succeeded());
  EXPECT_NE(world.FindByPath("Survivor"), nullptr);
  EXPECT_EQ(world.ActiveScene()->Name(), "Old");
  // The failed scene must not remain in the list next to the old one.
  EXPECT_EQ(world.LoadedScenes().size(), 1u);
}

struct BrokenCase {
  const char* what;
  const char* objects;  // the scene's "objects" array
  const char* path;     // the JSON path the error line must name
};

// Joins the scene fixture with a parameter, so each case runs in a fresh world that already has
// the Coin prefab and the Player layer.
class BrokenSceneFiles : public SceneFiles, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenSceneFiles, CreateNothingAndLogOneLineNamingFileAndPath) {
  const BrokenCase& c = GetParam();
  size_t objectsBefore = world.Objects().Count();
  // The case's text is placed in the file as it stands, which lets the last case supply an object
  // where an array is expected.
  auto op = Load("Broken", std::string(R"({"name": "Broken", "objects": )") + c.objects + "}");
  EXPECT_FALSE(op->Succeeded()) << c.what;
  EXPECT_EQ(world.FindScene("Broken"), nullptr);
  // Objects built before the fault was met must be taken away again.
  EXPECT_EQ(world.Objects().Count(), objectsBefore) << c.what;
  EXPECT_EQ(JournalText(), "") << c.what;  // nothing woke
  // A fatal check, because the next line reads the last log entry. One broken file must give one
  // error, not a chain of them.
  ASSERT_EQ(Errors(), 1u) << c.what;
  const std::string line = log.Entries().back().line;
  // Text registered from memory is reported under "memory:" and its name, in the place of a file
  // name.
  EXPECT_NE(line.find("memory:Broken"), std::string::npos) << line;
  EXPECT_NE(line.find(c.path), std::string::npos) << c.what << ": " << line;
}

// Indices in the paths count from zero, so in [".", "Ghost"] the first entry resolves and the
// fault is at targets/1. A float ends near 3.4e38, so 1e39 is refused, just as 1e30 is for an int.
// Mood has three names, which makes 3 the first bad index, and "#12345" has five digits where the
// colour read elsewhere has eight. The case with Tree fails at its third object, after a nested
// tree and a prefab instance, and so tests that finished objects are withdrawn.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenSceneFiles,
    ::testing::Values(
        BrokenCase{"unknown type", R"([{"components": [{"type": "NoSuchType"}]}])", "/objects/0/components/0/type"},
        BrokenCase{"unknown field", R"([{"components": [{"type": "TestFieldBag", "nope": 1}]}])",
                   "/objects/0/components/0/nope"},
        BrokenCase{"unknown reference",
                   R"([{"name": "A"}, {"components": [{"type": "TestFieldBag", "target": "A/Missing"}]}])",
                   "/objects/1/components/0/target"},
        BrokenCase{"referenced object lacks the component",
                   R"([{"name": "A"}, {"components": [{"type": "TestFieldBag", "recorder": "A"}]}])",
                   "/objects/1/components/0/recorder"},
        BrokenCase{"unknown reference in an array",
                   R"([{"components": [{"type": "TestFieldBag", "targets": [".", "Ghost"]}]}])",
                   "/objects/0/components/0/targets/1"},
        BrokenCase{"unknown layer", R"([{"layer": "Ghosts"}])", "/objects/0/layer"},
        BrokenCase{"unknown prefab", R"([{"prefab": "NoSuchPrefab"}])", "/objects/0/prefab"},
        BrokenCase{"unknown prefab template field", R"([{"components": [{"type": "TestFieldBag", "prefab": "Nope"}]}])",
                   "/objects/0/components/0/prefab"},
        BrokenCase{"string for a number", R"([{"components": [{"type": "TestFieldBag", "speed": "fast"}]}])",
                   "/objects/0/components/0/speed"},
        BrokenCase{"fraction for an integer", R"([{"components": [{"type": "TestFieldBag", "count": 1.5}]}])",
                   "/objects/0/components/0/count"},
        BrokenCase{"integer out of range", R"([{"components": [{"type": "TestFieldBag", "count": 1e30}]}])",
                   "/objects/0/components/0/count"},
        // Numbers beyond a float would reach physics and rendering as infinity.
        BrokenCase{"float out of range", R"([{"components": [{"type": "TestFieldBag", "speed": -1e39}]}])",
                   "/objects/0/components/0/speed"},
        BrokenCase{"vector element out of range", R"([{"transform": {"position": [0, 1e39, 0]}}])",
                   "/objects/0/transform/position/1"},
        BrokenCase{"uniform scale out of range", R"([{"transform": {"scale": 1e39}}])", "/objects/0/transform/scale"},
        BrokenCase{"short vector", R"([{"components": [{"type": "TestFieldBag", "v3": [1, 2]}]}])",
                   "/objects/0/components/0/v3"},
        BrokenCase{"unknown enum name", R"([{"components": [{"type": "TestFieldBag", "mood": "Grumpy"}]}])",
                   "/objects/0/components/0/mood"},
        BrokenCase{"enum index out of range", R"([{"components": [{"type": "TestFieldBag", "mood": 3}]}])",
                   "/objects/0/components/0/mood"},
        BrokenCase{"bad colour", R"([{"components": [{"type": "TestFieldBag", "color": "#12345"}]}])",
                   "/objects/0/components/0/color"},
        BrokenCase{"bad array element", R"([{"components": [{"type": "TestFieldBag", "numbers": [1, "x"]}]}])",
                   "/objects/0/components/0/numbers/1"},
        BrokenCase{"unknown object entry", R"([{"colour": "red"}])", "/objects/0/colour"},
        BrokenCase{"unknown transform entry", R"([{"transform": {"skew": 1}}])", "/objects/0/transform/skew"},
        BrokenCase{"enabled not a bool", R"([{"components": [{"type": "TestRecorder", "enabled": 1}]}])",
                   "/objects/0/components/0/enabled"},
        BrokenCase{"override of a missing child", R"([{"prefab": "Coin", "overrides": [{"path": "Nope"}]}])",
                   "/objects/0/overrides/0/path"},
        BrokenCase{"override of a missing component",
                   R"([{"prefab": "Coin", "overrides": [{"components": [{"type": "TestFieldBag"}]}]}])",
                   "/objects/0/overrides/0/components/0/type"},
        BrokenCase{"failure after objects with children were built",
                   R"([{"name": "Tree", "children": [{"name": "Branch", "children": [{"name": "Leaf"}]}]},
                       {"prefab": "Coin"},
                       {"components": [{"type": "NoSuchType"}]}])",
                   "/objects/2/components/0/type"},
        BrokenCase{"objects not an array", R"({"name": "x"})", "/objects"}));

TEST_F(SceneFiles, TextThatIsNotJsonFailsWithOneLine) {
  // The text breaks off inside the array, so there is no document to point into, and the test asks
  // just for the file's name.
  auto op = Load("Broken", R"({"objects": [)");
  EXPECT_FALSE(op->Succeeded());
  ASSERT_EQ(Errors(), 1u);
  EXPECT_NE(log.Entries().back().line.find("memory:Broken"), std::string::npos);
}

TEST_F(SceneFiles, ABrokenPrefabInstantiatesNothing) {
  // Kid and Deep come before the faulty Odd, so a partly built tree has to be removed, grandchild
  // included.
  world.Assets().AddPrefabText("Bad", R"({"name": "Bad", "children": [{"name": "Kid", "children": [{"name": "Deep"}]},
    {"name": "Odd", "components": [{"type": "TestFieldBag", "target": "Nowhere"}]}]})");
  size_t before = world.Objects().Count();
  mb::Prefab bad = world.LoadPrefab("Bad");
  ASSERT_TRUE(bad);  // valid JSON: the problem shows only when instantiating
  // Instantiate reports the failure by returning null, so callers must check the result.
  EXPECT_EQ(world.Instantiate(bad), nullptr);
  EXPECT_EQ(world.Objects().Count(), before);
  ASSERT_EQ(Errors(), 1u);
  // The path counts from the prefab's own root: Odd is its second child, hence /children/1.
  EXPECT_NE(log.Entries().back().line.find("memory:Bad /children/1/components/0/target"), std::string::npos)
      << log.Entries().back().line;
}

// The line names the file the bad reference is written in, a prefab two instances deep, and where
// each instance sits, innermost first, so that the author knows which file to open.
TEST_F(SceneFiles, ABadReferenceInsideAPrefabNamesThePrefabAndWhereItIsUsed) {
  // "Wire" does not exist below Lamp. This is the only fault in the three files.
  world.Assets().AddPrefabText("Lamp", R"({"name": "Lamp", "children": [
    {"name": "Bulb", "components": [{"type": "TestFieldBag", "target": "Wire"}]}]})");
  // Lamp is the second child here, after Base, which gives /children/1 in the trail. The scene
  // below uses Post as its second object, which gives /objects/1.
  world.Assets().AddPrefabText("Post", R"({"name": "Post", "children": [{"name": "Base"}, {"prefab": "Lamp"}]})");
  auto op = Load("Street", R"({"name": "Street", "objects": [{"name": "Kerb"}, {"prefab": "Post"}]})");
  EXPECT_FALSE(op->Succeeded());
  ASSERT_EQ(Errors(), 1u);
  // The whole line is compared, since the order matters: first the file and field at fault, then
  // the instance of Lamp inside Post, then that of Post inside Street.
  EXPECT_EQ(log.Entries().back().line,
            "[Assets] memory:Lamp /children/0/components/0/target: no object at \"Wire\" "
            "(instance at memory:Post /children/1, memory:Street /objects/1)");
}

// Every world asks for the engine's catalogue; only the first call adds it. Adding it again would
// replace the field descriptions a load on another thread may be reading.
TEST(EngineCatalogue, IsAddedOnceHoweverManyWorldsAskForIt) {
  // Constructing a world is enough to register the engine's types, so the lookup below needs no
  // further setup.
  mb::World first;
  const mb::ComponentRegistry& registry = mb::ComponentRegistry::Instance();
  const mb::TypeInfo* box = registry.Find("BoxCollider");
  ASSERT_NE(box, nullptr);
  ASSERT_FALSE(box->fields.empty());
  // The addresses of the type and of one field are kept, because a rebuilt description could have
  // equal contents but would normally sit elsewhere.
  const mb::FieldInfo* center = box->FindField("center");
  size_t types = 0;
  registry.ForEach([&](const mb::TypeInfo&) { ++types; });

  mb::World second;
  // The direct call has to be as harmless as the one made through a second world.
  mb::RegisterEngineTypes();
  size_t typesAfter = 0;
  registry.ForEach([&](const mb::TypeInfo&) { ++typesAfter; });
  // An unchanged count rules out added types; the address checks below rule out a replaced entry.
  EXPECT_EQ(typesAfter, types);
  EXPECT_EQ(registry.Find("BoxCollider"), box);
  EXPECT_EQ(box->FindField("center"), center) << "the description was rebuilt";
}

}  // namespace
