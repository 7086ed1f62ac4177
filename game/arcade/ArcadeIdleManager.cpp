/*
 * Runs the arcade arena: the player's energy, three purchases, the guiding arrow, the gates and
 * the list of zombies still to cut. Energy lives in memory and starts full, while levels,
 * resistance and zombie flags are kept in Prefs. A purchase is paid in coins when there are
 * enough, otherwise it requests a rewarded video whose callback grants it later; both ways redraw
 * the panel through RefreshUpgrades. Awake must claim the instance before Start fills the energy
 * and connects the buttons, and OnDestroy disconnects them.
 */
#include "game/arcade/ArcadeIdleManager.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Singleton.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/services/Advertising.h"
#include "engine/services/Prefs.h"
#include "engine/services/Services.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/arcade/UpgradeSpot.h"
#include "game/framework/GameData.h"
#include "game/framework/GlobalVariables.h"
#include "game/framework/Saturating.h"
#include "game/framework/StoredKeys.h"
#include "game/player/PlayerController.h"
#include "game/presentation/ArrowIndicator.h"
#include "game/presentation/AudioManager.h"
#include "game/ui/UIManager.h"
#include "game/world/Sliceable.h"
#include "game/world/ZombieType.h"

SAWDASH_REGISTER_COMPONENT(ArcadeIdleManager);

// Set by the first successful claim in Awake; Start does nothing on an object that does not hold
// it.
engine::Ref<ArcadeIdleManager> ArcadeIdleManager::instance;

using engine::Vec3;
using engine::tween::Ease;
using engine::tween::Tweens;
namespace keys = Norvel::StoredKeys;

namespace {

PlayerController* Player() { return GlobalVariables::Player(); }

// Looked up again on each use and null when the scene has no UIManager, so callers test the
// result.
Norvel::UIManager* UI() { return Norvel::UIManager::instance.get(); }

engine::Advertising& Ads() { return engine::Services::Get().advertising(); }

void SetShown(engine::ui::Button* element, bool shown) {
  if (element) element->gameObject()->SetActive(shown);
}

void SetInteractable(engine::ui::Button* button, bool interactable) {
  if (button) button->SetInteractable(interactable);
}

void SetText(engine::ui::Text* label, const std::string& text) {
  if (label) label->SetText(text);
}

void SetSlider(engine::ui::Slider* slider, float value) {
  if (slider) slider->SetValue(value);
}

void StopArrow() {
  if (ArrowIndicator::instance) ArrowIndicator::instance->StopIndicating();
}

/// The whole part of a stored level; stored levels are floats holding whole numbers.
/// A damaged value (NaN, out of range) saturates instead of overflowing.
int WholeLevel(float storedLevel) {
  // Truncates towards zero, so 4.9 gives 4 and -0.5 gives 0. The sum is done in double, which
  // holds every float exactly.
  return Norvel::SaturatingInt(std::trunc(static_cast<double>(storedLevel)));
}

}  // namespace

/// One level upgrade's interface elements (power or capacity).
struct ArcadeIdleManager::LevelElements {
  // These stay null without a UIManager or when an element is not assigned; the Set helpers above
  // skip null, so a partly built panel still refreshes.
  engine::ui::Slider* slider = nullptr;
  engine::ui::Text* level = nullptr;
  engine::ui::Button* button = nullptr;
  engine::ui::Text* price = nullptr;
  // Shown while a rewarded video is on offer in place of missing coins.
  engine::ui::Button* badge = nullptr;
};

// ------------------------------------------------------------ stored values

float ArcadeIdleManager::ResistanceTime() {
  return engine::Prefs::GetFloat(keys::kResistanceTime.name, keys::kResistanceTime.defaultValue);
}

void ArcadeIdleManager::SetResistanceTime(float value) {
  engine::Prefs::SetFloat(keys::kResistanceTime.name, value);
}

float ArcadeIdleManager::PowerLevel() {
  return engine::Prefs::GetFloat(keys::kPowerLevel.name, keys::kPowerLevel.defaultValue);
}

