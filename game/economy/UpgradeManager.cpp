/*
 * Sells two upgrades for coins or a rewarded video, reading both levels from Prefs whenever they
 * are needed. Start connects the buttons and subscribes to coin changes. A click buys when the
 * balance covers the price; otherwise it requests a video, whose callback grants the level later.
 * Both upgrades share Refresh and Celebrate, which work on an Elements bundle gathered for the
 * call from UIManager and the player. Price and level are written in one batch, and a refresh must
 * follow it to show the new level.
 */
#include "game/economy/UpgradeManager.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Singleton.h"
#include "engine/render/ParticleSystem.h"
#include "engine/services/Advertising.h"
#include "engine/services/Prefs.h"
#include "engine/services/Services.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/framework/GameData.h"
#include "game/framework/GlobalVariables.h"
#include "game/framework/Saturating.h"
#include "game/framework/StoredKeys.h"
#include "game/player/PlayerController.h"
#include "game/presentation/AudioManager.h"
#include "game/ui/UIManager.h"

SAWDASH_REGISTER_COMPONENT(UpgradeManager);

engine::Ref<UpgradeManager> UpgradeManager::instance;

using engine::tween::Ease;
using engine::tween::Tweens;
namespace keys = Norvel::StoredKeys;

namespace {

PlayerController* Player() { return GlobalVariables::Player(); }

void SetShown(engine::ui::Button* element, bool shown) {
  if (element) element->gameObject()->SetActive(shown);
}

}  // namespace

// ------------------------------------------------------------ stored levels

int UpgradeManager::StartLevel() {
  // A damaged store can hold any number; a run starts with 1 to 100 chainsaws.
  const int stored = engine::Prefs::GetInt(keys::kStartLevel.name, keys::kStartLevel.defaultValue);
  // Clamped on reading, not on writing: a stored -5 reads as 1 and 500 reads as 100, while the
  // store keeps its number.
  return std::clamp(stored, 1, kMaxLevel);
}

void UpgradeManager::SetStartLevel(int value) {
  engine::Prefs::SetInt(keys::kStartLevel.name, value);
  // Raised after the write, so a listener that calls StartLevel reads the new value.
  onStartLevelChanged.Invoke();
}

int UpgradeManager::OfflineIncome() {
  // Returned as stored, without the clamp StartLevel applies. Users must cope with any integer, as
  // Price does with its lower bound and saturating product.
  return engine::Prefs::GetInt(keys::kOfflineIncome.name, keys::kOfflineIncome.defaultValue);
}

void UpgradeManager::SetOfflineIncome(int value) {
  engine::Prefs::SetInt(keys::kOfflineIncome.name, value);
  onOfflineIncomeChanged.Invoke();
}

// Level 4 costs 20, levels 0 and -3 cost 5, and level 500000000 stops at 2147483647 instead of
// wrapping.
int UpgradeManager::Price(int level) {
  // An absurd stored level must not make a price negative (a purchase that
  // pays) or wrap: levels below 1 cost what level 1 costs, and the product
  // stops at the 32-bit limit.
  return Norvel::SaturatingMul(std::max(level, 1), kPriceFactor);
}

std::string UpgradeManager::LevelLabel(int level) { return fmt::format("{}{}", kLevelPrefix, level); }

std::string UpgradeManager::PriceLabel(int level) {
  if (level >= kMaxLevel) return kMaxedLabel;
  return fmt::format("{}{}", Price(level), kPriceSuffix);
}

// ------------------------------------------------------------ lifecycle

void UpgradeManager::Awake() { engine::ClaimInstance(instance, this); }

void UpgradeManager::Start() {
  // Only the claimed instance connects itself. A second one would add its own listeners, and a
  // single click would then buy twice.
  if (instance.get() != this) return;
  if (Norvel::UIManager* ui = Norvel::UIManager::instance.get()) {
    if (ui->upgradeStartLevelButton)
      ui->upgradeStartLevelButton->onClick.Add(this, &UpgradeManager::UpgradeStartLevel);
    if (ui->upgradeOfflineIncomeButton)
      ui->upgradeOfflineIncomeButton->onClick.Add(this, &UpgradeManager::UpgradeOfflineIncome);
  } else {
    engine::Log::Warning("UpgradeManager: no UIManager in the scene; the upgrade buttons are not connected");
  }
  if (Norvel::GameData* data = GameData()) {
    // Whether a button is affordable depends on the balance, so a coin change from any source has
    // to redraw both.
    data->onCoinsChanged.Add(this, &UpgradeManager::RefreshUpgradeStartLevelButton);
    data->onCoinsChanged.Add(this, &UpgradeManager::RefreshUpgradeOfflineIncomeButton);
  }
  // The subscriptions act only on later changes, so the first labels and badges are drawn here.
  RefreshUpgradeStartLevelButton();
  RefreshUpgradeOfflineIncomeButton();
  // Until the next refresh the buttons accept clicks whatever the refresh
  // decided (a click buys, or asks for a video) -- except a maxed upgrade,
  // which must never take coins for a level past the maximum.
  const Elements start = StartLevelElements(), offline = OfflineIncomeElements();
  if (start.button && StartLevel() < kMaxLevel) start.button->SetInteractable(true);
  if (offline.button && OfflineIncome() < kMaxLevel) offline.button->SetInteractable(true);
}

