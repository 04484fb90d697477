// A world with its tween manager and a captured log, stepped at a fixed 60 Hz unless told otherwise.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"

namespace mbtest {

class TweenTest : public ::testing::Test {
 protected:
  static constexpr float kStep = 1.0f / 60;

  void Frames(int n, float dt = kStep) {
    for (int i = 0; i < n; ++i) world.Step(dt);
  }
  // Steps until `seconds` of world time have passed since now (to the nearest frame).
  void RunFor(double seconds, float dt = kStep) { Frames(static_cast<int>(std::lround(seconds / dt)), dt); }
  double Now() const { return world.GetTime().time; }
  mb::Transform& NewTransform(const char* name, mb::Transform* parent = nullptr) {
    return world.CreateGameObject(name, parent)->GetTransform();
  }

  mb::MemorySink log;
  mb::ScopedLogSink logScope{log};
  mb::World world;
  mb::TweenManager tw{world};
};

inline void ExpectVec3Near(mb::Vec3 actual, mb::Vec3 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace mbtest
