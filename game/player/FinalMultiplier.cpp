/*
 * Turns a cut of the block into a one-time change of the level's score multiplier. Awake writes
 * the label and remembers its scale, and TriggerMultiplier later uses that scale as the end of its
 * pulse.
 */
#include "game/player/FinalMultiplier.h"

#include <fmt/format.h>

#include "engine/core/Fields.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "game/framework/GlobalVariables.h"
#include "game/presentation/AudioManager.h"

using engine::tween::Tweens;

SAWDASH_REGISTER_COMPONENT(FinalMultiplier);

std::string FinalMultiplier::Label(float amount) {
  // fmt's plain float form is the shortest text that reads back as the same value.
  return "X" + fmt::format("{}", amount);
}

void FinalMultiplier::Awake() {
  if (!multiplierText) return;
  multiplierText->SetText(Label(multiplyAmount));
  textFirstScale = multiplierText->transform()->localScale();
}

void FinalMultiplier::TriggerMultiplier() {
  if (triggered) return;
  if (AudioManager::instance) AudioManager::instance->Play(kSoundFinalSlice);
  // Set ahead of the null checks below, so a block without a label still counts as used.
  triggered = true;
  // Assigned, not multiplied: cutting X1.5 and then X2 leaves 2, not 3.
  if (GlobalVariables::instance) GlobalVariables::instance->scoreMultiplier = multiplyAmount;
  if (!multiplierText) return;
  engine::Transform* label = multiplierText->transform();
  const engine::Vec3 back = textFirstScale;
  // An older tween on the label would fight the pulse over the same scale.
  Tweens::Kill(label);
  Tweens::Scale(label, kPulseScale, kPulseUpSeconds).OnComplete([label, back] {
    Tweens::Scale(label, back, kPulseBackSeconds);
  });
}

void FinalMultiplier::Fields(engine::FieldVisitor& v) {
  v("multiplyAmount", multiplyAmount);
  v("multiplierText", multiplierText);
  v("triggered", triggered);
  v("textFirstScale", textFirstScale);
}
