// PlayerController: the player's level (the chainsaw count), the blade growth
// rule, skins, the cutting colliders, the drop effect and the trails.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/tween/Tweens.h"
#include "game/framework/GameAssets.h"
#include "game/framework/GlobalVariables.h"
#include "game/player/Chainsaw.h"
#include "game/player/PlayerController.h"
#include "game/player/SlicerController.h"

using engine::Vec3;
using engine::tween::Tweens;

namespace {
constexpr float kPickupPop = 1.5f;  // blades start this much thicker on a pickup...
constexpr float kDropPop = 0.6f;    // ...and this much thinner on a drop, then settle
constexpr float kPopSeconds = 0.3f;
constexpr float kLevelChangeRiseSeconds = 1.0f;
constexpr float kLevelChangeFadeSeconds = 0.5f;

// Clamps without asking lo <= hi: a blade that starts longer than the full
// length stays at its start (the lower bound wins).
float ClampLowFirst(float v, float lo, float hi) { return std::max(lo, std::min(v, hi)); }

// The skin for a level: levels are split into equal bands, one per skin.
int SkinForLevel(int level, int levels, int skins) {
  const int per = levels / skins;
  const float quotient = static_cast<float>(level) / static_cast<float>(per);
  int k = std::isfinite(quotient) ? static_cast<int>(std::ceil(quotient)) : 1;
  return std::clamp(k, 1, skins);
}
}  // namespace

bool PlayerController::AddChainsaws(int chainsawsToAdd, bool showLevelChange, int LevelChange) {
  if (showLevelChange) ShowLevelChange(LevelChange);
  if (chainsawsToAdd == 0) return false;
  // One pop for the whole change: all but the last step are taken silently.
  if (chainsawsToAdd > 0) {
    chainsawsPicked += chainsawsToAdd - 1;
    return PickUpChainsaw(true, false);
  }
  chainsawsPicked += chainsawsToAdd + 1;
  return PickUpChainsaw(false, false);
}

int PlayerController::LevelsLostToDamage() const {
  return std::max(0, std::min(chainsawsPicked - 1, kDamageLevels));
}

void PlayerController::LoseLevelsToDamage() {
  // At level 1 nothing is lost, so no "-10Lv" contradicts the unchanged level.
  const int lost = LevelsLostToDamage();
  AddChainsaws(-lost, lost > 0, -lost);
}

void PlayerController::ShowLevelChange(int levelChange) {
  if (!levelChangeText) return;
  engine::WorldText* label = levelChangeText.get();
  engine::Transform* t = label->transform();
  label->SetText(std::to_string(levelChange) + "Lv");
  Tweens::Kill(t);
  Tweens::Kill(label);
  t->SetLocalPosition(Vec3(0.0f));
  label->color.w = 1.0f;
  Tweens::LocalMove(t, Vec3(0, 1, 0), kLevelChangeRiseSeconds).OnComplete([label] {
    Tweens::To([label] { return label->color.w; }, [label](float a) { label->color.w = a; }, 0.0f,
               kLevelChangeFadeSeconds)
        .SetTarget(label);
  });
}

bool PlayerController::ChangeChainsaw(int newAmount) {
  if (newAmount == chainsawsPicked) return false;
  if (newAmount > chainsawsPicked) {
    chainsawsPicked = newAmount - 1;
    return PickUpChainsaw(true, false);
  }
  chainsawsPicked = newAmount + 1;
  return PickUpChainsaw(false, false);
}

bool PlayerController::PickUpChainsaw(bool pickupOrDrop, bool instant) {
  const Vec3 s = startChainsawScale;
  const float M = maxZScale;
  const int P = std::max(1, pickUpsToReachMaxZScale);
  const float rx = chainsawZToXRatio, ry = chainsawZToYRatio;

  // 1. The new level, not yet clamped.
  const int n = chainsawsPicked + (pickupOrDrop ? 1 : -1);
  chainsawsPicked = n;

  SlicerController* rig = slicerController.get();
  Chainsaw* right = rig ? rig->rightChainsaw.get() : nullptr;
  Chainsaw* left = rig ? rig->leftChainsaw.get() : nullptr;

  // 2-4. The blades lengthen linearly up to full length at level P.
  const float step = (M - s.z) / static_cast<float>(P);
  const float fn = static_cast<float>(n);
  const Vec3 scale(ClampLowFirst(s.x + step * rx * fn, s.x, M * rx),
                   ClampLowFirst(s.y + step * ry * fn, s.y, M * ry), ClampLowFirst(s.z + step * fn, s.z, M));
  const float pop = pickupOrDrop ? kPickupPop : kDropPop;
  for (Chainsaw* c : {right, left}) {
    if (!c) continue;
    engine::Transform* t = c->transform();
    Tweens::Kill(t);
    if (instant) {
      t->SetLocalScale(scale);
    } else {
      t->SetLocalScale(Vec3(pop * scale.x, pop * scale.y, scale.z));
      Tweens::Scale(t, scale, kPopSeconds);
    }
  }

  // 5. The spin effect follows the blade length.
  if (whirlEffect && s.z != 0.0f)
    whirlEffect->transform()->SetLocalScale(whirlEffectStartScale * (scale.z / s.z));

  // 6.
  AdjustColliderSize(scale);

  // 7. The level stays within 1..P.
  chainsawsPicked = std::clamp(n, 1, P);

  // 8. The skin of the level's band.
  if (rig && rig->chainsawCount >= 1)
    rig->EnableChainsawSkin(SkinForLevel(chainsawsPicked, P, rig->chainsawCount));

  // 9-12.
  SetLevelText();
  const bool dead = n <= 0;
  if (dead) Die(false);
  if (GlobalVariables::instance) GlobalVariables::instance->onPlayerLevelChanged.Invoke();
  return dead;
}

void PlayerController::AdjustColliderSize(const Vec3& currentScale) {
  SlicerController* rig = slicerController.get();
  if (!rig) return;
  Chainsaw* right = rig->rightChainsaw.get();
  if (!right || !right->boxCollider) return;
  const Vec3 s = startChainsawScale, q = startChainsawBoxColliderScale;
  // The cross-section keeps its starting world size; the length grows with the blade.
  auto ratio = [](float start, float now) { return now != 0.0f ? start / now : 1.0f; };
  const Vec3 size(ratio(s.x, currentScale.x) * q.x, ratio(s.y, currentScale.y) * q.y,
                  right->boxCollider->size().z);
  for (Chainsaw* c : {right, rig->leftChainsaw.get()})
    if (c && c->boxCollider) c->boxCollider->SetSize(size);
}

void PlayerController::ChainsawDropEffect() {
  Norvel::GameAssets* assets = Norvel::GameAssets::instance();
  if (!assets || !assets->chainsawExplosion) return;
  SlicerController* rig = slicerController.get();
  if (!rig) return;
  for (Chainsaw* c : {rig->rightChainsaw.get(), rig->leftChainsaw.get()}) {
    if (!c || !c->boxCollider) continue;
    engine::Instantiate(assets->chainsawExplosion.get(), c->boxCollider->bounds().center(),
                        engine::Quat(1, 0, 0, 0));
  }
}

void PlayerController::EnableTrails(bool enable) {
  trailsEnbaled = enable;
  for (auto& t : trails)
    if (t) t->SetEnabled(enable);
}

void PlayerController::ClearTrails() {
  for (auto& t : trails)
    if (t) t->Clear();
}