float ArcadeIdleManager::EnergyCapacityLevel() {
  return engine::Prefs::GetFloat(keys::kEnergyCapacityLevel.name, keys::kEnergyCapacityLevel.defaultValue);
}

// Grows linearly from the stored level, so level 2 gives kPowerBase plus twice kPowerPerLevel. The
// level is read on each call, and a purchase therefore counts at once.
float ArcadeIdleManager::PowerAmount() { return kPowerBase + kPowerPerLevel * PowerLevel(); }

float ArcadeIdleManager::MaxEnergyTimeAmount() {
  return kEnergyBase + kEnergyPerLevel * EnergyCapacityLevel();
}

// The price is the whole level times kPriceFactor: a stored 3 costs three times the factor.
int ArcadeIdleManager::LevelPrice(float storedLevel) {
  // Saturates at the 32-bit limit; a damaged level below 1 costs what level 1 costs,
  // so a purchase can never pay out coins.
  return Norvel::SaturatingMul(std::max(1, WholeLevel(storedLevel)), kPriceFactor);
}

// ------------------------------------------------------------ labels

std::string ArcadeIdleManager::LevelLabel(int level) { return fmt::format("{}{}", kLevelPrefix, level); }

// The suffix comes from the UIManager; without one the label ends at the number.
std::string ArcadeIdleManager::PriceLabel(int price) {
  const Norvel::UIManager* ui = UI();
  return fmt::format("{}{}{}", kBuyPrefix, price, ui ? ui->endValue : std::string());
}

std::string ArcadeIdleManager::EnergyLabel(float energy, float maxEnergy) {
  // Rounding up keeps 0% for energy that is really used up: 0.1 of 20 is 0.5 percent and shows 1%.
  // The test avoids dividing by a zero maximum.
  const int percent = maxEnergy != 0.0f ? static_cast<int>(std::ceil(100.0f * energy / maxEnergy)) : 0;
  return fmt::format("{}%", percent);
}

// ------------------------------------------------------------ lifecycle

void ArcadeIdleManager::Awake() {
  // A second manager stops here with empty lists, and Start turns it away as well.
  if (!engine::ClaimInstance(instance, this)) return;

  for (auto& spot : slcbls) {
    Sliceable* zombie = spot ? spot->GetZombie() : nullptr;
    // Only unfinished targets meant for the arcade part are tagged and listed; spots without a
    // zombie are passed over.
    if (!zombie || !zombie->secondGameSliceable || zombie->sliceFinished) continue;
    zombie->gameObject()->SetTag(kArcadeSliceableTag);
    arcadeSliceables.emplace_back(zombie);
  }
  for (size_t i = 0; i < arcadeSliceables.size(); ++i)
    sliceableList.push_back(engine::Prefs::GetInt(keys::SliceableListKey(static_cast<int>(i)),
                                                  keys::kSliceableListPrefix.defaultValue));
  // Zombies killed on an earlier visit stay gone.
  for (size_t i = 0; i < sliceableList.size() && i < slcbls.size(); ++i) {
    if (sliceableList[i] != 0 || !slcbls[i]) continue;
    Sliceable* zombie = slcbls[i]->GetZombie();
    std::erase_if(arcadeSliceables, [zombie](const engine::Ref<Sliceable>& s) { return s.get() == zombie; });
    slcbls[i]->gameObject()->SetActive(false);
  }
}

