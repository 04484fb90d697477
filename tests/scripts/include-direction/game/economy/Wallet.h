#pragma once
#include "game/core/Play.h"
