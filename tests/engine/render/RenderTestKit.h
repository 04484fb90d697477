// A world with a camera for the render tests, and small helpers to populate it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/camera/Camera.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"

namespace mbtest {

class RenderWorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.CreateScene("Render");
    // At (0, 0, -10) looking along +z: x in -5..5 at z 0 is in view.
    camera = world.CreateGameObject("Camera");
    camera->SetTag("MainCamera");
    camera->GetTransform().SetLocalPosition({0, 0, -10});
    cam = camera->AddComponent<mb::Camera>();
  }

  mb::MeshRenderer* AddMesh(const std::string& name, mb::MeshKind kind, mb::Vec3 position, mb::Color color = {1, 1, 1, 1},
                            mb::Transform* parent = nullptr) {
    mb::GameObject* g = world.CreateGameObject(name, parent);
    g->GetTransform().SetLocalPosition(position);
    auto* mr = g->AddComponent<mb::MeshRenderer>();
    mr->mesh = kind;
    mr->color = color;
    return mr;
  }

  mb::MemorySink log;
  mb::ScopedLogSink logScope{log};
  mb::World world;
  mb::GameObject* camera = nullptr;
  mb::Camera* cam = nullptr;
};

}  // namespace mbtest
