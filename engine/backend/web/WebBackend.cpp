// Html5 events, app hooks, the animation-frame loop, the WebGL 2 context and its loss, and the render
// stage of the browser backend.
#include "engine/backend/web/WebBackend.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/camera/Camera.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"

namespace mb {

namespace {

#define EventTargetWindow EMSCRIPTEN_EVENT_TARGET_WINDOW

// The browser's back gesture (history back, a phone's back button) counted by the page: one history
// entry of our own is kept on top, and each pop puts it back and counts one back press.
// clang-format off
EM_JS(void, mbWebInstallBackGesture, (), {
  if (Module.mbBack) return;
  Module.mbBack = {count : 0};
  try {
    history.pushState({mallowby : 1}, "");
    window.addEventListener("popstate", function() {
      Module.mbBack.count++;
      history.pushState({mallowby : 1}, "");
    });
  } catch (e) {
  }
});
EM_JS(int, mbWebTakeBackPresses, (), {
  if (!Module.mbBack) return 0;
  var n = Module.mbBack.count;
  Module.mbBack.count = 0;
  return n;
});
EM_JS(int, mbWebDocumentHidden, (), { return document.hidden ? 1 : 0; });
// clang-format on

EM_BOOL OnTouchEvent(int type, const EmscriptenTouchEvent* e, void* user) {
  auto* self = static_cast<WebBackend*>(user);
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (!t.isChanged) continue;
    self->OnTouch(type, static_cast<int>(t.identifier), static_cast<float>(t.targetX), static_cast<float>(t.targetY));
  }
  return EM_TRUE;  // no emulated mouse events, no scrolling or zooming of the page
}

EM_BOOL OnMouseEvent(int type, const EmscriptenMouseEvent* e, void* user) {
  static_cast<WebBackend*>(user)->OnMouse(type, e->button, static_cast<float>(e->targetX), static_cast<float>(e->targetY));
  return type != EMSCRIPTEN_EVENT_MOUSEMOVE;
}

EM_BOOL OnKeyEvent(int type, const EmscriptenKeyboardEvent* e, void* user) {
  const bool ours = std::strcmp(e->code, "Space") == 0 || std::strcmp(e->code, "Escape") == 0 ||
                    std::strcmp(e->key, "GoBack") == 0 || std::strcmp(e->key, "BrowserBack") == 0;
  if (!ours) return EM_FALSE;  // the browser's own keys (reload, developer tools) keep working
  static_cast<WebBackend*>(user)->OnKey(type == EMSCRIPTEN_EVENT_KEYDOWN, e->code[0] ? e->code : e->key, e->repeat);
  return EM_TRUE;
}

EM_BOOL OnVisibilityEvent(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
  static_cast<WebBackend*>(user)->OnVisibility(e->hidden);
  return EM_FALSE;
}

EM_BOOL OnContextLostEvent(int, const void*, void* user) {
  static_cast<WebBackend*>(user)->OnContextLost();
  return EM_TRUE;  // asks the browser to restore the context
}

EM_BOOL OnContextRestoredEvent(int, const void*, void* user) {
  static_cast<WebBackend*>(user)->OnContextRestored();
  return EM_TRUE;
}

}  // namespace

WebBackend::WebBackend() = default;

WebBackend::~WebBackend() { Close(); }

