// Writes a finished signal as a 16-bit PCM mono WAV file.
#pragma once

#include <string>

#include "tools/sfxgen/Synth.h"

namespace sfx {

// Samples are clamped to full scale and rounded. Written beside the target and renamed into place,
// so an interrupted build never leaves half a file. False with a reason in `error` on failure.
bool WriteWav(const std::string& path, const Signal& signal, std::string& error);

}  // namespace sfx
