// SDL2 events, app hooks, frame clock, render stage and screenshots of the native backend.
#include "engine/backend/sdl/SdlBackend.h"

#include <SDL2/SDL.h>

#include <ctime>
#include <filesystem>
#include <vector>

#include "engine/backend/sdl/SdlGl.h"
#include "engine/camera/Camera.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"

namespace mb {

namespace {

// Reads a rectangle of the current framebuffer as RGBA rows from the top down.
void ReadFramebuffer(const SdlGl& gl, const ViewportRect& r, std::vector<uint8_t>& rgba) {
  // Four bytes per pixel, one byte per channel.
  const size_t row = static_cast<size_t>(r.width) * 4;
  rgba.resize(row * static_cast<size_t>(r.height));
  // No padding between rows, so the read fills exactly row * height bytes.
  gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl.ReadPixels(r.x, r.y, r.width, r.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  std::vector<uint8_t> swap(row);
  // OpenGL delivers the bottom row first, so rows are swapped in pairs from the outside in. With
  // height 5, rows 0 and 4 then 1 and 3 change places, and row 2 stays.
  for (int top = 0, bottom = r.height - 1; top < bottom; ++top, --bottom) {
    uint8_t* a = rgba.data() + row * static_cast<size_t>(top);
    uint8_t* b = rgba.data() + row * static_cast<size_t>(bottom);
    std::copy(a, a + row, swap.data());
    std::copy(b, b + row, a);
    std::copy(swap.data(), swap.data() + row, b);
  }
}

}  // namespace

SdlBackend::SdlBackend() = default;

SdlBackend::~SdlBackend() { Close(); }

// Can be called again on an open backend, since it closes first. A window that cannot be created
// is the one failure that returns false; a renderer that does not start leaves the backend open,
// with RenderFrame drawing a plain background instead.
bool SdlBackend::Open(World& world, const SdlBackendOptions& options, std::string& error) {
  Close();
  _options = options;
  if (!_window.Create(options.window, error)) return false;
  _world = &world;
  _quit = _paused = _focusLost = _minimized = _background = false;
  _fingers.Clear();
  _pendingScreenshot.clear();
  _counterFrequency = SDL_GetPerformanceFrequency();
  // Zero means "no previous value": the first BeginFrame then keeps the delta set below, and Pace
  // starts its schedule from the current time.
  _frameStart = _nextDeadline = 0;

  AppInfo& app = world.App();
  app.refreshRate = _window.RefreshRate();
  app.dpi = _window.Dpi();
  app.paused = false;
  // Starting at the display's own rate lets a waiting swap do the pacing.
  world.GetTime().targetFrameRate = app.refreshRate;
  _frameDelta = 1.0f / static_cast<float>(app.refreshRate);
  RefreshViewport(world);

  // The renderer provides itself as the world's Renderer service.
  _renderer = std::make_unique<Renderer>(world);
  if (!_renderer->Initialize(_window.DesktopGl())) {
    Log::Error("[Sdl] The renderer did not start; showing the sky colour only");
    _renderer.reset();
  }
  // The callback captures this backend, so Close has to remove it before the backend goes away.
  _renderCallback = world.AddStageCallback(FrameStage::Render, [this] { RenderFrame(); });
  return true;
}

void SdlBackend::Close() {
  // Taken off first, so that no render stage can reach the renderer or window once they are gone.
  if (_world && _renderCallback) _world->RemoveStageCallback(_renderCallback);
  _renderCallback = 0;
  _renderer.reset();  // while its context is still current
  _window.Destroy();
  _world = nullptr;
}

// ---------------------------------------------------------------- frame

bool SdlBackend::BeginFrame(World& world) {
  // Once quit is set no further frame begins, and input is left untouched.
  if (_quit || !IsOpen()) return false;
  const uint64_t now = SDL_GetPerformanceCounter();
  if (_frameStart != 0) {
    // Measured from one BeginFrame to the next, so it includes the work, the swap and our own
    // sleep.
    _frameDelta = static_cast<float>(static_cast<double>(now - _frameStart) / static_cast<double>(_counterFrequency));
    // The interval without our sleep shows whether the swap waited. A 16.7 ms frame with 10 ms of
    // sleep leaves 6.7 ms, too short for a 60 Hz display's wait; Pace reads this.
    _unpacedInterval = _frameDelta - _lastSleep;
  }
  _frameStart = now;

  world.GetInput().BeginFrame();
  // Refreshed before the events, because pointer positions are converted with these sizes.
  RefreshViewport(world);
  // A quit stops the loop, and events still queued behind it are not handled.
  SDL_Event event;
  while (!_quit && SDL_PollEvent(&event)) HandleEvent(world, event);
  return !_quit;
}

void SdlBackend::EndFrame(World& world) {
  if (!IsOpen()) return;
  if (!_presenting) {
    // Nothing to pace to; a millisecond keeps a frame that waits on a background load from spinning.
    SDL_Delay(1);
    _lastSleep = 0;
    // Drops the old schedule, so the next presented frame does not chase a deadline from before
    // the gap.
    _nextDeadline = 0;
    return;
  }
  // Must come before the swap, after which the back buffer's contents are undefined. A request
  // made while nothing is presented waits for a frame that is.
  if (!_pendingScreenshot.empty()) {
    SaveScreenshot(_pendingScreenshot);
    _pendingScreenshot.clear();
  }
  _window.Swap();
  _lastPresent = std::chrono::steady_clock::now();
  Pace(world.GetTime().targetFrameRate);
}

// Holds the frame rate after a swap, either by trusting the display's wait or by sleeping until a
// deadline. A target of zero or less means the display's rate.
void SdlBackend::Pace(int targetFrameRate) {
  const int refresh = _world ? _world->App().refreshRate : 60;
  const int rate = targetFrameRate > 0 ? targetFrameRate : refresh;
  const uint64_t now = SDL_GetPerformanceCounter();
  _lastSleep = 0;
  // A swap that waits for the display paces by itself, unless the game asked for fewer frames than
  // the display shows. Some drivers (offscreen, minimised windows) accept the swap interval and
  // never wait; a frame much shorter than the display's period, not counting our own sleep, gives
  // them away.
  const bool swapWaits = _window.Vsync() && !_minimized && _unpacedInterval > 0.75f / static_cast<float>(refresh);
  // Integer form of "at least 90% of the refresh rate". At 60 Hz a target of 54 or more is left to
  // the swap, while 30 uses the timer below.
  if (swapWaits && rate * 10 >= refresh * 9) {
    _nextDeadline = 0;
    return;
  }
  const uint64_t period = _counterFrequency / static_cast<uint64_t>(rate);
  if (_nextDeadline == 0) _nextDeadline = now;
  // Added to the previous deadline rather than to the current time, so small delays do not pile
  // up: a late frame simply gets a shorter wait next time.
  _nextDeadline += period;
  if (now >= _nextDeadline) {
    // Being late by up to one period is made up by the following frames; beyond that the schedule
    // restarts from now.
    if (now - _nextDeadline > period) _nextDeadline = now;  // fell behind: no burst to catch up
    return;
  }
  // Rounded down to whole milliseconds. With 10.6 ms left it sleeps 10, and the loop below spins
  // through the rest for a finer end than SDL_Delay gives.
  const uint64_t ms = (_nextDeadline - now) * 1000 / _counterFrequency;
  if (ms > 0) SDL_Delay(static_cast<Uint32>(ms));
  uint64_t end = SDL_GetPerformanceCounter();
  while (end < _nextDeadline) end = SDL_GetPerformanceCounter();
  // Counts both the sleep and the spin; the next BeginFrame subtracts it from the frame's length.
  _lastSleep = static_cast<float>(static_cast<double>(end - now) / static_cast<double>(_counterFrequency));
}

void SdlBackend::RenderFrame() {
  if (_viewport.Empty() || !IsOpen() || !_presenting) return;
  const SdlGl& gl = _window.Gl();
  const ViewportRect& v = _viewport;
  // A clear obeys the scissor box but not the viewport. With the scissor off the whole drawable
  // turns black, including the bars around the game's area.
  gl.Disable(GL_SCISSOR_TEST);
  gl.Viewport(0, 0, _drawableWidth, _drawableHeight);
  gl.ClearColor(0, 0, 0, 1);
  gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  gl.Viewport(v.x, v.y, v.width, v.height);
  if (_renderer) {
    _renderer->Render(v.x, v.y, v.width, v.height);
    return;
  }
  // Without a renderer the game area is filled with the main camera's background colour, or black
  // if there is no camera. The scissor confines the clear to the viewport.
  Color sky{0, 0, 0, 1};
  if (Camera* camera = _world ? Camera::Main(*_world) : nullptr) sky = camera->backgroundColor;
  gl.Enable(GL_SCISSOR_TEST);
  gl.Scissor(v.x, v.y, v.width, v.height);
  gl.ClearColor(sky.r, sky.g, sky.b, 1);
  gl.Clear(GL_COLOR_BUFFER_BIT);
  gl.Disable(GL_SCISSOR_TEST);
}

// Share, from 0 to 1, of sampled pixels that are not nearly black. It reads one pixel at the
// centre of each cell of a columns by rows grid: with width 100 and 4 columns the offsets are 12,
// 37, 62 and 87. Returns 0 when there is no viewport, window or grid.
float SdlBackend::LitShare(int columns, int rows) const {
  if (_viewport.Empty() || !IsOpen() || columns <= 0 || rows <= 0) return 0;
  const SdlGl& gl = _window.Gl();
  const ViewportRect& v = _viewport;
  gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  int lit = 0;
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column) {
      uint8_t p[4] = {0, 0, 0, 0};
      gl.ReadPixels(v.x + (2 * column + 1) * v.width / (2 * columns), v.y + (2 * row + 1) * v.height / (2 * rows), 1, 1,
                    GL_RGBA, GL_UNSIGNED_BYTE, p);
      // The channels are summed, so 8, 8, 8 (24) is still dark and 9, 8, 8 (25) counts as lit.
      lit += p[0] + p[1] + p[2] > 24 ? 1 : 0;
    }
  return static_cast<float>(lit) / static_cast<float>(columns * rows);
}

// ---------------------------------------------------------------- events

void SdlBackend::HandleEvent(World& world, const SDL_Event& event) {
  Input& input = world.GetInput();
  switch (event.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING: RequestQuit(world); break;
    case SDL_APP_WILLENTERBACKGROUND:
      _background = true;
      UpdatePause(world);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      _background = false;
      UpdatePause(world);
      break;
    case SDL_WINDOWEVENT: HandleWindowEvent(world, event); break;
    case SDL_KEYDOWN: HandleKey(world, event, true); break;
    case SDL_KEYUP: HandleKey(world, event, false); break;
    // The platform also reports each touch as a mouse; touches arrive as fingers below.
    case SDL_MOUSEBUTTONDOWN:
      // Only the left button acts as the pointer.
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
      input.MouseDown(WindowPointToGame(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
      input.MouseUp(WindowPointToGame(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
      break;
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID) break;
      input.MouseMove(WindowPointToGame(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
      break;
    // Touches that SDL makes up from the mouse would count the mouse twice.
    case SDL_FINGERDOWN: {
      if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
      const int id = _fingers.Acquire(event.tfinger.touchId, event.tfinger.fingerId);
      // A negative id means the finger has no slot, and its event is dropped; motion and lift
      // below do the same.
      if (id >= 0) input.TouchBegin(id, NormalizedPointToGame(event.tfinger.x, event.tfinger.y));
      break;
    }
    case SDL_FINGERMOTION: {
      const int id = _fingers.Find(event.tfinger.touchId, event.tfinger.fingerId);
      if (id >= 0) input.TouchMove(id, NormalizedPointToGame(event.tfinger.x, event.tfinger.y));
      break;
    }
    case SDL_FINGERUP: {
      const int id = _fingers.Release(event.tfinger.touchId, event.tfinger.fingerId);
      if (id >= 0) input.TouchEnd(id, NormalizedPointToGame(event.tfinger.x, event.tfinger.y));
      break;
    }
    default: break;
  }
}

void SdlBackend::HandleWindowEvent(World& world, const SDL_Event& event) {
  switch (event.window.event) {
    // Focus and visibility have separate flags because their events arrive independently;
    // UpdatePause combines them.
    case SDL_WINDOWEVENT_FOCUS_LOST:
      _focusLost = true;
      UpdatePause(world);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      _focusLost = false;
      UpdatePause(world);
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
      _minimized = true;
      UpdatePause(world);
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN:
      _minimized = false;
      UpdatePause(world);
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED: RefreshViewport(world); break;
    // Another display may have another rate and density. Pace reads the refresh rate anew each
    // frame, while targetFrameRate is left alone.
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
      world.App().refreshRate = _window.RefreshRate();
      world.App().dpi = _window.Dpi();
      RefreshViewport(world);
      break;
    case SDL_WINDOWEVENT_CLOSE: RequestQuit(world); break;
    default: break;
  }
}

void SdlBackend::HandleKey(World& world, const SDL_Event& event, bool down) {
  // A held key sends repeated key-downs; only the first one is a press.
  if (down && event.key.repeat) return;
  Input& input = world.GetInput();
  const SDL_Scancode code = event.key.keysym.scancode;
  auto feed = [&](Key key) {
    if (down)
      input.KeyPress(key);
    else
      input.KeyRelease(key);
  };
  if (code == SDL_SCANCODE_SPACE) {
    // The back key of a phone acts as Escape.
    feed(Key::Space);
  } else if (code == SDL_SCANCODE_ESCAPE || code == SDL_SCANCODE_AC_BACK || event.key.keysym.sym == SDLK_AC_BACK) {
    feed(Key::Escape);
  } else if (down && code == SDL_SCANCODE_F11) {
    ToggleFullscreen();
  } else if (down && code == SDL_SCANCODE_F12) {
    RequestScreenshot(DefaultScreenshotPath());
  }
}

void SdlBackend::UpdatePause(World& world) {
  // Any one cause pauses, and all must clear to resume. Losing focus and then minimising sends a
  // single pause; restoring the window without focus keeps it paused.
  const bool paused = _focusLost || _minimized || _background;
  if (paused == _paused) return;
  _paused = paused;
  if (paused) {
    // Nothing stays held while the app cannot hear the release.
    world.GetInput().ReleaseAll();
    _fingers.Clear();
  }
  // Sent last, so on a pause the hook runs after held input has been released.
  world.SendApplicationPause(paused);
}

void SdlBackend::RequestQuit(World& world) {
  // Closing the window can bring both a window close and an SDL_QUIT, yet the hook must run once.
  // The flag is set before the hook, so a nested request changes nothing either.
  if (_quit) return;
  _quit = true;
  world.SendApplicationQuit();
}

void SdlBackend::ToggleFullscreen() { _window.SetFullscreen(!_window.Fullscreen()); }

// ---------------------------------------------------------------- geometry

void SdlBackend::RefreshViewport(World& world) {
  // On high-density displays the two sizes differ, for example a 400x300 window with an 800x600
  // drawable. Mouse events use window units, while the viewport and OpenGL use drawable pixels.
  _window.WindowSize(_windowWidth, _windowHeight);
  _window.DrawableSize(_drawableWidth, _drawableHeight);
  _viewport = FitViewport(_drawableWidth, _drawableHeight, _options.aspectWidth, _options.aspectHeight);
  // A minimised window has no viewport; the game keeps the last size it saw.
  if (!_viewport.Empty())
    world.App().screenSize = {static_cast<float>(_viewport.width), static_cast<float>(_viewport.height)};
}

Vec2 SdlBackend::WindowPointToGame(float x, float y) const {
  return WindowToGame({x, y}, {static_cast<float>(_windowWidth), static_cast<float>(_windowHeight)},
                      {static_cast<float>(_drawableWidth), static_cast<float>(_drawableHeight)}, _viewport);
}

Vec2 SdlBackend::NormalizedPointToGame(float x, float y) const {
  // SDL gives finger positions as 0..1 across the window, so 0.5 in a window 400 wide becomes 200
  // before the shared conversion.
  return WindowPointToGame(x * static_cast<float>(_windowWidth), y * static_cast<float>(_windowHeight));
}

// ---------------------------------------------------------------- screenshots

std::string SdlBackend::DefaultScreenshotPath() const {
  // The plain name remains if the local time cannot be had. The stamped form takes 26 characters
  // plus the terminator, which fits in 32.
  char stamp[32] = "screenshot";
  const std::time_t t = std::time(nullptr);
  if (std::tm local; localtime_r(&t, &local)) std::strftime(stamp, sizeof stamp, "screenshot-%Y%m%d-%H%M%S", &local);
  // The frame count tells apart screenshots taken within the same second.
  std::string name = std::string(stamp) + "-" + std::to_string(_world ? _world->GetTime().frameCount : 0) + ".png";
  const std::string dir = _world ? _world->App().dataDirectory : std::string();
  // Without a data directory the name is relative and the file goes to the working directory.
  return dir.empty() ? name : (std::filesystem::path(dir) / name).string();
}

// Reads the game area without the bars around it and writes it as a PNG. EndFrame calls it while
// the finished frame is still in the back buffer.
bool SdlBackend::SaveScreenshot(const std::string& path) {
  if (!IsOpen() || _viewport.Empty()) {
    Log::Error("[Sdl] Screenshot " + path + ": no game viewport to read");
    return false;
  }
  const ViewportRect& v = _viewport;
  std::vector<uint8_t> rgba;
  // Without a renderer the picture is the plain background from RenderFrame, read straight from
  // the framebuffer.
  if (!_renderer) {
    ReadFramebuffer(_window.Gl(), v, rgba);
  } else if (!_renderer->ReadPixels(v.x, v.y, v.width, v.height, rgba)) {
    Log::Error("[Sdl] Screenshot " + path + ": the renderer could not read the frame");
    return false;
  }
  if (!WritePng(path, v.width, v.height, rgba)) return false;  // WritePng names the file in its log line
  Log::Info("[Sdl] Screenshot saved to " + path);
  return true;
}

}  // namespace mb
