// Window, GL context, swap interval and display facts over SDL2.
#include "engine/backend/sdl/SdlWindow.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>

#include "engine/backend/sdl/SdlGl.h"
#include "engine/core/Log.h"

namespace mb {

SdlWindow::SdlWindow() : _gl(std::make_unique<SdlGl>()) {}

SdlWindow::~SdlWindow() { Destroy(); }

bool SdlWindow::Create(const SdlWindowOptions& options, std::string& error) {
  Destroy();
  // Android reports the system back button as a key only when asked to.
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  // Must be set before the video subsystem starts, because SDL reads the DPI awareness hint while
  // it initialises video.
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
  // Mouse clicks must not turn into touches: the mouse drives the pointer on its own.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("no display: ") + SDL_GetError();
    return false;
  }
  // Set only after a successful start, so that Destroy balances it with exactly one
  // SDL_QuitSubSystem; SDL counts the starts of each subsystem.
  _videoStarted = true;
  // With no display SDL settles for a driver that shows nothing; a player would get an invisible
  // game. Those drivers serve only when asked for by name (tests and smoke runs).
  const char* driver = SDL_GetCurrentVideoDriver();
  // SDL_GetHint also looks at the environment variable of the same name, so SDL_VIDEODRIVER set in
  // the shell counts as asking by name.
  const char* requested = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
      !(requested && *requested)) {
    error = "no display (set SDL_VIDEODRIVER=offscreen to run without one)";
    Destroy();
    return false;
  }
  // The two attempts keep separate reasons: the ES one is logged when the fallback works, and both
  // go into the error when neither does.
  std::string esError;
  if (CreateWith(options, false, esError)) return true;
  std::string glError;
  if (CreateWith(options, true, glError)) {
    Log::Info("[Sdl] OpenGL ES 3.0 unavailable (" + esError + "); using desktop OpenGL 3.3 core");
    return true;
  }
  error = "no OpenGL ES 3.0 context (" + esError + ") and no OpenGL 3.3 context (" + glError + ")";
  Destroy();
  return false;
}

bool SdlWindow::CreateWith(const SdlWindowOptions& options, bool desktopGl, std::string& error) {
  // GL attributes are global to SDL and are read when a window and its context are created. They
  // are reset and set again before SDL_CreateWindow, so the desktop attempt inherits nothing from
  // the ES one.
  SDL_GL_ResetAttributes();
  if (desktopGl) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  } else {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  }
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

  int width = std::max(1, options.width), height = std::max(1, options.height);
  const char* driver = SDL_GetCurrentVideoDriver();
  SDL_Rect usable;
  if (options.fitToDisplay && driver && std::strcmp(driver, "offscreen") != 0 &&
      SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && usable.w > 0) {
    // A portrait window taller than a landscape desktop keeps its aspect and shrinks to fit.
    const float scale = std::min({1.0f, 0.92f * static_cast<float>(usable.h) / static_cast<float>(height),
                                  0.92f * static_cast<float>(usable.w) / static_cast<float>(width)});
    // Both sides use the one scale, which 1.0 caps so a window is never enlarged. For 540x960 on a
    // usable area of 1280x720, the height gives 0.92 * 720 / 960 = 0.69 and the width about 2.18,
    // so 0.69 wins and the window becomes 372x662.
    width = std::max(1, static_cast<int>(static_cast<float>(width) * scale));
    height = std::max(1, static_cast<int>(static_cast<float>(height) * scale));
  }
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  _window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                             flags);
  if (!_window) {
    error = SDL_GetError();
    return false;
  }
  _context = SDL_GL_CreateContext(_window);
  if (!_context) {
    error = SDL_GetError();
    DestroyWindow();
    return false;
  }
  // The order matters: Load runs only once the context is current, since on some platforms GL
  // functions can be looked up only then.
  if (SDL_GL_MakeCurrent(_window, _context) != 0 || !_gl->Load()) {
    error = std::string("context not usable: ") + SDL_GetError();
    DestroyWindow();
    return false;
  }
  _desktopGl = desktopGl;
  _vsync = false;
  // _vsync records whether SDL accepted the interval, not whether it was asked for. When it was
  // refused or not wanted, interval 0 is set explicitly rather than leaving the driver's default.
  if (options.vsync) _vsync = SDL_GL_SetSwapInterval(1) == 0;
  if (!_vsync) SDL_GL_SetSwapInterval(0);
  const GLubyte* version = _gl->GetString(GL_VERSION);
  const GLubyte* renderer = _gl->GetString(GL_RENDERER);
  Log::Info(std::string("[Sdl] ") + (version ? reinterpret_cast<const char*>(version) : "?") + " on " +
            (renderer ? reinterpret_cast<const char*>(renderer) : "?") + (_vsync ? ", vsync" : ", no vsync"));
  return true;
}

// Works on a half-built window, since each handle is tested and then nulled. The context is
// released and deleted before its window is destroyed, and the GL entry points are reset last
// because they belong to that context.
void SdlWindow::DestroyWindow() {
  if (_context) {
    SDL_GL_MakeCurrent(_window, nullptr);
    SDL_GL_DeleteContext(_context);
    _context = nullptr;
  }
  if (_window) {
    SDL_DestroyWindow(_window);
    _window = nullptr;
  }
  *_gl = {};
}

void SdlWindow::Destroy() {
  DestroyWindow();
  if (_videoStarted) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    _videoStarted = false;
  }
}

// The sizes are zeroed first so a closed window reports 0 by 0, which Dpi relies on to skip its
// division.
void SdlWindow::WindowSize(int& width, int& height) const {
  width = height = 0;
  if (_window) SDL_GetWindowSize(_window, &width, &height);
}

void SdlWindow::DrawableSize(int& width, int& height) const {
  width = height = 0;
  if (_window) SDL_GL_GetDrawableSize(_window, &width, &height);
}

int SdlWindow::RefreshRate() const {
  if (!_window) return 60;
  SDL_DisplayMode mode;
  // A failed lookup returns a negative index, which becomes display 0.
  const int display = std::max(0, SDL_GetWindowDisplayIndex(_window));
  if (SDL_GetCurrentDisplayMode(display, &mode) != 0 || mode.refresh_rate <= 0) return 60;
  return mode.refresh_rate;
}

float SdlWindow::Dpi() const {
  float dpi = 0;
  if (_window && SDL_GetDisplayDPI(std::max(0, SDL_GetWindowDisplayIndex(_window)), &dpi, nullptr, nullptr) == 0 &&
      dpi > 0)
    return dpi;
  int ww = 0, wh = 0, dw = 0, dh = 0;
  WindowSize(ww, wh);
  DrawableSize(dw, dh);
  // The fallback scales 96 by the pixels per window unit: a 540 wide window with a 1080 wide
  // drawable gives 192.
  return ww > 0 && dw > 0 ? 96.0f * static_cast<float>(dw) / static_cast<float>(ww) : 96.0f;
}

void SdlWindow::SetFullscreen(bool on) {
  if (!_window) return;
  if (SDL_SetWindowFullscreen(_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
    Log::Warning(std::string("[Sdl] Unable to change full screen: ") + SDL_GetError());
}

bool SdlWindow::Fullscreen() const {
  // SDL_WINDOW_FULLSCREEN_DESKTOP contains the SDL_WINDOW_FULLSCREEN bit, so a non-zero result
  // covers both kinds of full screen.
  return _window && (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void SdlWindow::Swap() {
  if (_window) SDL_GL_SwapWindow(_window);
}

}  // namespace mb
