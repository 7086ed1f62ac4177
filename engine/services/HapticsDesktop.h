#pragma once
// HapticsDesktop: haptics on a computer. Each pulse is logged at debug level
// ("Haptics: heavy impact"); in a windowed game (SDL's video running) SDL's
// game-controller support is started on the first pulse, and every connected
// gamepad that can rumble gives a short rumble shaped by the kind.
#include <vector>

#include "engine/services/Haptics.h"

struct _SDL_GameController;

namespace engine {

/// A rumble: motor strengths 0..1 and a duration.
struct Rumble {
  float low = 0;   ///< the heavy (low-frequency) motor
  float high = 0;  ///< the light (high-frequency) motor
  int milliseconds = 0;
};

class HapticsDesktop final : public HapticsBackend {
 public:
  HapticsDesktop() = default;
  ~HapticsDesktop() override;

  void Pulse(HapticKind kind) override;
  /// The rumble played for a kind.
  static Rumble RumbleFor(HapticKind kind);
  /// Gamepads rumbled by the last pulse.
  int lastRumbled() const { return lastRumbled_; }

 private:
  void OpenControllers();
  std::vector<_SDL_GameController*> controllers_;
  int lastRumbled_ = 0;
  bool triedInit_ = false;
};

}  // namespace engine