void ArcadeIdleManager::Start() {
  if (instance.get() != this) return;
  // The reserve starts full at the current capacity, replacing whatever value the field held
  // before.
  energyTime = MaxEnergyTimeAmount();
  if (energyTime != 0.0f) SetPlayerEnergySlider(energyTime / MaxEnergyTimeAmount());

  // The gates must still be closed at this point, since OpenGates works out both its open and
  // closed targets from these angles.
  if (rightGate) rightGateClosedRotation = rightGate->localEulerAngles();
  if (leftGate) leftGateClosedRotation = leftGate->localEulerAngles();

  if (Norvel::UIManager* ui = UI()) {
    if (ui->powerUpgradeButton) ui->powerUpgradeButton->onClick.Add(this, &ArcadeIdleManager::UpgradePower);
    if (ui->energyUpgradeButton) ui->energyUpgradeButton->onClick.Add(this, &ArcadeIdleManager::BuyEnergy);
    if (ui->energyCapacityUpgradeButton)
      ui->energyCapacityUpgradeButton->onClick.Add(this, &ArcadeIdleManager::UpgradeEnergyCapacity);
  } else {
    engine::Log::Warning(
        "ArcadeIdleManager: no UIManager in the scene; the upgrade buttons are not connected");
  }
  // Comes after the energy is set, because the panel and the battery are both drawn from it.
  RefreshUpgrades();
  engine::Log::Info(fmt::format("{}{}", kResistanceLog, ResistanceTime()));
}

void ArcadeIdleManager::OnDestroy() {
  // The buttons belong to the canvas, which outlives an arena destroyed on its own.
  if (Norvel::UIManager* ui = UI()) {
    // Remove must name the same object and method that Start added, otherwise a later click would
    // call into a destroyed manager.
    if (ui->powerUpgradeButton)
      ui->powerUpgradeButton->onClick.Remove(this, &ArcadeIdleManager::UpgradePower);
    if (ui->energyUpgradeButton) ui->energyUpgradeButton->onClick.Remove(this, &ArcadeIdleManager::BuyEnergy);
    if (ui->energyCapacityUpgradeButton)
      ui->energyCapacityUpgradeButton->onClick.Remove(this, &ArcadeIdleManager::UpgradeEnergyCapacity);
  }
  // Stops a battery tween that may still be running.
  batteryRefresh.Kill();
}

float ArcadeIdleManager::UISpeed() const {
  const Norvel::UIManager* ui = UI();
  // The fallback keeps the scale tweens at a usable duration when there is no UIManager.
  return ui ? ui->UISpeed : 0.3f;
}

void ArcadeIdleManager::SetPlayerEnergySlider(float value) {
  if (PlayerController* p = Player()) p->RefreshEnergySlider(value);
}

// ------------------------------------------------------------ energy

void ArcadeIdleManager::AddEnergy(float energyToAdd) {
  // Takes positive and negative amounts and clamps neither, so callers that refill limit the
  // amount to the free room themselves.
  energyTime += energyToAdd;
  SetPlayerEnergySlider(energyTime / MaxEnergyTimeAmount());
  if (energyToAdd > 0.0f) {
    StopArrow();
    // Arms the check below again, so the next time the energy runs out the arrow is shown once
    // more.
    energyJustFinished = false;
    if (PlayerController* p = Player(); p && p->energySliderTransform)
      UpgradeAnimation(p->energySliderTransform->transform());
  } else if (energyToAdd < 0.0f && energyTime <= 0.0f && !energyJustFinished) {
    // The flag lets only the first drain that reaches zero point the arrow; further drains at zero
    // leave it alone.
    energyJustFinished = true;
    Indicate();
  }
  RefreshBattery();
}

void ArcadeIdleManager::Indicate() {
  ArrowIndicator* arrow = ArrowIndicator::instance.get();
  if (!arrow) return;
  const Norvel::GameData* data = GameData();
  // With enough coins for a refill the arrow leads to the upgrades, otherwise to the finish.
  // Missing game data counts as having no coins.
  UpgradeSpot* spot = (data && data->HasCoins(energyPrice)) ? upgradesSpot.get() : finishSpot.get();
  if (spot) arrow->Indicate(spot->transform(), 0.0f);
}

void ArcadeIdleManager::RefreshBattery() {
  // The previous tween goes first, since two running at once would both write the same blend shape
  // weight.
  batteryRefresh.Kill();
  engine::SkinnedMeshRenderer* battery = batteryBlendshape.get();
  if (!battery) return;
  // The weight runs against the energy: full gives 0, empty gives 100, and 5 of 20 gives 75.
  const float target = 100.0f - 100.0f * energyTime / MaxEnergyTimeAmount();
  engine::Ref<engine::SkinnedMeshRenderer> ref(battery);
  batteryRefresh = Tweens::Value(battery->GetBlendShapeWeight(0), target, kBatterySeconds,
                                 [ref](float w) {
                                   // The tween can outlast the renderer, so each step checks the
                                   // reference before writing.
                                   if (ref) ref->SetBlendShapeWeight(0, w);
                                 })
                       .SetEase(Ease::OutBounce)
                       .SetTarget(battery);
}

