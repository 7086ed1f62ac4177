#pragma once
// SynthSounds: the game's sounds, made by code so that no sound files are
// needed: "Slice", "BossSlice", "FinalSlice", "CoinSack", "Damage", "Pickup",
// "Boing", "Jump", "Win", "Upgrade". Each is short, mono, 44.1 kHz, and the
// same every time it is made.
#include <span>
#include <string_view>
#include <vector>

namespace engine {

class SynthSounds {
 public:
  /// The names of the sounds this can make.
  static std::span<const std::string_view> Names();
  /// Fills `samples` (-1..1) and `sampleRate` for a sound name; false for an unknown name.
  static bool Make(std::string_view name, std::vector<float>& samples, int& sampleRate);
};

}  // namespace engine
