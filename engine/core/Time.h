// The frame clock of a world. Scaled values follow timeScale (0 stops game time); unscaled values
// follow the backend's clock.
#pragma once

#include <cstdint>

namespace mb {

struct Time {
  float deltaTime = 0;          // scaled seconds of this frame
  float unscaledDeltaTime = 0;  // real seconds of this frame (clamped to maximumDeltaTime)
  float timeScale = 1;          // >= 0
  double time = 0;              // scaled seconds since the world started
  double unscaledTime = 0;      // unscaled seconds since the world started
  double realtimeSinceStartup = 0;  // wall clock of the backend, not clamped
  uint64_t frameCount = 0;      // frames begun so far; the first frame is 1
  int targetFrameRate = 60;     // requested by the game; the backend paces to it
  float maximumDeltaTime = 1.0f / 3.0f;  // a hitch never advances game time by more than this
};

}  // namespace mb