// ------------------------------------------------------------ the upgrade panel

void ArcadeIdleManager::RefreshUpgrades() {
  RefreshPowerUpgrade();
  RefreshEnergyUpgrade();
  RefreshEnergyCapacityUpgrade();
  // The battery belongs to the refresh because a capacity purchase changes the filled share
  // without changing the energy.
  RefreshBattery();
}

void ArcadeIdleManager::RefreshPowerUpgrade() {
  LevelElements e;
  if (const Norvel::UIManager* ui = UI())
    e = {ui->powerUpgradeLevelSlider.get(), ui->powerUpgradeLevel.get(), ui->powerUpgradeButton.get(),
         ui->powerUpgradePrice.get(), ui->powerUpgradeAdButton.get()};
  RefreshLevelUpgrade(PowerLevel(), e);
}

void ArcadeIdleManager::RefreshEnergyCapacityUpgrade() {
  LevelElements e;
  if (const Norvel::UIManager* ui = UI())
    e = {ui->energyCapacityUpgradeLevelSlider.get(), ui->energyCapacityUpgradeLevel.get(),
         ui->energyCapacityUpgradeButton.get(), ui->energyCapacityUpgradePrice.get(),
         ui->energyCapacityUpgradeAdButton.get()};
  RefreshLevelUpgrade(EnergyCapacityLevel(), e);
}

void ArcadeIdleManager::RefreshLevelUpgrade(float storedLevel, const LevelElements& e) {
  const int level = WholeLevel(storedLevel);
  const int price = LevelPrice(storedLevel);
  SetText(e.level, LevelLabel(level));
  // The slider fills once per ten levels: level 9 shows 0.9, level 10 shows 0.
  SetSlider(e.slider, std::fmod(static_cast<float>(level) * 0.1f, 1.0f));
  SetText(e.price, PriceLabel(price));
  // Undo what an earlier refresh may have left, a visible badge or a disabled button, before
  // deciding again from the current coins.
  SetShown(e.badge, false);
  SetInteractable(e.button, true);
  const Norvel::GameData* data = GameData();
  if (data && data->HasCoins(price)) return;
  // Reached only when the coins fall short, so the button now stands for a video or is disabled.
  OfferVideo(e.button, e.badge);
}

void ArcadeIdleManager::RefreshEnergyUpgrade() {
  const Norvel::UIManager* ui = UI();
  if (!ui) return;
  const float maxEnergy = MaxEnergyTimeAmount();
  SetText(ui->energyUpgradeLevel.get(), EnergyLabel(energyTime, maxEnergy));
  SetSlider(ui->energyUpgradeLevelSlider.get(), energyTime / maxEnergy);
  SetText(ui->energyUpgradePrice.get(), PriceLabel(energyPrice));
  engine::ui::Button* button = ui->energyUpgradeButton.get();
  engine::ui::Button* badge = ui->energyUpgradeAdButton.get();
  // Starts from a plain, clickable button; the cases below then take away what does not apply.
  SetShown(badge, false);
  SetInteractable(button, true);
  const Norvel::GameData* data = GameData();
  if (data && data->HasCoins(energyPrice) && energyTime < maxEnergy) return;
  // Full energy wins over everything else: even a player with enough coins gets the maxed label
  // and a disabled button, and no video is offered.
  if (energyTime >= maxEnergy) {
    SetText(ui->energyUpgradePrice.get(), kMaxedLabel);
    SetInteractable(button, false);
    return;
  }
  OfferVideo(button, badge);
}

