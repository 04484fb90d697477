// An offscreen GLES 3 context with a multisampled framebuffer, for screenshots, tests and benchmarks
// without a window. Uses EGL's surfaceless platform when present, else a pbuffer on the default
// display. The context is current from Create until destruction, which restores the thread's previous
// EGL context.
#pragma once

#include <memory>

namespace mb {

class OffscreenContext {
 public:
  OffscreenContext();
  ~OffscreenContext();
  OffscreenContext(const OffscreenContext&) = delete;
  OffscreenContext& operator=(const OffscreenContext&) = delete;

  // False and one log line when no context can be made (no EGL, no GLES 3).
  bool Create(int width, int height, int samples = 4);
  int Width() const { return _width; }
  int Height() const { return _height; }
  // Binds the multisampled framebuffer for drawing.
  void BindForDrawing();
  // Resolves the samples and binds the result for reading (Renderer::ReadPixels).
  void ResolveForReading();
  // Waits until the GPU has finished every queued command.
  void Finish();

 private:
  struct State;
  std::unique_ptr<State> _state;
  int _width = 0;
  int _height = 0;
};

}  // namespace mb
