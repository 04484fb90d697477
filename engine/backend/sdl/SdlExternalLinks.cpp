// SDL_OpenURL needs no initialised subsystem, so links work before and after the window.
#include "engine/backend/sdl/SdlExternalLinks.h"

#include <SDL2/SDL.h>

#include "engine/core/Log.h"

namespace mb {

bool SdlExternalLinks::Launch(const std::string& address) {
  if (SDL_OpenURL(address.c_str()) == 0) return true;
  Log::Warning("[ExternalLinks] The system could not open " + address + ": " + SDL_GetError());
  return false;
}

}  // namespace mb