void ArcadeIdleManager::OfferVideo(engine::ui::Button* button, engine::ui::Button* badge) {
  if (Ads().IsRewardedVideoReady()) {
    // The button stays interactable: a click requests the video.
    SetShown(badge, true);
    if (badge) RewardedButtonAnimation(badge->transform());
    return;
  }
  // Without coins or a ready video a click could do nothing. The next refresh enables the button
  // again before it tests both.
  SetInteractable(button, false);
}

void ArcadeIdleManager::UpgradePower() {
  // Taken before the level is raised, so the player pays for the current level and not the next
  // one.
  const int price = LevelPrice(PowerLevel());
  Norvel::GameData* data = GameData();
  if (data && data->HasCoins(price)) {
    data->AddArcadeCoins(-price);
    engine::Prefs::SetFloat(keys::kPowerLevel.name, PowerLevel() + 1.0f);
    Celebrate(false);
  } else {
    engine::Log::Info(kPowerVideoLog);
    // The video may end after the arena is gone, so the callback holds a Ref and tests it instead
    // of using this directly.
    Ads().ShowRewardedVideo([self = engine::Ref<ArcadeIdleManager>(this)](bool earned) {
      if (self) self->PowerRewardedComplete(earned);
    });
  }
  // Runs on both paths. When a video was requested this shows the state before the reward, and the
  // callback refreshes again afterwards.
  RefreshUpgrades();
}

void ArcadeIdleManager::BuyEnergy() {
  const float maxEnergy = MaxEnergyTimeAmount();
  // Nothing is charged and no video is requested when there is no room left.
  if (energyTime >= maxEnergy) return;
  Norvel::GameData* data = GameData();
  if (data && data->HasCoins(energyPrice)) {
    data->AddArcadeCoins(-energyPrice);
    // The refill is a share of the maximum but never more than the free room: with 18 of 20 left,
    // at most 2 are added.
    AddEnergy(std::min(kRefillShare * maxEnergy, maxEnergy - energyTime));
    SetPlayerEnergySlider(energyTime / maxEnergy);
    Celebrate(true);
  } else {
    engine::Log::Info(kEnergyVideoLog);
    Ads().ShowRewardedVideo([self = engine::Ref<ArcadeIdleManager>(this)](bool earned) {
      if (self) self->EnergyRewardedComplete(earned);
    });
  }
  RefreshUpgrades();
}

void ArcadeIdleManager::UpgradeEnergyCapacity() {
  const float storedLevel = EnergyCapacityLevel();
  const int price = LevelPrice(storedLevel);
  Norvel::GameData* data = GameData();
  if (data && data->HasCoins(price)) {
    data->AddArcadeCoins(-price);
    // Stores a whole number even if the old value had a fraction: 4.6 becomes 5.
    engine::Prefs::SetFloat(keys::kEnergyCapacityLevel.name, static_cast<float>(WholeLevel(storedLevel) + 1));
    // The energy itself is unchanged, so the bar drops.
    SetPlayerEnergySlider(energyTime / MaxEnergyTimeAmount());
    Celebrate(false);
  } else {
    engine::Log::Info(kCapacityVideoLog);
    Ads().ShowRewardedVideo([self = engine::Ref<ArcadeIdleManager>(this)](bool earned) {
      if (self) self->EnergyCapacityRewardedComplete(earned);
    });
  }
  RefreshUpgrades();
}

void ArcadeIdleManager::PowerRewardedComplete(bool reward) {
  // Without a reward the level stays as it was, and only the panel is redrawn, as the coins or the
  // ready video may have changed meanwhile.
  if (reward) {
    engine::Prefs::SetFloat(keys::kPowerLevel.name, PowerLevel() + 1.0f);
    Celebrate(false);
  }
  RefreshUpgrades();
}

void ArcadeIdleManager::EnergyRewardedComplete(bool reward) {
  if (reward) {
    const float maxEnergy = MaxEnergyTimeAmount();
    // The room is worked out now and not at the click, since the energy may have changed while the
    // video ran.
    AddEnergy(std::min(kRewardedRefillShare * maxEnergy, maxEnergy - energyTime));
    SetPlayerEnergySlider(energyTime / maxEnergy);
    Celebrate(true);
  }
  RefreshUpgrades();
}

