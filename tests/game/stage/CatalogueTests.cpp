// The character catalogue: the lookup rule, and the catalogue the game ships with.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/Assets.h"
#include "engine/core/World.h"
#include "engine/render/FaceSprite.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/core/ResourceManager.h"
#include "tests/support/GameWorld.h"

namespace {

using mallowby::ResourceManager;

TEST(Catalogue, LookupTakesTheLastMatchingIdAndFallsBackToTheFirstEntry) {
  mbtest::GameWorld game;
  mb::World& world = game.World();
  const mb::MemorySink& log = game.Log();
  // The pieces join into a minimal prefab text such as {"name": "P0"}, so each template can be
  // told apart by its name.
  for (const char* name : {"P0", "P1", "P2"}) world.Assets().AddPrefabText(name, std::string(R"({"name": ")") + name + "\"}");
  auto* rm = world.CreateGameObject("ResourceManager")->AddComponent<ResourceManager>();
  // "a" stands at 0 and 2 to separate a first match from a last one, and "c" at 3 has no
  // counterpart among the three players.
  rm->ids = {"a", "b", "a", "c"};
  rm->players = {world.LoadPrefab("P0"), world.LoadPrefab("P1"), world.LoadPrefab("P2")};
  rm->friends = {world.LoadPrefab("P1")};
  struct Case {
    const char* id;
    const char* player;
  };
  // "a" matches last at index 2, giving P2, and "b" at 1, giving P1. The empty and the missing id
  // match nothing, and "c" gives index 3, past the end, so these three get entry 0, P0.
  const Case cases[] = {{"a", "P2"}, {"b", "P1"}, {"", "P0"}, {"missing", "P0"}, {"c", "P0"}};
  for (const Case& c : cases) EXPECT_EQ(rm->GetPlayer(c.id).Name(), c.player) << '"' << c.id << '"';
  EXPECT_EQ(rm->GetFriend("b").Name(), "P1") << "an id past a shorter list gets its first entry";
  // `enemys` is never filled here, so there is no first entry to fall back to; the lookup gives an
  // empty prefab and logs one line.
  EXPECT_FALSE(rm->GetEnemy("a")) << "an empty list gives no template";
  EXPECT_EQ(log.CountContaining("[ResourceManager] No enemy template"), 1u);
}

TEST(Catalogue, TheShippedCharactersEachHaveTheirOwnPlayerFriendAndEnemyModels) {
  mbtest::TempDir dir;
  // `dir` is declared before the game that uses it, so it is destroyed after it.
  mbtest::GameWorld game(dir.Str());
  ASSERT_TRUE(game.BootToMenu());
  const ResourceManager* rm = ResourceManager::Instance();
  ASSERT_NE(rm, nullptr) << "the catalogue lives in \"Manager\"";
  ASSERT_GE(rm->ids.size(), 6u);
  // With lists of equal length no known id can run past the end and quietly get the first entry.
  ASSERT_EQ(rm->players.size(), rm->ids.size());
  ASSERT_EQ(rm->friends.size(), rm->ids.size());
  ASSERT_EQ(rm->enemys.size(), rm->ids.size());
  std::set<std::string> templates;
  for (const std::string& id : rm->ids) {
    SCOPED_TRACE(id);
    for (const mb::Prefab* p : {&rm->GetPlayer(id), &rm->GetFriend(id), &rm->GetEnemy(id)}) {
      ASSERT_TRUE(*p);
      // The set spans all ids and all three kinds, so a template used twice anywhere in the
      // catalogue fails here.
      EXPECT_TRUE(templates.insert(p->Name()).second) << p->Name() << " is shared";
      mb::GameObject* model = game.World().Instantiate(*p);
      ASSERT_NE(model, nullptr);
      auto* body = model->GetComponentInChildren<mb::MeshRenderer>();
      ASSERT_NE(body, nullptr);
      EXPECT_EQ(body->mesh, mb::MeshKind::Blob);
      EXPECT_NE(model->GetComponentInChildren<mb::FaceSprite>(), nullptr);
      // Compares addresses, not names: this relies on GetPlayer returning a reference to the same
      // stored prefab on each call.
      const bool isPlayer = p == &rm->GetPlayer(id);
      EXPECT_EQ(model->GetComponentInChildren<mb::ParticleSystem>() != nullptr, isPlayer)
          << "player models carry the walking dust";
      game.World().Destroy(model);
    }
  }
  EXPECT_EQ(rm->ids[0], "Mallow") << "the starter";
  // No line from the catalogue means that none of the lookups above had to report a missing
  // template.
  EXPECT_EQ(game.Log().CountContaining("[ResourceManager]"), 0u);
}

}  // namespace
