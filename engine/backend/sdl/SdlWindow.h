// The native window and its GL context. Asks for OpenGL ES 3.0 first and falls back to a desktop
// OpenGL 3.3 core context (DesktopGl() tells the renderer which shader version line to use). Private
// to the SDL backend: it owns the video subsystem while it is open. Light header: neither SDL nor GL.
#pragma once

#include <memory>
#include <string>

struct SDL_Window;

namespace mb {

struct SdlGl;

struct SdlWindowOptions {
  std::string title;  // the app passes its product name (the build settings')
  int width = 540;  // logical window size (window units, not drawable pixels)
  int height = 960;
  bool vsync = true;
  bool fullscreen = false;
  // Shrink the window to fit the usable display area (never on the offscreen driver).
  bool fitToDisplay = true;
};

class SdlWindow {
 public:
  SdlWindow();
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Starts the video subsystem, opens the window and makes its context current. False and a reason
  // when there is no display or no usable GL context; everything opened so far is closed again.
  bool Create(const SdlWindowOptions& options, std::string& error);
  void Destroy();
  bool IsOpen() const { return _window != nullptr; }

  SDL_Window* Handle() const { return _window; }
  // The backend's GL entry points; only valid while the window is open.
  const SdlGl& Gl() const { return *_gl; }
  bool DesktopGl() const { return _desktopGl; }
  // True when the swap waits for the display (the driver may still ignore it; pacing checks).
  bool Vsync() const { return _vsync; }

  void WindowSize(int& width, int& height) const;
  void DrawableSize(int& width, int& height) const;
  // Of the display the window is on; 60 when the display does not say.
  int RefreshRate() const;
  // Dots per inch of the drawable: the display's own figure, or 96 per window unit.
  float Dpi() const;

  void SetFullscreen(bool on);
  bool Fullscreen() const;
  void Swap();

 private:
  bool CreateWith(const SdlWindowOptions& options, bool desktopGl, std::string& error);
  void DestroyWindow();

  SDL_Window* _window = nullptr;
  void* _context = nullptr;  // SDL_GLContext
  bool _videoStarted = false;
  bool _desktopGl = false;
  bool _vsync = false;
  std::unique_ptr<SdlGl> _gl;
};

}  // namespace mb
