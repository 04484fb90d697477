// The headless backend: no window, a fixed time step and a deterministic clock, scripted input.
#pragma once

#include <functional>
#include <string>

#include "engine/backend/Backend.h"
#include "engine/backend/headless/InputScript.h"

namespace mb {

class GameObject;

// Finds the screen point (pixels, y up) of an object for press-object / click. Provided by the UI
// and camera modules; false when the object cannot be located on screen.
using ScreenPointResolver = std::function<bool(World&, GameObject&, Vec2&)>;
// Carries out a script's application command (ScriptEvent::Kind::AppCommand) at frame stage 1.
using ScriptCommandHandler = std::function<void(World&, const ScriptEvent&)>;

class HeadlessBackend final : public Backend {
 public:
  explicit HeadlessBackend(float step = 1.0f / 60.0f) : _step(step) {}

  void SetScript(InputScript script) {
    _script = std::move(script);
    _next = 0;
  }
  const InputScript& Script() const { return _script; }
  void SetScreenPointResolver(ScreenPointResolver r) { _resolver = std::move(r); }
  void SetCommandHandler(ScriptCommandHandler h) { _commands = std::move(h); }

  bool BeginFrame(World& world) override;
  float FrameDelta() override { return _step; }
  bool QuitRequested() const { return _quit; }
  // Frames whose events have been fed so far.
  bool ScriptFinished() const { return _next >= _script.events.size(); }

 private:
  void Apply(World& world, const ScriptEvent& e);
  float _step;
  InputScript _script;
  size_t _next = 0;
  bool _quit = false;
  Vec2 _pointer{};
  ScreenPointResolver _resolver;
  ScriptCommandHandler _commands;
};

}  // namespace mb
