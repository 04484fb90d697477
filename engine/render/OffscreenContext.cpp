// EGL context creation without a display server, and the one-shot screenshot built on it.
#include "engine/render/OffscreenContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <cstdio>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"

namespace mb {

// Renders with OpenGL ES 3 where there is no window, and turns one frame of a world into a PNG.
// Create remembers the thread's current EGL context, opens a display, makes its own context
// current and builds two framebuffers: a multisampled one to draw into and a plain one to read
// from. Callers then draw, call ResolveForReading to copy the averaged samples across, and read
// the pixels. The handles here start as null values, so the destructor can clean up after a partly
// finished Create. RenderOffscreenPng runs the whole sequence once.
struct OffscreenContext::State {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
  EGLSurface surface = EGL_NO_SURFACE;
  EGLDisplay previousDisplay = EGL_NO_DISPLAY;
  EGLContext previousContext = EGL_NO_CONTEXT;
  EGLSurface previousDraw = EGL_NO_SURFACE, previousRead = EGL_NO_SURFACE;
  GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0;
  GLuint resolveFbo = 0, resolveColor = 0;
};

namespace {

// eglGetError returns the error of the thread's latest EGL call and resets it, so this must run
// straight after the failed call.
std::string EglError(const char* what) {
  char code[16];
  snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(eglGetError()));
  return std::string(what) + " failed (EGL error " + code + ")";
}

// Extension lists are separated by spaces, so both sides are padded: a plain search for
// EGL_EXT_platform would also match inside EGL_EXT_platform_base. A null list counts as holding no
// extensions.
bool HasExtension(const char* list, const char* name) {
  if (!list) return false;
  std::string all = std::string(" ") + list + " ";
  return all.find(std::string(" ") + name + " ") != std::string::npos;
}

// The surfaceless platform needs no display server; otherwise try the default display.
EGLDisplay OpenDisplay(bool& surfaceless) {
  surfaceless = false;
  // Client extensions are queried without a display. An EGL that lacks them returns null, which
  // leads to the default display below.
  const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay) {
      EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
      if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr)) {
        // Set only after the platform has initialised, because Create skips the pbuffer on the
        // strength of it.
        surfaceless = true;
        return d;
      }
    }
  }
  EGLDisplay d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr)) return d;
  return EGL_NO_DISPLAY;
}

}  // namespace

OffscreenContext::OffscreenContext() : _state(std::make_unique<State>()) {}

OffscreenContext::~OffscreenContext() {
  State& s = *_state;
  if (s.context != EGL_NO_CONTEXT) {
    // GL deletes act on the current context, so ours is made current again in case the caller
    // switched. Names still 0 after a partial Create are ignored by GL.
    eglMakeCurrent(s.display, s.surface, s.surface, s.context);
    GLuint fbos[] = {s.msaaFbo, s.resolveFbo};
    glDeleteFramebuffers(2, fbos);
    GLuint rbs[] = {s.msaaColor, s.msaaDepth, s.resolveColor};
    glDeleteRenderbuffers(3, rbs);
    // Released before it is destroyed, since EGL only marks a context that is still current and
    // frees it later.
    eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(s.display, s.context);
    if (s.surface != EGL_NO_SURFACE) eglDestroySurface(s.display, s.surface);
    // The display stays initialised: other contexts of this process may live on it.
    if (s.previousContext != EGL_NO_CONTEXT)
      eglMakeCurrent(s.previousDisplay, s.previousDraw, s.previousRead, s.previousContext);
  }
}

