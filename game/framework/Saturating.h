#pragma once
// Saturating arithmetic for every sum or product that reaches a stored
// counter (coins, levels, upgrade levels, prices, income): a result beyond
// the 32-bit range stops at its limit instead of wrapping to the other sign,
// so 2147483647 coins plus one stays 2147483647.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace Norvel {

/// a + b, held within the 32-bit range.
constexpr int SaturatingAdd(int a, int b) {
  return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{a} + b, INT_MIN, INT_MAX));
}

/// a × b, held within the 32-bit range.
constexpr int SaturatingMul(int a, int b) {
  return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{a} * b, INT_MIN, INT_MAX));
}

/// A whole-number result computed in floating point (a bonus, a count-up),
/// held within the 32-bit range; NaN gives 0.
inline int SaturatingInt(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::clamp<double>(v, INT_MIN, INT_MAX));
}

/// The balance after a change of `amount`, saturating. A balance already
/// below zero (a store written by an older build) is shown and kept, but a
/// change never takes it further down.
constexpr int BalanceAfter(int balance, int amount) {
  const int after = SaturatingAdd(balance, amount);
  return balance < 0 && after < balance ? balance : after;
}

}  // namespace Norvel
