// Shared pieces of the camera tests: a world with a captured log, a main camera with its brain, and
// helpers to make virtual cameras and compare poses.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace mbtest {

// Frames of 1/64 s: exact in binary, so 64 frames are exactly one second.
constexpr float kFrame = 1.0f / 64;
constexpr int kFramesPerSecond = 64;

inline ::testing::AssertionResult Near(mb::Vec3 a, mb::Vec3 b, float tolerance = 1e-4f) {
  if ((a - b).Length() <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x << ", "
                                       << b.y << ", " << b.z << ")";
}

inline ::testing::AssertionResult Near(mb::Quat a, mb::Quat b, float degrees = 0.05f) {
  float angle = mb::Angle(a, b);
  if (angle <= degrees) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "rotations differ by " << angle << " degrees";
}

class CameraWorldTest : public ::testing::Test {
 protected:
  CameraWorldTest() {
    mainObject = world.CreateGameObject("Main Camera");
    mainObject->SetTag("MainCamera");
    camera = mainObject->AddComponent<mb::Camera>();
    brain = mainObject->AddComponent<mb::CameraBrain>();
  }

  // A virtual camera standing at `position` with `rotation`, no targets.
  mb::VirtualCamera* MakeVirtual(const std::string& name, int priority, mb::Vec3 position, mb::Quat rotation = {},
                                 float fieldOfView = 60) {
    mb::GameObject* g = world.CreateGameObject(name);
    g->GetTransform().SetPosition(position);
    g->GetTransform().SetRotation(rotation);
    auto* v = g->AddComponent<mb::VirtualCamera>();
    v->priority = priority;
    v->fieldOfView = fieldOfView;
    return v;
  }

  void Frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) world.Step(dt);
  }
  mb::Vec3 CameraPosition() const { return mainObject->GetTransform().Position(); }
  mb::Quat CameraRotation() const { return mainObject->GetTransform().Rotation(); }

  // The sink outlives the world, which logs while it tears down.
  mb::MemorySink log;
  mb::ScopedLogSink logScope{log};
  mb::World world;
  mb::GameObject* mainObject = nullptr;
  mb::Camera* camera = nullptr;
  mb::CameraBrain* brain = nullptr;
};

}  // namespace mbtest
