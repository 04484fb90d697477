#include "game/core/State.h"
#include <emscripten/html5.h>
