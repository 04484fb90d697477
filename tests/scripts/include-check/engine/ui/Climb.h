#pragma once

#include "../../game/ui/Screen.h"
