#pragma once
#include "game/base/Names.h"
