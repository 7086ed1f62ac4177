#pragma once
// UpgradeManager: the two permanent upgrades of the start screen, the start
// level (the chainsaw count a run begins with) and the offline-income level.
// Both levels live only in the store ("StartLevel", "OfflineIncome", default
// 1); nothing is cached.
//
// The next level costs level × 5 coins (stopping at the 32-bit limit; a
// level below 1 costs what level 1 costs). A purchase's price and level are
// one commit of the store. The start level reads as 1 … 100 whatever the
// store holds. A button the player cannot afford
// shows its advertisement badge when a rewarded video is ready, and a click
// then plays the video instead; the level is granted only when the video
// reports the reward as earned. From level 100 on the price reads "Maxed" and
// the button is disabled.
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "game/framework/ExtendedBehaviour.h"

namespace engine {
class ParticleSystem;
namespace ui {
class Button;
class Text;
}  // namespace ui
}  // namespace engine

class UpgradeManager : public Norvel::ExtendedBehaviour {
  SAWDASH_COMPONENT(UpgradeManager)
 public:
  static constexpr int kPriceFactor = 5;
  static constexpr int kMaxLevel = 100;
  static constexpr const char* kLevelPrefix = "Lv.";
  static constexpr const char* kPriceSuffix = "<sprite=0>";
  static constexpr const char* kMaxedLabel = "Maxed";
  static constexpr float kButtonPopScale = 0.8f;
  static constexpr float kBadgePopScale = 1.2f;
  static constexpr const char* kUpgradeSound = "Upgrade";
  static constexpr const char* kStartLevelVideoLog = "Played rewarded video for start level";
  static constexpr const char* kOfflineIncomeVideoLog = "Played rewarded video for offline income";

  /// The one live manager.
  static engine::Ref<UpgradeManager> instance;

  /// Raised after every write of StartLevel.
  engine::Event<> onStartLevelChanged;
  /// Raised after every write of OfflineIncome.
  engine::Event<> onOfflineIncomeChanged;

  /// The stored start level (read from the store on every call), held to 1 … kMaxLevel.
  static int StartLevel();
  void SetStartLevel(int value);
  /// The stored offline-income level (read from the store on every call).
  static int OfflineIncome();
  void SetOfflineIncome(int value);

  static int GetStartLevelPrice() { return Price(StartLevel()); }
  static int GetOfflineIncomePrice() { return Price(OfflineIncome()); }
  /// The price of the level after `level`: level × 5, saturating; levels below 1 cost as level 1.
  static int Price(int level);

  /// Click handler of the start-level button: buys with coins, or requests a video.
  void UpgradeStartLevel();
  /// Click handler of the offline-income button: buys with coins, or requests a video.
  void UpgradeOfflineIncome();
  /// Completion of the start-level video: grants a level when `reward`; refreshes both buttons.
  void StartLevelRewardedComplete(bool reward);
  /// Completion of the offline-income video: grants a level when `reward`; refreshes both buttons.
  void OfflineIncomeRewardedComplete(bool reward);
  void RefreshUpgradeStartLevelButton();
  void RefreshUpgradeOfflineIncomeButton();
  /// Pops an advertisement badge: scale 1.2, back to 1 over 2 × UISpeed with a bounce.
  void RewardedButtonAnimation(engine::Transform* trnsfrm);

  /// The level label: "Lv." and the level.
  static std::string LevelLabel(int level);
  /// The price label: the price and the coin icon, or "Maxed" from level 100 on.
  static std::string PriceLabel(int level);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  /// One upgrade's interface elements and its player effect.
  struct Elements {
    engine::ui::Button* button = nullptr;
    engine::ui::Text* level = nullptr;
    engine::ui::Text* price = nullptr;
    engine::ui::Button* badge = nullptr;
    engine::ParticleSystem* effect = nullptr;
  };
  Elements StartLevelElements() const;
  Elements OfflineIncomeElements() const;
  void Refresh(int level, const Elements& e);
  /// The effect, the button pop and the sound of a granted level.
  void Celebrate(const Elements& e);
  static void ChangePlayerChainsaw(int level);
  float UISpeed() const;
};
