// GL entry points of the window backend, looked up in the current context.
#include "engine/backend/sdl/SdlGl.h"

#include <SDL2/SDL.h>

namespace mb {

namespace {
template <class Fn>
bool Fetch(Fn& fn, const char* name) {
  fn = reinterpret_cast<Fn>(SDL_GL_GetProcAddress(name));
  return fn != nullptr;
}
}  // namespace

bool SdlGl::Load() {
  bool ok = true;
  ok &= Fetch(Viewport, "glViewport");
  ok &= Fetch(Scissor, "glScissor");
  ok &= Fetch(Enable, "glEnable");
  ok &= Fetch(Disable, "glDisable");
  ok &= Fetch(ClearColor, "glClearColor");
  ok &= Fetch(Clear, "glClear");
  ok &= Fetch(PixelStorei, "glPixelStorei");
  ok &= Fetch(ReadPixels, "glReadPixels");
  ok &= Fetch(GetString, "glGetString");
  return ok;
}

}  // namespace mb
