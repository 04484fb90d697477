// The browser backend: a WebGL 2 context on the page's canvas (id "canvas"), which fills the window;
// the game viewport keeps the phone's 9:16 aspect inside it (bars cleared black) at the screen's
// device-pixel ratio. Touch (each touch by its browser id), mouse and keys come from Emscripten's html5
// events in game-viewport pixels (y up); the browser's back gesture (history back) arrives as
// Escape. A hidden page pauses the app and a visible one resumes it. A lost WebGL context drops the
// renderer (the viewport shows nothing) until the browser restores it, when a new one starts.
//
// Frame contract (see Backend.h). The browser owns the loop: RunMainLoop hands each animation frame
// to BeginFrame, world.Step and EndFrame, and never returns. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/Backend.h"
#include "engine/backend/sdl/SdlFingerMap.h"
#include "engine/backend/sdl/SdlViewport.h"
#include "engine/core/Math.h"

namespace mb {

class Renderer;

struct WebBackendOptions {
  std::string canvasSelector = "#canvas";
  // The game's aspect, width:height.
  int aspectWidth = 9;
  int aspectHeight = 16;
  // Drawable pixels per CSS pixel at most (a 3x phone renders at 2x: the same look, far less fill).
  float maxPixelRatio = 2.0f;
};

class WebBackend final : public Backend {
 public:
  WebBackend();
  ~WebBackend() override;
  WebBackend(const WebBackend&) = delete;
  WebBackend& operator=(const WebBackend&) = delete;

  // Creates the WebGL 2 context for `world` (which must outlive this backend), fills AppInfo's
  // refresh rate, dpi and screen size, installs the event handlers and the render stage. False with a
  // one-line reason when the browser offers no WebGL 2.
  bool Open(World& world, const WebBackendOptions& options, std::string& error);
  void Close();
  bool IsOpen() const { return _context != 0; }

  bool BeginFrame(World& world) override;
  float FrameDelta() override { return _frameDelta; }
  void EndFrame(World& world) override;

  // Runs BeginFrame, world.Step, `afterStep` (may be empty) and EndFrame on every animation frame
  // of the browser. Does not return: the page keeps running after main.
  [[noreturn]] void RunMainLoop(World& world, std::function<void()> afterStep);

  bool Paused() const { return _paused; }
  bool HasRenderer() const { return _renderer != nullptr; }
  bool ContextLost() const { return _contextLost; }
  const ViewportRect& Viewport() const { return _viewport; }

  // Event handlers (html5 callbacks reach them through these). The browser delivers events between
  // frames: they are kept and fed to the world at the next BeginFrame, after the input's edges of
  // the frame before were cleared, as the native backend feeds what it polls. Hiding the page is the
  // exception: no frame may follow it, so the pause hook runs at once.
  void OnTouch(int eventType, int id, float cssX, float cssY);
  void OnMouse(int eventType, int button, float cssX, float cssY);
  void OnKey(bool down, const char* code, bool repeat);
  void OnVisibility(bool hidden);
  void OnContextLost();
  void OnContextRestored();

 private:
  struct Event {
    enum class Kind { TouchBegin, TouchMove, TouchEnd, MouseDown, MouseUp, MouseMove, KeyDown, KeyUp, Hidden, Shown };
    Kind kind;
    int id = 0;  // the browser's touch id, or the key (0 Space, 1 Escape)
    float x = 0, y = 0;  // CSS pixels from the canvas's top-left corner
  };
  void Feed(World& world, const Event& e);
  void RefreshViewport(World& world);
  void SetEventCallbacks(bool on);
  void StartRenderer();
  void RenderFrame();
  void UpdatePause(World& world);
  Vec2 CssPointToGame(float x, float y) const;

  World* _world = nullptr;
  WebBackendOptions _options;
  intptr_t _context = 0;  // EMSCRIPTEN_WEBGL_CONTEXT_HANDLE
  std::unique_ptr<Renderer> _renderer;
  int _renderCallback = 0;
  bool _contextLost = false;
  bool _restorePending = false;
  ViewportRect _viewport;
  double _cssWidth = 0, _cssHeight = 0;
  int _drawableWidth = 0, _drawableHeight = 0;
  SdlFingerMap _fingers;  // browser touch ids (device 0) -> the game's small finger ids

  std::vector<Event> _events;
  bool _hidden = false;
  bool _paused = false;
  double _frameStart = 0;  // ms, emscripten_get_now
  float _frameDelta = 1.0f / 60.0f;
  std::function<void()> _afterStep;
};

}  // namespace mb
