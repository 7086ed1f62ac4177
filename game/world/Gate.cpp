/*
 * Works out the player's count after passing a gate and uses up the gate together with its
 * partner. UseGate marks both gates before it starts any tween, so a second contact with either
 * one returns the count as it came in. It then sends the count through Apply, which works in 64
 * bits and saturates, and through ThroughFloat.
 */
#include "game/world/Gate.h"

#include <cstdint>
#include <limits>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/WorldText.h"
#include "engine/tween/Tweens.h"

SAWDASH_REGISTER_COMPONENT(Gate);

using engine::tween::Tweens;

namespace {

// Two 32-bit operands cannot overflow the 64-bit sum or product, so clamping the finished result
// here is enough.
int SaturateToInt(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int>(v);
}

// The count passes through a 32-bit float on its way back, as the rest of the
// game stores it; exact below 2^24.
int ThroughFloat(int v) {
  const float f = static_cast<float>(v);
  // 2147483647 rounds up to 2147483648.0f, which no longer fits an int, so the upper test is
  // inclusive. The lower limit is exact as a float and may pass. Below the limits rounding shows
  // too: 16777217 comes back as 16777216.
  if (f >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
  if (f < -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return static_cast<int>(f);
}

}  // namespace

int Gate::Apply(GateOperation operation, int currentCount, int value) {
  const int64_t a = currentCount;
  const int64_t b = value;
  switch (operation) {
    case GateOperation::plus:
      return SaturateToInt(a + b);
    case GateOperation::minus:
      return SaturateToInt(a - b);
    case GateOperation::multiply:
      return SaturateToInt(a * b);
    case GateOperation::divide:
      if (b == 0) return currentCount;
      // -7 / 2 gives -3. The lowest int divided by -1 is one above the highest int, so this result
      // is clamped as well.
      return SaturateToInt(a / b);  // C++ division truncates toward zero
  }
  return currentCount;
}

int Gate::UseGate(int currentCount) {
  if (gateUsed) return currentCount;
  gateUsed = true;
  Tweens::Scale(transform(), 0.0f, kShrinkTime);
  if (Gate* other = associatedGate.get()) {
    other->gateUsed = true;
    // The delayed call holds a Ref and tests it again, because the partner may be destroyed before
    // the delay ends.
    engine::Ref<Gate> pair = other;
    Tweens::DelayedCall(
        kPairDelay,
        [pair] {
          if (pair) Tweens::Scale(pair->transform(), 0.0f, kShrinkTime);
        },
        /*unscaled=*/true)
        .SetTarget(other);
  }
  if (gateOperation == GateOperation::divide && gateValue == 0)
    engine::Log::Warningf("Gate {}: gateValue 0 on a divide gate; the count stays {}", name(), currentCount);
  return ThroughFloat(Apply(gateOperation, currentCount, gateValue));
}

void Gate::SetGate(const std::string& sign, bool positive) {
  const std::string text = sign + std::to_string(gateValue);
  for (auto& label : gateTexts)
    if (label) label->SetText(text);
  if (gateRenderer) gateRenderer->SetSharedMaterial((positive ? positiveMaterial : negativeMaterial).get());
}

void Gate::Start() { gameObject()->SetActive(false); }

void Gate::Fields(engine::FieldVisitor& v) {
  v("gateValue", gateValue);
  v("gateOperation", gateOperation);
  v("associatedGate", associatedGate);
  v("gateRenderer", gateRenderer);
  v("positiveMaterial", positiveMaterial);
  v("negativeMaterial", negativeMaterial);
  v("gateTexts", gateTexts);
  v("gateUsed", gateUsed);
}
