// RunBot on the start screen: buying start levels the way a player does, by
// pressing the upgrade button with a finger while the coins pay for the next
// level. The button's own handler decides what a press buys.
#include "engine/ui/Button.h"
#include "game/economy/UpgradeManager.h"
#include "game/framework/GameData.h"
#include "game/player/RunBot.h"
#include "game/ui/UIManager.h"

namespace {
/// Seconds between presses: the button pops after each purchase.
constexpr float kShopRetrySeconds = 0.4f;
/// A start screen that never offers the button within this long is left alone.
constexpr float kShopGiveUpSeconds = 5.0f;
}  // namespace

bool RunBot::ShopStartLevel(float dt) {
  if (clicking_) {
    ClickButton(nullptr);  // lifts the finger: the click
    shopWait_ = kShopRetrySeconds;
    return false;
  }
  shopFor_ += dt;
  const Norvel::UIManager* ui = Norvel::UIManager::instance.get();
  const Norvel::GameData* data = Norvel::GameData::instance.get();
  if (!ui || !data || !UpgradeManager::instance || shopFor_ > kShopGiveUpSeconds) return true;
  if (UpgradeManager::StartLevel() >= UpgradeManager::kMaxLevel ||
      !data->HasCoins(UpgradeManager::GetStartLevelPrice()))
    return true;
  engine::ui::Button* button = ui->upgradeStartLevelButton.get();
  shopWait_ -= dt;
  if (shopWait_ > 0.0f || !Pressable(button)) return false;  // the start screen is still coming up
  ClickButton(button);
  return false;
}