bool WebBackend::Open(World& world, const WebBackendOptions& options, std::string& error) {
  Close();
  _options = options;
  const char* canvas = _options.canvasSelector.c_str();
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.majorVersion = 2;
  attrs.minorVersion = 0;
  attrs.alpha = EM_FALSE;
  attrs.depth = EM_TRUE;
  attrs.stencil = EM_FALSE;
  attrs.antialias = EM_TRUE;
  attrs.premultipliedAlpha = EM_FALSE;
  attrs.preserveDrawingBuffer = EM_FALSE;
  attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_DEFAULT;
  attrs.failIfMajorPerformanceCaveat = EM_FALSE;
  attrs.enableExtensionsByDefault = EM_TRUE;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(canvas, &attrs);
  if (context <= 0) {
    error = "this browser offers no WebGL 2 on " + _options.canvasSelector;
    return false;
  }
  if (emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
    emscripten_webgl_destroy_context(context);
    error = "the WebGL 2 context cannot be made current";
    return false;
  }
  _context = context;
  _world = &world;
  _hidden = _paused = _contextLost = _restorePending = false;
  _fingers.Clear();
  _frameStart = 0;

  AppInfo& app = world.App();
  app.refreshRate = 60;  // the browser paces animation frames to the display and tells no rate
  app.dpi = static_cast<float>(96.0 * emscripten_get_device_pixel_ratio());
  app.paused = false;
  world.GetTime().targetFrameRate = app.refreshRate;
  _frameDelta = 1.0f / static_cast<float>(app.refreshRate);
  RefreshViewport(world);

  SetEventCallbacks(true);
  mbWebInstallBackGesture();

  StartRenderer();
  _renderCallback = world.AddStageCallback(FrameStage::Render, [this] { RenderFrame(); });
  if (mbWebDocumentHidden()) OnVisibility(true);
  return true;
}

void WebBackend::Close() {
  if (_context == 0) return;
  SetEventCallbacks(false);
  if (_world && _renderCallback) _world->RemoveStageCallback(_renderCallback);
  _renderCallback = 0;
  _renderer.reset();  // while its context is still current
  emscripten_webgl_destroy_context(static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(_context));
  _context = 0;
  _world = nullptr;
}

// The page's events for this backend (on) or for nobody (off).
void WebBackend::SetEventCallbacks(bool on) {
  const char* canvas = _options.canvasSelector.c_str();
  void* self = on ? this : nullptr;
  const auto pick = [on](auto callback) { return on ? callback : nullptr; };
  emscripten_set_touchstart_callback(canvas, self, EM_TRUE, pick(OnTouchEvent));
  emscripten_set_touchmove_callback(canvas, self, EM_TRUE, pick(OnTouchEvent));
  emscripten_set_touchend_callback(canvas, self, EM_TRUE, pick(OnTouchEvent));
  emscripten_set_touchcancel_callback(canvas, self, EM_TRUE, pick(OnTouchEvent));
  emscripten_set_mousedown_callback(canvas, self, EM_TRUE, pick(OnMouseEvent));
  // Up and move on the window: a press that leaves the canvas still ends.
  emscripten_set_mouseup_callback(EventTargetWindow, self, EM_TRUE, pick(OnMouseEvent));
  emscripten_set_mousemove_callback(EventTargetWindow, self, EM_TRUE, pick(OnMouseEvent));
  emscripten_set_keydown_callback(EventTargetWindow, self, EM_TRUE, pick(OnKeyEvent));
  emscripten_set_keyup_callback(EventTargetWindow, self, EM_TRUE, pick(OnKeyEvent));
  emscripten_set_visibilitychange_callback(self, EM_TRUE, pick(OnVisibilityEvent));
  emscripten_set_webglcontextlost_callback(canvas, self, EM_TRUE, pick(OnContextLostEvent));
  emscripten_set_webglcontextrestored_callback(canvas, self, EM_TRUE, pick(OnContextRestoredEvent));
}

void WebBackend::StartRenderer() {
  // The renderer provides itself as the world's Renderer service.
  _renderer = std::make_unique<Renderer>(*_world);
  if (!_renderer->Initialize(false)) {
    Log::Error("[Web] The renderer did not start; showing the sky colour only");
    _renderer.reset();
  }
}

// ---------------------------------------------------------------- frame

bool WebBackend::BeginFrame(World& world) {
  if (!IsOpen()) return false;
  const double now = emscripten_get_now();
  // A frame after a pause (hidden tabs get no animation frames) or a stall advances one frame.
  if (_frameStart != 0) {
    const double seconds = (now - _frameStart) / 1000.0;
    _frameDelta = seconds > 0.25 ? 1.0f / static_cast<float>(world.App().refreshRate) : static_cast<float>(seconds);
  }
  _frameStart = now;

  world.GetInput().BeginFrame();
  RefreshViewport(world);
  for (int n = mbWebTakeBackPresses(); n > 0; --n) {
    _events.push_back({Event::Kind::KeyDown, 1});
    _events.push_back({Event::Kind::KeyUp, 1});
  }
  // Feeding may pause the app, which clears what is left of the input: taken out first.
  std::vector<Event> events;
  events.swap(_events);
  for (const Event& e : events) Feed(world, e);
  if (_restorePending) {
    _restorePending = false;
    emscripten_webgl_make_context_current(static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(_context));
    StartRenderer();
    if (_renderer) Log::Info("[Web] The WebGL context is back; the renderer restarted");
  }
  return true;
}