void ArcadeIdleManager::EnergyCapacityRewardedComplete(bool reward) {
  if (reward) {
    engine::Prefs::SetFloat(keys::kEnergyCapacityLevel.name,
                            static_cast<float>(WholeLevel(EnergyCapacityLevel()) + 1));
    // The maximum is read again after the write, so the bar already uses the new capacity.
    SetPlayerEnergySlider(energyTime / MaxEnergyTimeAmount());
    Celebrate(false);
  }
  RefreshUpgrades();
}

void ArcadeIdleManager::Celebrate(bool energyEffect) {
  if (PlayerController* p = Player()) {
    // The flag only picks which of the player's effects plays; the sound is the same for all
    // purchases.
    engine::ParticleSystem* effect =
        energyEffect ? p->startLevelUpgradeEffect.get() : p->offlineIncomeUpgradeEffect.get();
    if (effect) effect->Play();
  }
  if (AudioManager::instance) AudioManager::instance->Play(kUpgradeSound);
}

void ArcadeIdleManager::UpgradeAnimation(engine::Transform* trnsfrm) {
  if (!trnsfrm) return;
  // An older scale tween would fight this one. Starting from a fixed 0.8 and ending at 1 also
  // keeps quick repeats from drifting in size.
  Tweens::Kill(trnsfrm);
  trnsfrm->SetLocalScale(Vec3(0.8f));
  Tweens::Scale(trnsfrm, 1.0f, UISpeed()).SetEase(Ease::OutBounce);
}

void ArcadeIdleManager::RewardedButtonAnimation(engine::Transform* trnsfrm) {
  if (!trnsfrm) return;
  Tweens::Kill(trnsfrm);
  // Shrinks from above its normal size and takes twice the usual time, unlike UpgradeAnimation,
  // which grows from below.
  trnsfrm->SetLocalScale(Vec3(1.2f));
  Tweens::Scale(trnsfrm, 1.0f, 2.0f * UISpeed()).SetEase(Ease::OutBounce);
}

// ------------------------------------------------------------ pads and gates

void ArcadeIdleManager::UsingUpgrades(bool enterOrExit) {
  // Called with true on entering the pad and false on leaving it. Without a panel the arrow and
  // the spot still change state.
  Norvel::UIManager* ui = UI();
  engine::GameObject* panel = ui ? ui->arcadeUpgrades.get() : nullptr;
  if (panel) panel->SetActive(enterOrExit);
  if (enterOrExit) {
    StopArrow();
    RefreshUpgrades();
    if (panel) {
      engine::Transform* t = panel->transform();
      Tweens::Kill(t);
      // Grows from nothing, so the scale must be reset after the old tween is killed and before
      // the new one starts.
      t->SetLocalScale(Vec3(0.0f));
      Tweens::Scale(t, 1.0f, UISpeed());
    }
    if (upgradesSpot) upgradesSpot->Idle();
    return;
  }
  // Leaving without having refilled brings back the arrow that entering switched off.
  if (energyTime <= 0.0f) Indicate();
  if (upgradesSpot) upgradesSpot->Open();
}

void ArcadeIdleManager::UsingFinishArcade(bool enterOrExit) {
  Norvel::UIManager* ui = UI();
  if (enterOrExit) {
    StopArrow();
    if (ui) ui->EnableFinishButton();
    if (finishSpot) finishSpot->Idle();
    return;
  }
  // The same rule as on the upgrade pad: the arrow returns only while the energy is used up.
  if (energyTime <= 0.0f) Indicate();
  if (ui) ui->DisableFinishButton();
  if (finishSpot) finishSpot->Open();
}

