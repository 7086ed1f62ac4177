#pragma once
// FinalMultiplier: a multiplier block of the finish line-up. Its label reads
// "X" and the amount in the shortest decimal form ("X1.5", "X2"). The first
// cut of the block's target sets the level's score multiplier to the amount
// (so the last block cut on the way wins) and pulses the label; later cuts
// change nothing.
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/WorldText.h"
#include "game/framework/ExtendedBehaviour.h"

class FinalMultiplier : public Norvel::ExtendedBehaviour {
  SAWDASH_COMPONENT(FinalMultiplier)
 public:
  static constexpr const char* kSoundFinalSlice = "FinalSlice";
  static constexpr float kPulseScale = 1.5f;
  static constexpr float kPulseUpSeconds = 0.2f;
  static constexpr float kPulseBackSeconds = 0.1f;

  float multiplyAmount = 1.0f;
  engine::Ref<engine::WorldText> multiplierText;
  /// The block has been counted.
  bool triggered = false;
  /// The label's scale at creation.
  engine::Vec3 textFirstScale{1.0f};

  /// "X" and the amount in its shortest decimal form: 1.5 → "X1.5", 2 → "X2".
  static std::string Label(float amount);
  /// Counts the block once: sound, score multiplier, label pulse.
  void TriggerMultiplier();

  void Awake() override;
  void Fields(engine::FieldVisitor& v) override;
};
