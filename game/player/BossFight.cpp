/*
 * Picks one boss from the list by a stored index and offers the fight's places, health and boss
 * data to the code that plays it. Awake claims the singleton, fills the health and settles the
 * index; Start relies on that index to show one model and copy its references into boss and
 * invisibleChainsaw. BossDefeated writes the next index to the prefs only, so the current boss
 * stays chosen for the rest of the scene. The other methods read the same entry through Chosen.
 */
#include "game/player/BossFight.h"

#include <fmt/format.h>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Singleton.h"
#include "engine/services/Prefs.h"
#include "game/framework/LevelManager.h"
#include "game/framework/ReferenceManager.h"
#include "game/framework/StoredKeys.h"
#include "game/player/BossPortraits.h"
#include "game/world/Sliceable.h"

SAWDASH_REGISTER_COMPONENT(BossFight);

engine::Ref<BossFight> BossFight::instance;

using Norvel::StoredKeys::kBossIndex;

void BossFight::Boss::Fields(engine::FieldVisitor& v) {
  v("_boss", _boss);
  v("_bossSprite", _bossSprite);
  v("_invisibleChainsaw", _invisibleChainsaw);
  v("sliceAsObject", sliceAsObject);
  v("sliceObject", sliceObject);
}

void BossFight::Awake() {
  // A component that fails to claim the instance stops here, with its health and index left
  // untouched.
  if (!engine::ClaimInstance(instance, this)) return;
  BossPortraits::Register();
  // Overwrites whatever the content holds for both health fields.
  bossStartHealth = kStartHealth;
  bossHealth = kStartHealth;
  bossIndex = engine::Prefs::GetInt(kBossIndex.name, kBossIndex.defaultValue);
  const int count = static_cast<int>(bosses.size());
  // The list may have been shortened since the index was stored.
  if (count > 0 && (bossIndex < 0 || bossIndex >= count)) {
    engine::Log::Warningf(
        "BossFight: stored \"{}\" {} is not one of the {} bosses; the rotation starts again at 0",
        kBossIndex.name, bossIndex, count);
    // Resets the field only; the stored value stays out of range until BossDefeated writes a new
    // one.
    bossIndex = 0;
  }
  // ReferenceManager must have set its instance before this point, or the track is not handed over
  // and only the warning tells of it.
  if (approachTrack) {
    if (ReferenceManager::instance)
      ReferenceManager::instance->trackSplinePath = approachTrack;
    else
      engine::Log::Warning(
          "BossFight: the scene has no ReferenceManager; the approach road is not the runner's track");
  }
}

void BossFight::Start() {
  const Norvel::LevelManager* levels = Norvel::LevelManager::instance.get();
  if (!levels || !levels->levelIsBossFight) {
    gameObject()->SetActive(false);
    SetEnabled(false);
    engine::Log::Warning(kNotABossLevelLog);
  }
  // Visits the whole list rather than just the chosen entry, because models left active in the
  // scene must be hidden. If the chosen entry has no model, boss stays unset by this loop and
  // MissingForFight reports the gap.
  for (size_t i = 0; i < bosses.size(); ++i) {
    const Boss& b = bosses[i];
    const bool chosen = static_cast<int>(i) == bossIndex;
    if (b._boss) b._boss->gameObject()->SetActive(chosen);
    if (!chosen) continue;
    boss = b._boss;
    invisibleChainsaw = b._invisibleChainsaw;
  }
}

const BossFight::Boss* BossFight::Chosen() const {
  // Still needed after the check in Awake, which leaves the index alone when the list is empty.
  if (bossIndex < 0 || bossIndex >= static_cast<int>(bosses.size())) return nullptr;
  return &bosses[static_cast<size_t>(bossIndex)];
}

engine::Vec3 BossFight::AttackPos(bool attackRightOrLeft) const {
  const auto& spots = attackRightOrLeft ? rightPositions : leftPositions;
  if (spots.empty()) return engine::Vec3(0.0f);
  // The upper bound has to be exclusive: with three spots the index may be 0, 1 or 2.
  const engine::Transform* t =
      spots[static_cast<size_t>(engine::Random::RangeI(0, static_cast<int>(spots.size())))].get();
  return t ? t->position() : engine::Vec3(0.0f);
}

std::string BossFight::GetBossSprite() const {
  const Boss* b = Chosen();
  return b ? b->_bossSprite : std::string();
}

void BossFight::BossDefeated() {
  const int next = bossIndex + 1;
  // With three bosses, index 2 gives 3, which wraps to 0. As bossIndex itself does not move, a
  // second call stores the same value again.
  engine::Prefs::SetInt(kBossIndex.name, next >= static_cast<int>(bosses.size()) ? 0 : next);
}

void BossFight::EnableSliceObject() {
  const Boss* b = Chosen();
  if (!b || !b->sliceAsObject) return;
  if (b->sliceObject) b->sliceObject->gameObject()->SetActive(true);
  if (b->_boss) {
    // Hides the model's object and also disables its Animator, so reactivating the object alone
    // does not start the animation again.
    b->_boss->gameObject()->SetActive(false);
    b->_boss->SetEnabled(false);
  }
}

// Stops at the first thing lacking, so mending one may reveal the next. An empty string means the
// fight can be played.
std::string BossFight::MissingForFight() const {
  if (bosses.empty()) return "it has no bosses";
  const Boss* b = Chosen();
  if (!b || !b->_boss) return fmt::format("bosses[{}]._boss is not set", bossIndex);
  if (b->sliceAsObject && !b->sliceObject) return fmt::format("bosses[{}].sliceObject is not set", bossIndex);
  // Pairs each place with its field name, so that one loop can test them all and name the one that
  // is unset.
  const std::pair<const char*, const engine::Ref<engine::Transform>*> places[] = {
      {"bossFightCamCoords", &bossFightCamCoords},
      {"fightStartPos", &fightStartPos},
      {"fightDonePos", &fightDonePos},
      {"sliceStartPos", &sliceStartPos},
      {"sliceDonePos", &sliceDonePos},
  };
  for (const auto& [name, place] : places)
    if (!*place) return fmt::format("{} is not set", name);
  if (rightPositions.empty()) return "rightPositions is empty";
  if (leftPositions.empty()) return "leftPositions is empty";
  return {};
}

void BossFight::Fields(engine::FieldVisitor& v) {
  v("bossFightCamCoords", bossFightCamCoords);
  v("fightStartPos", fightStartPos);
  v("fightDonePos", fightDonePos);
  v("sliceStartPos", sliceStartPos);
  v("sliceDonePos", sliceDonePos);
  v("bosses", bosses);
  v("rightPositions", rightPositions);
  v("leftPositions", leftPositions);
  v("bossStartHealth", bossStartHealth);
  v("bossHealth", bossHealth);
  v("boss", boss);
  v("invisibleChainsaw", invisibleChainsaw);
  v("bossIndex", bossIndex);
  v("currentRightPos", currentRightPos);
  v("rightCount", rightCount);
  v("leftCount", leftCount);
  v("approachTrack", approachTrack);
}
