// Shared pieces of the core tests: a world with a captured log, and a component that writes every
// hook it receives into one journal so that tests can compare whole sequences.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace mbtest {

// Hook lines in call order, "<label>.<Hook>"; cleared by every WorldTest.
std::vector<std::string>& Journal();
// The journal as one space-separated line.
std::string JournalText();

class TestRecorder : public mb::Component {
 public:
  static void Describe(mb::TypeBuilder<TestRecorder>& t);

  std::string label;  // the object's name when empty
  std::function<void(TestRecorder&)> onAwake, onStart, onUpdate, onLateUpdate, onDestroy;

  void Awake() override { Note("Awake", onAwake); }
  void OnEnable() override { Note("OnEnable", nullptr); }
  void Start() override { Note("Start", onStart); }
  void Update() override { Note("Update", onUpdate); }
  void LateUpdate() override { Note("LateUpdate", onLateUpdate); }
  void OnDisable() override { Note("OnDisable", nullptr); }
  void OnDestroy() override { Note("OnDestroy", onDestroy); }
  void OnApplicationPause(bool paused) override { Note(paused ? "Pause(true)" : "Pause(false)", nullptr); }
  void OnApplicationQuit() override { Note("Quit", nullptr); }

 private:
  void Note(const char* hook, const std::function<void(TestRecorder&)>& then);
};

// Makes "TestRecorder" a type scene files may name.
void RegisterTestRecorder();

class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTestRecorder();
    Journal().clear();
  }
  void Frames(int n, float dt = 1.0f / 60) {
    for (int i = 0; i < n; ++i) world.Step(dt);
  }
  size_t Errors() const { return log.Count(mb::LogLevel::Error); }

  // The sink outlives the world, which logs while it tears down.
  mb::MemorySink log;
  mb::ScopedLogSink logScope{log};
  mb::World world;
};

}  // namespace mbtest
