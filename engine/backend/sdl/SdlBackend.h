// The native backend over SDL2: a resizable, high-DPI portrait window whose game viewport keeps the
// phone's 9:16 aspect (bars cleared black), a GL context for the renderer, mouse / touch / key input
// in game-viewport pixels (y up), the app's pause and quit hooks, a real-time clock paced to the
// target frame rate, and PNG screenshots. Keys of its own: F11 toggles desktop full screen, F12
// saves a screenshot into the data directory.
//
// Frame contract (see Backend.h): BeginFrame feeds the frame's events and delivers the hooks;
// world.Step renders at its render stage into the back buffer; EndFrame takes a requested screenshot,
// presents and paces. Main thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/backend/Backend.h"
#include "engine/backend/sdl/SdlFingerMap.h"
#include "engine/backend/sdl/SdlViewport.h"
#include "engine/backend/sdl/SdlWindow.h"

union SDL_Event;

namespace mb {

class Renderer;

struct SdlBackendOptions {
  SdlWindowOptions window;
  // The game's aspect, width:height.
  int aspectWidth = 9;
  int aspectHeight = 16;
};

class SdlBackend final : public Backend {
 public:
  SdlBackend();
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  // Opens the window and context for `world` (which must outlive this backend or its Close), fills
  // AppInfo's refresh rate, dpi and screen size, sets Time::targetFrameRate to the refresh rate and
  // installs the render stage. False with a one-line reason when no display or context is available.
  bool Open(World& world, const SdlBackendOptions& options, std::string& error);
  void Close();
  bool IsOpen() const { return _window.IsOpen(); }

  bool BeginFrame(World& world) override;
  float FrameDelta() override { return _frameDelta; }
  void EndFrame(World& world) override;

  // Reads the game viewport of the frame just rendered and writes it as a PNG. Call between
  // world.Step and EndFrame (after the present the back buffer is undefined). False and one log
  // line on failure.
  bool SaveScreenshot(const std::string& path);
  // Takes a screenshot at the next EndFrame, before the present.
  void RequestScreenshot(std::string path) { _pendingScreenshot = std::move(path); }

  // The share (0..1) of a columns x rows grid of the game viewport's pixels in the frame just rendered
  // that are not black. Call between world.Step and EndFrame; reads the back buffer, so it costs a
  // wait for the frame's drawing.
  float LitShare(int columns, int rows) const;
  // While off, frames are stepped but neither drawn, presented nor paced (on by default): for the
  // frames of a boot that has nothing settled to show yet.
  void SetPresenting(bool presenting) { _presenting = presenting; }
  bool Presenting() const { return _presenting; }
  // When the last frame was handed to the display: right after its swap, before the pacing sleep.
  std::chrono::steady_clock::time_point LastPresent() const { return _lastPresent; }

  void ToggleFullscreen();
  bool QuitRequested() const { return _quit; }
  bool Paused() const { return _paused; }
  // False when the renderer did not start: the viewport is then cleared to the sky colour only.
  bool HasRenderer() const { return _renderer != nullptr; }
  bool DesktopGl() const { return _window.DesktopGl(); }
  bool Vsync() const { return _window.Vsync(); }
  // The game viewport in drawable pixels (origin bottom-left).
  const ViewportRect& Viewport() const { return _viewport; }
  SDL_Window* Window() const { return _window.Handle(); }

 private:
  void HandleEvent(World& world, const SDL_Event& event);
  void HandleWindowEvent(World& world, const SDL_Event& event);
  void HandleKey(World& world, const SDL_Event& event, bool down);
  void RefreshViewport(World& world);
  void UpdatePause(World& world);
  void RequestQuit(World& world);
  void RenderFrame();
  void Pace(int targetFrameRate);
  Vec2 WindowPointToGame(float x, float y) const;
  Vec2 NormalizedPointToGame(float x, float y) const;
  std::string DefaultScreenshotPath() const;

  SdlWindow _window;
  std::unique_ptr<Renderer> _renderer;
  World* _world = nullptr;
  int _renderCallback = 0;
  SdlBackendOptions _options;
  ViewportRect _viewport;
  int _windowWidth = 0, _windowHeight = 0;
  int _drawableWidth = 0, _drawableHeight = 0;
  SdlFingerMap _fingers;

  bool _quit = false;
  bool _paused = false;
  bool _focusLost = false;
  bool _minimized = false;
  bool _background = false;
  bool _presenting = true;

  uint64_t _counterFrequency = 1;
  uint64_t _frameStart = 0;   // counter at the last BeginFrame
  uint64_t _nextDeadline = 0;  // pacing: counter at which the next frame may begin
  float _frameDelta = 1.0f / 60.0f;
  float _unpacedInterval = 0;  // seconds between the last two BeginFrames, less our own sleep
  float _lastSleep = 0;        // seconds the last pacing slept
  std::string _pendingScreenshot;
  std::chrono::steady_clock::time_point _lastPresent{};
};

}  // namespace mb
