#pragma once
#include "game/core/State.h"
