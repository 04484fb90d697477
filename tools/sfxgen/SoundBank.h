// The game's effects as recipes over the synthesiser: each renders one finished mono signal.
#pragma once

#include <string>
#include <vector>

#include "tools/sfxgen/Synth.h"

namespace sfx {

struct Recipe {
  const char* name;  // the file is <name>.wav
  Signal (*render)();
};

const std::vector<Recipe>& SoundBank();

}  // namespace sfx