void WebBackend::EndFrame(World&) {
  // The browser presents the canvas when the animation frame callback returns.
}

void WebBackend::RunMainLoop(World& world, std::function<void()> afterStep) {
  _afterStep = std::move(afterStep);
  struct Loop {
    WebBackend* backend;
    World* world;
  };
  static Loop loop;
  loop = {this, &world};
  emscripten_set_main_loop_arg(
      [](void* user) {
        auto* l = static_cast<Loop*>(user);
        if (!l->backend->BeginFrame(*l->world)) {
          emscripten_cancel_main_loop();
          return;
        }
        l->world->Step(l->backend->FrameDelta());
        if (l->backend->_afterStep) l->backend->_afterStep();
        l->backend->EndFrame(*l->world);
      },
      &loop, 0, EM_TRUE);
  // emscripten_set_main_loop_arg with simulate_infinite_loop never returns here.
  __builtin_unreachable();
}

void WebBackend::RenderFrame() {
  if (_viewport.Empty() || !IsOpen() || _contextLost) return;
  const ViewportRect& v = _viewport;
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, _drawableWidth, _drawableHeight);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glViewport(v.x, v.y, v.width, v.height);
  if (_renderer) {
    _renderer->Render(v.x, v.y, v.width, v.height);
    return;
  }
  Color sky{0, 0, 0, 1};
  if (Camera* camera = _world ? Camera::Main(*_world) : nullptr) sky = camera->backgroundColor;
  glEnable(GL_SCISSOR_TEST);
  glScissor(v.x, v.y, v.width, v.height);
  glClearColor(sky.r, sky.g, sky.b, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
}

// ---------------------------------------------------------------- events

void WebBackend::OnTouch(int eventType, int id, float cssX, float cssY) {
  switch (eventType) {
    case EMSCRIPTEN_EVENT_TOUCHSTART: _events.push_back({Event::Kind::TouchBegin, id, cssX, cssY}); break;
    case EMSCRIPTEN_EVENT_TOUCHMOVE: _events.push_back({Event::Kind::TouchMove, id, cssX, cssY}); break;
    case EMSCRIPTEN_EVENT_TOUCHEND:
    case EMSCRIPTEN_EVENT_TOUCHCANCEL: _events.push_back({Event::Kind::TouchEnd, id, cssX, cssY}); break;
    default: break;
  }
}

void WebBackend::OnMouse(int eventType, int button, float cssX, float cssY) {
  if (eventType == EMSCRIPTEN_EVENT_MOUSEMOVE) {
    // Only the last position of a frame's moves matters.
    if (!_events.empty() && _events.back().kind == Event::Kind::MouseMove) _events.pop_back();
    _events.push_back({Event::Kind::MouseMove, 0, cssX, cssY});
  } else if (button == 0 && eventType == EMSCRIPTEN_EVENT_MOUSEDOWN) {
    _events.push_back({Event::Kind::MouseDown, 0, cssX, cssY});
  } else if (button == 0 && eventType == EMSCRIPTEN_EVENT_MOUSEUP) {
    _events.push_back({Event::Kind::MouseUp, 0, cssX, cssY});
  }
}

void WebBackend::OnKey(bool down, const char* code, bool repeat) {
  if (down && repeat) return;
  const int key = std::strcmp(code, "Space") == 0 ? 0 : 1;
  _events.push_back({down ? Event::Kind::KeyDown : Event::Kind::KeyUp, key});
}

