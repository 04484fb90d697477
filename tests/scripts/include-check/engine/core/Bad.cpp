// An engine file reaching into the game.
#include "engine/core/Log.h"
#include "game/core/GameState.h"
