#include "game/economy/Wallet.h"
#include "game/services/Report.h"
