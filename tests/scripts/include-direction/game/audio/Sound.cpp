#include "game/base/Names.h"
