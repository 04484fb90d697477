// Writes a finished signal as a 16-bit PCM mono WAV file.
#pragma once

#include <string>

#include "tools/sfxgen/Synth.h"

namespace sfx {

// The whole WAV file of `signal` in memory: the canonical 44-byte header and 16-bit samples, clamped
// to full scale and rounded. The game's browser build loads its sounds from these images.
std::string EncodeWav(const Signal& signal);

// EncodeWav's image written to `path`. Written beside the target and renamed into place,
// so an interrupted build never leaves half a file. False with a reason in `error` on failure.
bool WriteWav(const std::string& path, const Signal& signal, std::string& error);

}  // namespace sfx
