// The finger hint that goes with a tutorial text: which gesture the animated finger shows.
#pragma once

#include <cstdint>

namespace mallowby {

enum class FingerAnimation : int32_t { TouchDown = 0, TouchUp = 1, DontTouch = 2, KeepTouch = 3, NoFinger = 4 };

}  // namespace mallowby