// A failure up to and including eglMakeCurrent leaves no context behind, so Create may be called
// again. After an incomplete framebuffer the context is kept for the destructor, and a retry is
// refused as a second creation.
bool OffscreenContext::Create(int width, int height, int samples) {
  State& s = *_state;
  if (s.context != EGL_NO_CONTEXT) {
    Log::Error("[Render] Offscreen context created twice");
    return false;
  }
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
    Log::Error("[Render] Offscreen size " + std::to_string(width) + " x " + std::to_string(height) + " is unusable");
    return false;
  }
  // Recorded before eglMakeCurrent replaces them, for the destructor to put back.
  s.previousDisplay = eglGetCurrentDisplay();
  s.previousContext = eglGetCurrentContext();
  s.previousDraw = eglGetCurrentSurface(EGL_DRAW);
  s.previousRead = eglGetCurrentSurface(EGL_READ);

  bool surfaceless = false;
  s.display = OpenDisplay(surfaceless);
  if (s.display == EGL_NO_DISPLAY) {
    Log::Error("[Render] No EGL display for offscreen rendering: " + EglError("eglInitialize"));
    return false;
  }
  // eglCreateContext makes a context for the API bound on this thread, so this has to come first.
  if (!eglBindAPI(EGL_OPENGL_ES_API)) {
    Log::Error("[Render] " + EglError("eglBindAPI(OpenGL ES)"));
    return false;
  }
  const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                     EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  // eglChooseConfig can succeed with no match, hence the separate test of count.
  if (!eglChooseConfig(s.display, configAttributes, &config, 1, &count) || count == 0) {
    Log::Error("[Render] No GLES 3 EGL config for offscreen rendering");
    return false;
  }
  const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
  s.context = eglCreateContext(s.display, config, EGL_NO_CONTEXT, contextAttributes);
  if (s.context == EGL_NO_CONTEXT) {
    Log::Error("[Render] " + EglError("eglCreateContext(GLES 3.0)"));
    return false;
  }
  // Drawing goes to our own framebuffer; a pbuffer is made only where a context needs a surface.
  if (!surfaceless) {
    const EGLint pbufferAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    s.surface = eglCreatePbufferSurface(s.display, config, pbufferAttributes);
  }
  if (!eglMakeCurrent(s.display, s.surface, s.surface, s.context)) {
    Log::Error("[Render] " + EglError("eglMakeCurrent"));
    eglDestroyContext(s.display, s.context);
    s.context = EGL_NO_CONTEXT;
    if (s.surface != EGL_NO_SURFACE) eglDestroySurface(s.display, s.surface);
    s.surface = EGL_NO_SURFACE;
    return false;
  }

  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  // Asking for more samples than the limit is a GL error and would leave the buffers without
  // storage. With a limit of 4, a request for 16 gives 4; -1 gives 0, which means no
  // multisampling.
  samples = samples < 0 ? 0 : (samples > maxSamples ? maxSamples : samples);
  glGenFramebuffers(1, &s.msaaFbo);
  glGenRenderbuffers(1, &s.msaaColor);
  glGenRenderbuffers(1, &s.msaaDepth);
  glBindRenderbuffer(GL_RENDERBUFFER, s.msaaColor);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, s.msaaDepth);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, s.msaaFbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s.msaaColor);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, s.msaaDepth);
  bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glGenFramebuffers(1, &s.resolveFbo);
  glGenRenderbuffers(1, &s.resolveColor);
  glBindRenderbuffer(GL_RENDERBUFFER, s.resolveColor);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, s.resolveFbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s.resolveColor);
  complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (!complete) {
    Log::Error("[Render] Offscreen framebuffer of " + std::to_string(width) + " x " + std::to_string(height) + " is incomplete");
    return false;  // the destructor releases what was made
  }
  _width = width;
  _height = height;
  // The setup above leaves resolveFbo bound, so the drawing target is bound again.
  BindForDrawing();
  return true;
}

void OffscreenContext::BindForDrawing() { glBindFramebuffer(GL_FRAMEBUFFER, _state->msaaFbo); }

// Leaves resolveFbo bound for both reading and drawing; call BindForDrawing before drawing another
// frame.
void OffscreenContext::ResolveForReading() {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, _state->msaaFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _state->resolveFbo);
  // GLES 3 resolves samples only between equal rectangles of matching colour formats, so
  // resolveColor must keep the size and GL_RGBA8 format of msaaColor. Depth is not copied.
  glBlitFramebuffer(0, 0, _width, _height, 0, 0, _width, _height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, _state->resolveFbo);
}

void OffscreenContext::Finish() { glFinish(); }

bool RenderOffscreenPng(World& world, int width, int height, const std::string& path) {
  OffscreenContext context;
  if (!context.Create(width, height)) return false;
  std::vector<uint8_t> pixels;
  {
    // The context is declared first and so outlives the renderer on early returns too: whatever GL
    // objects the renderer frees, it frees with the context still current.
    Renderer renderer(world);
    if (!renderer.Initialize(false)) return false;
    // Makes the frame land in the multisampled buffer whatever Initialize left bound.
    context.BindForDrawing();
    renderer.Render(0, 0, width, height);
    context.ResolveForReading();
    if (!renderer.ReadPixels(0, 0, width, height, pixels)) return false;
  }
  return WritePng(path, width, height, pixels);
}

}  // namespace mb
