// Prefabs instantiated from their compiled templates: every built-in prefab builds the same objects
// as the JSON loader builds from its file (names, tags, layers, activity, placement, components in
// order with their flags, the values and references of the game's fields), a refused value is
// reported as the JSON loader reports it, and a warm template's spawn reads no JSON keys and builds
// no JSON paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/AllocCounter.h"
#include "engine/core/Assets.h"
#include "engine/core/PrefabTemplate.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Serialization.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Label.h"
#include "game/gameplay/BlobController.h"
#include "game/gameplay/CoinController.h"
#include "tests/support/GameWorld.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> BuiltInPrefabs() {
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(std::string(MB_SOURCE_ASSET_DIR) + "/prefabs")) {
    const std::string file = e.path().filename().string();
    const std::string suffix = ".prefab.json";
    if (file.size() > suffix.size() && file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0)
      names.push_back(file.substr(0, file.size() - suffix.size()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Where `g` is below `root` ("" for the root itself, "?" outside it or for nothing).
std::string PathBelow(const mb::GameObject* root, const mb::GameObject* g) {
  if (!g) return "(none)";
  std::string p;
  for (const mb::GameObject* at = g; at; at = at->Parent()) {
    if (at == root) return p;
    p = p.empty() ? at->Name() : at->Name() + "/" + p;
  }
  return "?" + p;
}

std::string Num(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.5g", static_cast<double>(v));
  return b;
}

// Everything an instance is made of that a test can see, one line per object.
void Describe(const mb::GameObject* root, const mb::GameObject& g, std::string& out) {
  const mb::Transform& t = g.GetTransform();
  const mb::Vec3 p = t.LocalPosition(), s = t.LocalScale();
  const mb::Quat q = t.LocalRotation();
  out += PathBelow(root, &g) + " tag=" + g.Tag() + " layer=" + std::to_string(g.Layer()) +
         " active=" + std::to_string(g.ActiveSelf()) + " pos=" + Num(p.x) + "," + Num(p.y) + "," + Num(p.z) +
         " rot=" + Num(q.x) + "," + Num(q.y) + "," + Num(q.z) + "," + Num(q.w) + " scale=" + Num(s.x) + "," +
         Num(s.y) + "," + Num(s.z) + "\n";
  for (const auto& c : g.Components()) {
    out += "  " + c->TypeName() + " enabled=" + std::to_string(c->Enabled());
    if (const auto* ps = dynamic_cast<const mb::ParticleSystem*>(c.get()))
      out += " playing=" + std::to_string(ps->IsPlaying()) + " looping=" + std::to_string(ps->looping) +
             " playOnAwake=" + std::to_string(ps->playOnAwake) + " size=" + Num(ps->startSize.min) + ".." +
             Num(ps->startSize.max) + " world=" + std::to_string(ps->WorldSpace());
    if (const auto* coin = dynamic_cast<const mallowby::CoinController*>(c.get()))
      out += " fxCrash=" + PathBelow(root, coin->fxCrash.Get() ? &coin->fxCrash.Get()->GetGameObject() : nullptr);
    if (const auto* blob = dynamic_cast<const mallowby::BlobController*>(c.get()))
      out += " character=" + PathBelow(root, blob->character.Get()) +
             " num=" + PathBelow(root, blob->num.Get() ? &blob->num.Get()->GetGameObject() : nullptr) +
             " fxCrash=" + PathBelow(root, blob->fxCrash.Get() ? &blob->fxCrash.Get()->GetGameObject() : nullptr);
    out += "\n";
  }
  for (const mb::Transform* child : t.Children()) Describe(root, child->GetGameObject(), out);
}

std::string Describe(const mb::GameObject& root) {
  std::string out;
  Describe(&root, root, out);
  return out;
}

TEST(PrefabTemplate, EveryBuiltInPrefabBuildsWhatItsJsonBuilds) {
  mbtest::GameWorld game;
  mb::World& world = game.World();
  const std::vector<std::string> names = BuiltInPrefabs();
  ASSERT_GE(names.size(), 20u);
  for (const char* mustHave : {"Coin", "FriendBlob", "EnemyBlob", "CoinSparkle", "CrashBurst", "Confetti"})
    EXPECT_NE(std::find(names.begin(), names.end(), mustHave), names.end()) << mustHave;
  mb::GameObject* holder = world.CreateGameObject("Holder");
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    mb::Prefab prefab = world.LoadPrefab(name);
    ASSERT_TRUE(prefab);
    const size_t errors = game.Log().Count(mb::LogLevel::Error);
    const mb::PlacementOverride at{{3, 1, -2}, mb::Quat::Euler({0, 30, 0})};
    mb::GameObject* fromJson = mb::InstantiatePrefabFromJson(world, *prefab.Asset(), &holder->GetTransform(), &at);
    ASSERT_NE(fromJson, nullptr);
    const std::string expected = Describe(*fromJson);
    world.DestroyImmediate(fromJson);

    mb::GameObject* fromTemplate = mb::InstantiatePrefab(world, *prefab.Asset(), &holder->GetTransform(), &at);
    ASSERT_NE(fromTemplate, nullptr);
    ASSERT_NE(prefab.Asset()->compiled, nullptr) << "the prefab did not compile to a template";
    size_t objectLines = 0;
    for (size_t k = 0; k < expected.size(); ++k)
      if ((k == 0 || expected[k - 1] == '\n') && expected.compare(k, 2, "  ") != 0) ++objectLines;
    EXPECT_EQ(prefab.Asset()->compiled->ObjectCount(), objectLines);
    EXPECT_EQ(Describe(*fromTemplate), expected);
    EXPECT_EQ(game.Log().Count(mb::LogLevel::Error), errors);
    world.DestroyImmediate(fromTemplate);
  }
}

// In-memory prefabs for what the built-in ones may not show: an override of a nested prefab's
// component and of a reference the nested file set, a value refused only when it is read.
TEST(PrefabTemplate, OverridesAndReferencesOfNestedPrefabsAreAppliedAsTheJsonLoaderAppliesThem) {
  mbtest::GameWorld game;
  mb::World& world = game.World();
  world.Assets().AddPrefabText("TplInner", R"({"name": "Inner", "components": [
      {"type": "ParticleSystem", "playOnAwake": true, "looping": true},
      {"type": "CoinController", "fxCrash": "."}],
    "children": [{"name": "Puff", "components": [{"type": "ParticleSystem", "looping": false}]}]})");
  world.Assets().AddPrefabText("TplOuter", R"({"name": "Outer", "children": [
      {"prefab": "TplInner", "name": "First", "active": false,
       "overrides": [{"path": "", "components": [{"type": "ParticleSystem", "playOnAwake": false},
                                                  {"type": "CoinController", "fxCrash": "Second/Puff"}]},
                     {"path": "Puff", "name": "Renamed", "transform": {"scale": 2}}]},
      {"prefab": "TplInner", "name": "Second", "transform": {"position": [1, 2, 3]}}]})");
  mb::Prefab prefab = world.LoadPrefab("TplOuter");
  ASSERT_TRUE(prefab);
  mb::GameObject* fromJson = mb::InstantiatePrefabFromJson(world, *prefab.Asset(), nullptr, nullptr);
  ASSERT_NE(fromJson, nullptr);
  const std::string expected = Describe(*fromJson);
  world.DestroyImmediate(fromJson);
  // The override's reference replaced the nested file's own: it points across into the other copy.
  EXPECT_NE(expected.find("fxCrash=Second/Puff"), std::string::npos) << expected;
  EXPECT_NE(expected.find("First/Renamed"), std::string::npos) << expected;
  mb::GameObject* fromTemplate = world.Instantiate(prefab);
  ASSERT_NE(fromTemplate, nullptr);
  ASSERT_NE(prefab.Asset()->compiled, nullptr);
  EXPECT_EQ(Describe(*fromTemplate), expected);
  EXPECT_EQ(game.Log().Count(mb::LogLevel::Error), 0u);
}

