#include "game/ui/Screen.h"
  #  include <SDL2/SDL.h>
