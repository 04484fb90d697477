// #include "game/gameplay/Coin.h" in a comment is no include.
#include "game/core/Play.h"
