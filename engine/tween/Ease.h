#pragma once
// Ease curves: map a tween's linear progress t (0..1) to its eased progress.
// Every curve starts at 0 and ends at 1; the Back curves overshoot in between.
#include <cstdint>

namespace engine::tween {

enum class Ease : uint8_t {
  Linear,
  InQuad,
  OutQuad,  ///< the library default
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InSine,
  OutSine,
  InOutSine,
  InBounce,
  OutBounce,
  InOutBounce,
  InBack,
  OutBack,
  InOutBack,
};

/// The ease every tween starts with.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

/// Eased progress for linear progress `t` (clamped to 0..1).
float Evaluate(Ease ease, float t);

}  // namespace engine::tween
