#pragma once
// Small option types shared by tweens and sequences.
#include <cstdint>

namespace engine::tween {

/// How a tween or sequence with several loops plays each new loop.
enum class LoopType : uint8_t {
  Restart,  ///< every loop runs from the start value to the end value
  Yoyo,     ///< loops alternate direction (ping-pong): start → end → start ...
};

/// Which rotation a look-at tween may use.
enum class AxisConstraint : uint8_t {
  None,  ///< turn freely so that forward points at the target
  Y,     ///< turn about the vertical axis only (yaw); the object's up is kept
};

/// Pass as the loop count for a tween or sequence that never ends by itself.
inline constexpr int kEndless = -1;

}  // namespace engine::tween