void WebBackend::OnVisibility(bool hidden) {
  if (!hidden) {
    _events.push_back({Event::Kind::Shown});
    return;
  }
  // A hidden page gets no more animation frames, possibly ever (a closed tab): the pause hook, which
  // saves, runs now.
  _hidden = true;
  if (_world) UpdatePause(*_world);
}

void WebBackend::Feed(World& world, const Event& e) {
  Input& input = world.GetInput();
  const bool pointer = e.kind != Event::Kind::KeyDown && e.kind != Event::Kind::KeyUp &&
                       e.kind != Event::Kind::Hidden && e.kind != Event::Kind::Shown;
  if (pointer && _paused) return;
  const Vec2 p = pointer ? CssPointToGame(e.x, e.y) : Vec2{};
  const Key key = e.id == 0 ? Key::Space : Key::Escape;
  switch (e.kind) {
    case Event::Kind::TouchBegin:
      if (const int finger = _fingers.Acquire(0, e.id); finger >= 0) input.TouchBegin(finger, p);
      break;
    case Event::Kind::TouchMove:
      if (const int finger = _fingers.Find(0, e.id); finger >= 0) input.TouchMove(finger, p);
      break;
    case Event::Kind::TouchEnd:
      if (const int finger = _fingers.Release(0, e.id); finger >= 0) input.TouchEnd(finger, p);
      break;
    case Event::Kind::MouseDown: input.MouseDown(p); break;
    case Event::Kind::MouseUp: input.MouseUp(p); break;
    case Event::Kind::MouseMove: input.MouseMove(p); break;
    case Event::Kind::KeyDown: input.KeyPress(key); break;
    case Event::Kind::KeyUp: input.KeyRelease(key); break;
    case Event::Kind::Hidden:
    case Event::Kind::Shown:
      _hidden = e.kind == Event::Kind::Hidden;
      UpdatePause(world);
      break;
  }
}

void WebBackend::OnContextLost() {
  _contextLost = true;
  // Its GL objects are gone with the context; deleting them now does nothing.
  _renderer.reset();
  Log::Warning("[Web] The WebGL context was lost; waiting for the browser to restore it");
}

void WebBackend::OnContextRestored() {
  _contextLost = false;
  _restorePending = true;  // the renderer restarts at the next frame, outside the event
}

void WebBackend::UpdatePause(World& world) {
  const bool paused = _hidden;
  if (paused == _paused) return;
  _paused = paused;
  if (paused) {
    // Nothing stays held while the app cannot hear the release.
    world.GetInput().ReleaseAll();
    _fingers.Clear();
  }
  _frameStart = 0;  // the first frame after the pause is one frame long
  Log::Info(paused ? "[Web] The page is hidden: paused" : "[Web] The page is visible again: resumed");
  world.SendApplicationPause(paused);
}

// ---------------------------------------------------------------- geometry

void WebBackend::RefreshViewport(World& world) {
  const char* canvas = _options.canvasSelector.c_str();
  double cssWidth = 0, cssHeight = 0;
  emscripten_get_element_css_size(canvas, &cssWidth, &cssHeight);
  const double ratio = std::clamp(emscripten_get_device_pixel_ratio(), 1.0, static_cast<double>(_options.maxPixelRatio));
  const int width = static_cast<int>(std::lround(cssWidth * ratio));
  const int height = static_cast<int>(std::lround(cssHeight * ratio));
  if (width != _drawableWidth || height != _drawableHeight) {
    emscripten_set_canvas_element_size(canvas, width, height);
    _drawableWidth = width;
    _drawableHeight = height;
  }
  _cssWidth = cssWidth;
  _cssHeight = cssHeight;
  _viewport = FitViewport(_drawableWidth, _drawableHeight, _options.aspectWidth, _options.aspectHeight);
  if (!_viewport.Empty())
    world.App().screenSize = {static_cast<float>(_viewport.width), static_cast<float>(_viewport.height)};
}

Vec2 WebBackend::CssPointToGame(float x, float y) const {
  return WindowToGame({x, y}, {static_cast<float>(_cssWidth), static_cast<float>(_cssHeight)},
                      {static_cast<float>(_drawableWidth), static_cast<float>(_drawableHeight)}, _viewport);
}

}  // namespace mb
