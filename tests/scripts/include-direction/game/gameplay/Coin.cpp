#include "game/gameplay/Coin.h"
#include "game/core/Play.h"
#include "game/economy/Wallet.h"
