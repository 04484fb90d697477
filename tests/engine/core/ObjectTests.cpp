#include <gtest/gtest.h>

#include "engine/core/World.h"

TEST(Objects, ARefReadsAsAbsentAfterTheDeferredDestroy) {
  mb::World world;
  mb::GameObject* g = world.CreateGameObject("A");
  mb::Ref<mb::GameObject> ref(g);
  world.Destroy(g);
  EXPECT_TRUE(ref);
  world.Step(1.0f / 60);
  EXPECT_FALSE(ref);
}