void UpgradeManager::OnDestroy() {
  // Undoes the subscriptions made in Start, so that coin changes no longer call into a destroyed
  // component.
  if (Norvel::GameData* data = GameData()) {
    data->onCoinsChanged.Remove(this, &UpgradeManager::RefreshUpgradeStartLevelButton);
    data->onCoinsChanged.Remove(this, &UpgradeManager::RefreshUpgradeOfflineIncomeButton);
  }
}

// ------------------------------------------------------------ elements

float UpgradeManager::UISpeed() const {
  const Norvel::UIManager* ui = Norvel::UIManager::instance.get();
  return ui ? ui->UISpeed : 0.3f;
}

// The raw pointers are meant for immediate use and are collected again on each call, so none is
// kept past the life of its element. Without a UIManager or player the matching members stay null,
// which Refresh and Celebrate check before use.
UpgradeManager::Elements UpgradeManager::StartLevelElements() const {
  Elements e;
  if (const Norvel::UIManager* ui = Norvel::UIManager::instance.get()) {
    e.button = ui->upgradeStartLevelButton.get();
    e.level = ui->upgradeStartLevelLevel.get();
    e.price = ui->upgradeStartLevelPrice.get();
    e.badge = ui->upgradeStartLevelAdButton.get();
  }
  if (PlayerController* p = Player()) e.effect = p->startLevelUpgradeEffect.get();
  return e;
}

UpgradeManager::Elements UpgradeManager::OfflineIncomeElements() const {
  Elements e;
  if (const Norvel::UIManager* ui = Norvel::UIManager::instance.get()) {
    e.button = ui->upgradeOfflineIncomeButton.get();
    e.level = ui->upgradeOfflineIncomeLevel.get();
    e.price = ui->upgradeOfflineIncomePrice.get();
    e.badge = ui->upgradeOfflineIncomeAdButton.get();
  }
  if (PlayerController* p = Player()) e.effect = p->offlineIncomeUpgradeEffect.get();
  return e;
}

// ------------------------------------------------------------ buttons

void UpgradeManager::RefreshUpgradeStartLevelButton() { Refresh(StartLevel(), StartLevelElements()); }

void UpgradeManager::RefreshUpgradeOfflineIncomeButton() {
  Refresh(OfflineIncome(), OfflineIncomeElements());
}

// Starts from an enabled button without a badge, then changes only what the case needs. Maxed:
// disabled. Affordable: left as is. Too expensive with a video ready: enabled with the badge. Too
// expensive without one: disabled.
void UpgradeManager::Refresh(int level, const Elements& e) {
  const int price = Price(level);
  if (e.level) e.level->SetText(LevelLabel(level));
  SetShown(e.badge, false);
  if (e.button) e.button->SetInteractable(true);
  if (e.price) e.price->SetText(PriceLabel(level));
  // Tested before the coins, so a full balance cannot leave a maxed upgrade enabled.
  if (level >= kMaxLevel) {
    if (e.button) e.button->SetInteractable(false);
    return;
  }
  const Norvel::GameData* data = GameData();
  // Missing GameData counts as unable to pay and falls through to the video test.
  if (data && data->HasCoins(price)) return;
  if (engine::Services::Get().advertising().IsRewardedVideoReady()) {
    SetShown(e.badge, true);
    if (e.badge) RewardedButtonAnimation(e.badge->transform());
    return;
  }
  if (e.button) e.button->SetInteractable(false);
}