void ArcadeIdleManager::OpenGates(bool openOrClose, bool openOutside) {
  // Targets are built from the closed angles and not from the current ones, so repeated or
  // interrupted calls never add up. Closing simply leaves the swing out.
  Vec3 right = rightGateClosedRotation;
  Vec3 left = leftGateClosedRotation;
  if (openOrClose) {
    // The gates mirror each other: the right one adds the swing and the left one subtracts it, and
    // opening outwards flips the sign for both.
    const Vec3 swing(0.0f, 0.0f, openOutside ? -kGateSwing : kGateSwing);
    right += swing;
    left -= swing;
  }
  if (rightGate) Tweens::LocalRotate(rightGate.get(), right, kGateSeconds);
  if (leftGate) Tweens::LocalRotate(leftGate.get(), left, kGateSeconds);
}

// ------------------------------------------------------------ arena targets

int ArcadeIdleManager::SlotOf(Sliceable* target) const {
  if (!target) return -1;
  // Climbs from the target to the nearest ZombieType, which alone decides: if that spot is not in
  // slcbls the answer is -1, and no higher parent is tried.
  for (engine::Transform* t = target->transform(); t; t = t->parent()) {
    ZombieType* spot = t->gameObject()->GetComponent<ZombieType>();
    if (!spot) continue;
    for (size_t i = 0; i < slcbls.size(); ++i)
      if (slcbls[i].get() == spot) return static_cast<int>(i);
    return -1;
  }
  return -1;
}

bool ArcadeIdleManager::RemoveSliceable(Sliceable* sliceableToRemove, bool alive) {
  // The slot must be found through the target's parents, so this needs the target still attached
  // below its spot.
  const int slot = SlotOf(sliceableToRemove);
  if (slot >= 0) {
    const int value = alive ? 1 : 0;
    // 1 marks a zombie as alive and 0 as killed; Awake hides the spots whose stored flag is 0.
    engine::Prefs::SetInt(keys::SliceableListKey(slot), value);
    if (slot < static_cast<int>(sliceableList.size())) sliceableList[static_cast<size_t>(slot)] = value;
  } else {
    engine::Log::Warning("ArcadeIdleManager: the cut target belongs to no arena zombie spot (slcbls)");
  }
  const auto before = arcadeSliceables.size();
  std::erase_if(arcadeSliceables, [sliceableToRemove](const engine::Ref<Sliceable>& s) {
    return s.get() == sliceableToRemove;
  });
  // True only if the target was still listed, so a second call for the same one returns false.
  return arcadeSliceables.size() != before;
}

void ArcadeIdleManager::AllZombiesKilled() {
  // One commit: a kill in between would leave some zombies dead for good or skip the next skin.
  engine::Prefs::Batch step;
  // Only the stored flags are reset; the lists in memory and the hidden spots stay as they are
  // until an arena reads the flags in Awake.
  for (size_t i = 0; i < sliceableList.size(); ++i)
    engine::Prefs::SetInt(keys::SliceableListKey(static_cast<int>(i)), 1);
  engine::Prefs::SetInt(
      keys::kZombieTypeIndex.name,
      Norvel::SaturatingAdd(
          engine::Prefs::GetInt(keys::kZombieTypeIndex.name, keys::kZombieTypeIndex.defaultValue), 1));
  // Each cleared arena raises the resistance by one fixed step, and the sum is stored for later
  // visits.
  SetResistanceTime(ResistanceTime() + kResistanceStep);
  engine::Log::Info(fmt::format("{}{}", kResistanceRaisedLog, ResistanceTime()));
}

void ArcadeIdleManager::Fields(engine::FieldVisitor& v) {
  // The levels and the resistance do not appear here because they live in Prefs and not in
  // members.
  v("upgradesSpot", upgradesSpot);
  v("energyTime", energyTime);
  v("finishSpot", finishSpot);
  v("upgradesLayerMask", upgradesLayerMask);
  v("finishArcadeLayerMask", finishArcadeLayerMask);
  v("batteryBlendshape", batteryBlendshape);
  v("rightGate", rightGate);
  v("leftGate", leftGate);
  v("rightGateClosedRotation", rightGateClosedRotation);
  v("leftGateClosedRotation", leftGateClosedRotation);
  v("slcbls", slcbls);
  v("sliceableList", sliceableList);
  v("arcadeSliceables", arcadeSliceables);
  v("energyJustFinished", energyJustFinished);
  v("energyPrice", energyPrice);
}
