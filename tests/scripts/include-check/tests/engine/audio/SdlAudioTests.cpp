#include "engine/audio/AudioDevice.h"
#include <SDL2/SDL.h>
