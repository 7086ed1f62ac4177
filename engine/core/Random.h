#pragma once
// The game's one random source (xoshiro128**), seeded once (--seed) so that a
// headless run with the same inputs is the same run.
#include <cstdint>

namespace engine {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { Seed(seed); }
  void Seed(uint64_t seed);
  uint32_t NextU32();
  /// Uniform in [0, 1], both ends included.
  float Value();
  /// Uniform float in [a, b], both ends included.
  float Range(float a, float b);
  /// Uniform int in [a, b) (returns a when b <= a).
  int Range(int a, int b);

  /// The Runtime's source.
  static Random& Global();
  static float RangeF(float a, float b) { return Global().Range(a, b); }
  static int RangeI(int a, int b) { return Global().Range(a, b); }

 private:
  uint32_t s_[4];
};

}  // namespace engine
