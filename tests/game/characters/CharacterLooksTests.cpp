// The characters' looks, as a player tells them apart on the course: a friend is never mistaken for
// the player, an enemy is dark and spiked, and no two characters wear the same body.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/FaceSprite.h"
#include "engine/render/MeshRenderer.h"
#include "game/core/ResourceManager.h"
#include "tests/support/GameWorld.h"

namespace {

// Spawns the player, friend and enemy models of each catalogue id and reduces each to a plain
// value, which is then held against colour, brightness and shape thresholds. Players are also kept
// in a list, so that each new one is compared with those before it.
struct Look {
  mb::Color body;
  std::string texture;
  int parts = 0;  // mesh renderers besides the body: ears, hats, horns
  int cones = 0;
  mb::FaceExpression face = mb::FaceExpression::Normal;
  mb::Color cheek;
};

// The body is the first mesh renderer the child search finds, so the order of renderers in a
// prefab matters. A prefab that fails to spawn yields a default Look, whose zero parts fail the
// test's detail check.
Look LookOf(mb::World& world, const mb::Prefab& p) {
  Look look;
  mb::GameObject* model = world.Instantiate(p);
  if (!model) return look;
  std::vector<mb::MeshRenderer*> renderers;
  model->GetComponentsInChildren<mb::MeshRenderer>(renderers);
  const mb::MeshRenderer* body = model->GetComponentInChildren<mb::MeshRenderer>();
  if (body) {
    look.body = body->color;
    look.texture = body->texture;
  }
  for (const mb::MeshRenderer* r : renderers) {
    if (r == body) continue;
    ++look.parts;
    look.cones += r->mesh == mb::MeshKind::Cone;
  }
  if (const auto* face = model->GetComponentInChildren<mb::FaceSprite>()) {
    look.face = face->expression;
    look.cheek = face->cheekColor;
  }
  world.Destroy(model);
  return look;
}

// Straight-line distance in RGB, ignoring alpha: 0.2 in each channel gives about 0.35, enough for
// the friend's 0.3.
float Distance(mb::Color a, mb::Color b) {
  return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}
// The weights add up to 1, so a grey of 0.4 yields 0.4, while pure green gives 0.7152 and pure red
// 0.2126.
float Luminance(mb::Color c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

TEST(CharacterLooks, FriendsStandApartFromThePlayerEnemiesAreDarkAndSpikedAndNoTwoCharactersLookAlike) {
  mbtest::GameWorld game;
  ASSERT_TRUE(game.BootToMenu());
  const auto* rm = mallowby::ResourceManager::Instance();
  ASSERT_NE(rm, nullptr);
  ASSERT_GE(rm->ids.size(), 8u);
  std::vector<Look> players;
  for (const std::string& id : rm->ids) {
    SCOPED_TRACE(id);
    const Look player = LookOf(game.World(), rm->GetPlayer(id));
    const Look friendly = LookOf(game.World(), rm->GetFriend(id));
    const Look enemy = LookOf(game.World(), rm->GetEnemy(id));
    EXPECT_GE(Distance(player.body, friendly.body), 0.3f) << "a friend in nearly the player's colour";
    EXPECT_GE(Luminance(player.body), 0.5f);
    EXPECT_GE(Luminance(friendly.body), 0.5f);
    EXPECT_LE(Luminance(enemy.body), 0.3f) << "an enemy reads dark against the pastel course";
    EXPECT_GE(enemy.cones, 1) << "an enemy carries spikes or horns";
    for (const Look* look : {&player, &friendly, &enemy}) EXPECT_GE(look->parts, 1) << "each look has its detail";
    EXPECT_NE(friendly.face, enemy.face) << "a friend's face is not an enemy's";
    EXPECT_EQ(enemy.cheek.a, 0) << "no blush on an enemy";
    // One player is pushed per id, so index j means the same character in both lists. Near-equal
    // colours are accepted when the textures differ.
    for (size_t j = 0; j < players.size(); ++j)
      EXPECT_TRUE(Distance(players[j].body, player.body) >= 0.1f || players[j].texture != player.texture)
          << "the same body as " << rm->ids[j];
    players.push_back(player);
  }
}

}  // namespace
