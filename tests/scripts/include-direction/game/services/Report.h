#pragma once
#include "game/gameplay/Coin.h"
