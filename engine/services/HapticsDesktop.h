#pragma once
// HapticsDesktop: haptics on a computer. Each pulse is logged at debug level
// ("Haptics: heavy impact") and nothing else happens: the game's pulses are
// meant for the phone in the player's hand, so no controller rumbles, whichever
// is plugged in, and SDL's game-controller support is never started.
#include "engine/services/Haptics.h"

namespace engine {

class HapticsDesktop final : public HapticsBackend {
 public:
  void Pulse(HapticKind kind) override;
  /// Pulses logged so far.
  int pulses() const { return pulses_; }

 private:
  int pulses_ = 0;
};

}  // namespace engine