TEST(PrefabTemplate, AValueOrReferenceTheReaderRefusesLeavesNothingAndIsReportedAsTheJsonLoaderReportsIt) {
  struct Case {
    const char* text;
    const char* error;  // a part of the one error line
  };
  const Case cases[] = {
      {R"({"name": "Bad", "children": [{"name": "Kid", "components": [{"type": "ParticleSystem", "looping": 3}]}]})",
       "/children/0/components/0/looping: expected true or false"},
      {R"({"name": "Bad", "components": [{"type": "CoinController", "fxCrash": "Nowhere"}]})",
       "/components/0/fxCrash: no object at \"Nowhere\""},
      {R"({"name": "Bad", "components": [{"type": "CoinController", "fxCrash": "."}]})",
       "lacks the referenced component"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    mbtest::GameWorld game;
    mb::World& world = game.World();
    world.Assets().AddPrefabText("TplBad", c.text);
    mb::Prefab prefab = world.LoadPrefab("TplBad");
    ASSERT_TRUE(prefab);
    const size_t objects = world.Objects().Count();
    for (int attempt = 0; attempt < 2; ++attempt) {
      game.Log().Clear();
      EXPECT_EQ(world.Instantiate(prefab), nullptr);
      EXPECT_EQ(world.Objects().Count(), objects);
      ASSERT_EQ(game.Log().Count(mb::LogLevel::Error), 1u);
      EXPECT_TRUE(game.Log().Contains(c.error)) << game.Log().Entries().back().line;
    }
  }
}

// A warm template's spawn allocates less than half of what the same spawn through the JSON document
// allocates, which builds a path string per entry and value it reads. What is left is the
// objects' own (the objects, their components and the components' storage, built by the engine) and
// the per-element views of list fields.
TEST(PrefabTemplate, AWarmSpawnAllocatesLessThanHalfOfWhatTheJsonLoaderDoes) {
  mbtest::GameWorld game;
  mb::World& world = game.World();
  for (const char* name : {"Coin", "FriendBlob", "EnemyBlob", "CoinSparkle", "GrowSparkle", "ShrinkPuff", "Confetti"}) {
    SCOPED_TRACE(name);
    mb::Prefab prefab = world.LoadPrefab(name);
    ASSERT_TRUE(prefab);
    auto spawn = [&](bool json) {
      mb::bench::AllocationScope scope;
      mb::GameObject* g = json ? mb::InstantiatePrefabFromJson(world, *prefab.Asset(), nullptr, nullptr)
                               : mb::InstantiatePrefab(world, *prefab.Asset(), nullptr, nullptr);
      const uint64_t n = scope.Count();
      EXPECT_NE(g, nullptr);
      if (g) world.DestroyImmediate(g);
      return n;
    };
    for (int i = 0; i < 3; ++i) {
      spawn(false);
      spawn(true);
    }
    // The least of a few spawns: the world's own tables grow now and then by amortised doubling.
    uint64_t fromTemplate = UINT64_MAX, fromJson = UINT64_MAX;
    for (int i = 0; i < 5; ++i) {
      fromTemplate = std::min(fromTemplate, spawn(false));
      fromJson = std::min(fromJson, spawn(true));
    }
    EXPECT_LT(fromTemplate * 2, fromJson) << "template " << fromTemplate << ", JSON " << fromJson;
    std::printf("%s: %llu allocations from the template, %llu from the JSON\n", name,
                static_cast<unsigned long long>(fromTemplate), static_cast<unsigned long long>(fromJson));
  }
}

}  // namespace
