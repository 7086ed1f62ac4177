#pragma once
// Gate: an arithmetic gate on the track. Passing it applies its operation to
// the player's chainsaw count; the two gates of a pair are used up together.
// Gates use 32-bit integer arithmetic with truncating division and impose no
// limits of their own (a result may be 0 or negative; the player's limits
// apply afterwards).
//
// A gate whose component runs its first frame hides its object: gates that
// take part in a run carry a disabled Gate component (the player's contact
// still calls it), and their labels and colours come from the content.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"
#include "engine/render/MaterialField.h"

namespace engine {
class Renderer;
class WorldText;
}  // namespace engine

enum class GateOperation : int { plus = 0, minus = 1, multiply = 2, divide = 3 };

class Gate : public engine::Behaviour {
  SAWDASH_COMPONENT(Gate)
 public:
  static constexpr float kShrinkTime = 0.3f;
  /// Real-time delay before the other gate of a pair shrinks.
  static constexpr float kPairDelay = 0.3f;

  int gateValue = 0;
  GateOperation gateOperation = GateOperation::plus;
  /// The other gate of a pair, or empty.
  engine::Ref<Gate> associatedGate;
  /// Its first shared material shows the gate's colour.
  engine::Ref<engine::Renderer> gateRenderer;
  engine::MaterialField positiveMaterial;
  engine::MaterialField negativeMaterial;
  /// Labels showing the gate's sign and value.
  std::vector<engine::Ref<engine::WorldText>> gateTexts;
  /// This gate (or its pair) has been passed.
  bool gateUsed = false;

  /// The count after passing the gate; an already used gate returns
  /// `currentCount` unchanged. Uses up the gate and its pair, and shrinks them.
  int UseGate(int currentCount);
  /// Writes `sign` and the value into every label and picks the material.
  void SetGate(const std::string& sign, bool positive);
  /// The gate arithmetic alone: 32-bit, division truncating toward zero;
  /// an unknown operation returns `currentCount`.
  static int Apply(GateOperation operation, int currentCount, int value);

  void Start() override;
  void Fields(engine::FieldVisitor& v) override;
};
