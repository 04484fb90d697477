// Shared pieces of the physics tests: a world with a physics world and a captured log, boxes made in
// one line, and a component that writes every contact it hears into one journal.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"

namespace mbtest {

// Lines "<receiver> enter <other>" / "<receiver> exit <other>", in delivery order.
class ContactRecorder : public mb::Component {
 public:
  std::vector<std::string>* journal = nullptr;
  std::function<void(mb::Collider&)> onEnter, onExit;

  void OnTriggerEnter(mb::Collider& other) override {
    journal->push_back(GetGameObject().Name() + " enter " + other.GetGameObject().Name());
    if (onEnter) onEnter(other);
  }
  void OnTriggerExit(mb::Collider& other) override {
    journal->push_back(GetGameObject().Name() + " exit " + other.GetGameObject().Name());
    if (onExit) onExit(other);
  }
};

class PhysicsTest : public ::testing::Test {
 protected:
  struct BoxSpec {
    mb::Vec3 position{};
    mb::Vec3 size{1, 1, 1};
    bool trigger = true;
    int layer = 0;
  };

  // An object with a box collider and a recorder.
  mb::GameObject* Box(const std::string& name, BoxSpec spec) {
    mb::GameObject* g = world.CreateGameObject(name);
    g->SetLayer(spec.layer);
    g->GetTransform().SetPosition(spec.position);
    auto* box = g->AddComponent<mb::BoxCollider>();
    box->SetSize(spec.size);
    box->SetTrigger(spec.trigger);
    g->AddComponent<ContactRecorder>()->journal = &journal;
    return g;
  }
  static mb::BoxCollider* ColliderOf(mb::GameObject* g) { return g->GetComponent<mb::BoxCollider>(); }
  static ContactRecorder* RecorderOf(mb::GameObject* g) { return g->GetComponent<ContactRecorder>(); }
  static void MoveTo(mb::GameObject* g, mb::Vec3 p) { g->GetTransform().SetPosition(p); }

  void Frame() { world.Step(1.0f / 60); }
  // The journal since the last call, one line.
  std::string Heard() {
    std::string s;
    for (const auto& line : journal) s += (s.empty() ? "" : ", ") + line;
    journal.clear();
    return s;
  }
  size_t Errors() const { return log.Count(mb::LogLevel::Error); }

  std::vector<std::string> journal;
  mb::MemorySink log;
  mb::ScopedLogSink logScope{log};
  mb::World world;
  mb::PhysicsWorld physics{world};
};

}  // namespace mbtest