void UpgradeManager::RewardedButtonAnimation(engine::Transform* trnsfrm) {
  if (!trnsfrm) return;
  // Refreshes can follow closely, so the running tween is stopped before the scale is set;
  // otherwise it would overwrite the new starting scale. With the fallback UISpeed of 0.3 the
  // bounce takes 0.6 seconds.
  Tweens::Kill(trnsfrm);
  trnsfrm->SetLocalScale(engine::Vec3(kBadgePopScale));
  Tweens::Scale(trnsfrm, 1.0f, 2.0f * UISpeed()).SetEase(Ease::OutBounce);
}

// ------------------------------------------------------------ buying

void UpgradeManager::UpgradeStartLevel() {
  // Read before anything is written, so it belongs to the level being left: going from 3 to 4
  // costs 15.
  const int price = GetStartLevelPrice();
  Norvel::GameData* data = GameData();
  if (data && data->HasCoins(price)) {
    {
      // The price and the level are one commit: a kill between them must not take coins for nothing.
      engine::Prefs::Batch purchase;
      // Refreshes both buttons, still at the old level.
      data->SetCoins(Norvel::BalanceAfter(data->Coins(), -price));
      SetStartLevel(Norvel::SaturatingAdd(StartLevel(), 1));
    }
    // Reads the level back, so the player receives the clamped value and not the raw sum.
    ChangePlayerChainsaw(StartLevel());
    Celebrate(StartLevelElements());
  } else {
    engine::Log::Info(kStartLevelVideoLog);
    // The video can end after this manager is gone, so the callback tests its Ref before using it.
    engine::Services::Get().advertising().ShowRewardedVideo(
        [self = engine::Ref<UpgradeManager>(this)](bool earned) {
          if (self) self->StartLevelRewardedComplete(earned);
        });
  }
  // After a purchase this replaces the old level and price drawn during SetCoins. The other button
  // needs no second refresh, as its level did not change. After a video request the level is still
  // the old one, and the completion handler refreshes again.
  RefreshUpgradeStartLevelButton();
}

void UpgradeManager::UpgradeOfflineIncome() {
  const int price = GetOfflineIncomePrice();
  Norvel::GameData* data = GameData();
  if (data && data->HasCoins(price)) {
    {
      engine::Prefs::Batch purchase;
      data->SetCoins(Norvel::BalanceAfter(data->Coins(), -price));
      // The stored level is not clamped and may sit at the integer limit, where a plain + 1 would
      // overflow.
      SetOfflineIncome(Norvel::SaturatingAdd(OfflineIncome(), 1));
    }
    // No chainsaw change is needed here: the payout reads this level from the store when it is
    // computed.
    Celebrate(OfflineIncomeElements());
  } else {
    engine::Log::Info(kOfflineIncomeVideoLog);
    engine::Services::Get().advertising().ShowRewardedVideo(
        [self = engine::Ref<UpgradeManager>(this)](bool earned) {
          if (self) self->OfflineIncomeRewardedComplete(earned);
        });
  }
  RefreshUpgradeOfflineIncomeButton();
}

void UpgradeManager::StartLevelRewardedComplete(bool reward) {
  // An unearned reward writes nothing. The refreshes below run either way, because showing a video
  // may change whether another is ready, and both buttons depend on that.
  if (reward) {
    SetStartLevel(Norvel::SaturatingAdd(StartLevel(), 1));
    ChangePlayerChainsaw(StartLevel());
    Celebrate(StartLevelElements());
  }
  RefreshUpgradeStartLevelButton();
  RefreshUpgradeOfflineIncomeButton();
}

void UpgradeManager::OfflineIncomeRewardedComplete(bool reward) {
  if (reward) {
    // No coins are involved, so there is a single write and no batch to keep together.
    SetOfflineIncome(Norvel::SaturatingAdd(OfflineIncome(), 1));
    Celebrate(OfflineIncomeElements());
  }
  RefreshUpgradeStartLevelButton();
  RefreshUpgradeOfflineIncomeButton();
}

void UpgradeManager::ChangePlayerChainsaw(int level) {
  // Without a player only the visible change is skipped; the level is already stored.
  if (PlayerController* p = Player()) p->ChangeChainsaw(level);
}

void UpgradeManager::Celebrate(const Elements& e) {
  if (e.effect) e.effect->Play();
  if (e.button) {
    engine::Transform* t = e.button->transform();
    // Two quick upgrades would otherwise leave two tweens driving one scale. Stopping the first
    // lets the pop restart cleanly from 0.8.
    Tweens::Kill(t);
    t->SetLocalScale(engine::Vec3(kButtonPopScale));
    Tweens::Scale(t, 1.0f, UISpeed()).SetEase(Ease::OutBounce);
  }
  if (AudioManager::instance) AudioManager::instance->Play(kUpgradeSound);
}
