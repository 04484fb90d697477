// The catalogue of every type includes every folder.
#include "game/gameplay/Coin.h"
#include "game/services/Report.h"
