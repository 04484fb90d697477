// Only mentions a game header in a comment, and includes its own.
// #include "game/core/GameState.h"
#include "engine/core/Log.h"
