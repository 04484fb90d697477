// The one seeded generator of a world (PCG32). Every random draw of the game goes through it so that
// a replay with the same seed and input reproduces the session.
#pragma once

#include <cstdint>

namespace mb {

class Random {
 public:
  explicit Random(uint64_t seed = 0x853c49e6748fea9bULL) { Seed(seed); }
  void Seed(uint64_t seed) {
    _state = 0;
    _inc = (seed << 1u) | 1u;
    Next();
    _state += seed;
    Next();
  }
  uint32_t Next() {
    uint64_t old = _state;
    _state = old * 6364136223846793005ULL + _inc;
    auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
  }
  // [0, 1)
  float Value() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }
  // [min, max) for floats.
  float Range(float min, float max) { return min + (max - min) * Value(); }
  // [min, max) for ints; min when max <= min.
  int Range(int min, int max) {
    if (max <= min) return min;
    return min + static_cast<int>(Next() % static_cast<uint32_t>(max - min));
  }

 private:
  uint64_t _state = 0;
  uint64_t _inc = 0;
};

}  // namespace mb
