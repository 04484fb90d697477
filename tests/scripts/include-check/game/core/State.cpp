#include "game/core/State.h"
#include "game/ui/Screen.h"
#include "app/common/AppSetup.h"
