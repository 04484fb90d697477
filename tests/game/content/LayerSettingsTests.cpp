// The game's layer settings (assets/settings/layers.json) as the physics world reads them.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

TEST(LayerFile, TheProjectSettingsKeepTheBlinkingPlayerOffBlobsOnly) {
  mb::World world(MB_SOURCE_ASSET_DIR);
  mb::PhysicsWorld physics(world);
  const auto& layers = world.Layers();
  int invincible = layers.IndexOf("Invincible"), blob = layers.IndexOf("Blob");
  // An unknown name would give a negative index, so the test stops here before using one in a
  // collision lookup.
  ASSERT_GE(invincible, 0);
  ASSERT_GE(blob, 0);
  EXPECT_FALSE(physics.GetLayerCollision(invincible, blob));
  // These two pairs are the controls: switching off either layer entirely would fail one of them.
  EXPECT_TRUE(physics.GetLayerCollision(invincible, layers.IndexOf("Ground")));
  EXPECT_TRUE(physics.GetLayerCollision(layers.IndexOf("Player"), blob));
}
