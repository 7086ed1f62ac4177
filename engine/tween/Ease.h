#pragma once
// Ease curves: map a tween's linear progress t (0..1) to its eased progress.
// Every curve starts at 0 and ends at 1; the Back curves overshoot in between.
#include <cstdint>
#include <string_view>

namespace engine::tween {

/// Content stores an ease by its number (the Fields visitor writes enums as
/// ints): new curves go at the end.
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

/// Eased progress for linear progress `t` (clamped to 0..1). An out-of-range
/// value (bad content) eases linearly.
float Evaluate(Ease ease, float t);

/// The curve's name ("OutQuad"), or "Unknown" for an out-of-range value.
const char* EaseName(Ease ease);
/// Reads a name written by EaseName; false, leaving `out` alone, when unknown.
bool ParseEase(std::string_view name, Ease& out);

}  // namespace engine::tween
