#pragma once
// ArcadeIdleManager: the economy of the arena that follows a won run. It owns
// the energy (a battery that empties while the spinning chainsaws wear an
// arena zombie down), three upgrades bought with coins or a rewarded video
// (power, an energy refill, energy capacity), the stored list of arena
// zombies still standing, the arena gate and the two pads (the upgrade pad
// opens the upgrade panel, the finish pad offers the finish button).
//
// Energy units: one unit of energy removes one unit of a zombie's
// resistance; power only makes it go faster. Energy is full at every arena
// start and never stored; the levels, the resistance, the skin index and the
// slots ("sliceableList_N", 1 alive / 0 killed) persist.
//
// Expected content: `slcbls` lists every arena zombie spot in a fixed order
// (the position is the slot number); the pads carry UpgradeSpot, and their
// trigger colliders lie on the layers of upgradesLayerMask and
// finishArcadeLayerMask.
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "game/framework/ExtendedBehaviour.h"

namespace engine {
class SkinnedMeshRenderer;
namespace ui {
class Button;
}
}  // namespace engine

class Sliceable;
class UpgradeSpot;
class ZombieType;

class ArcadeIdleManager : public Norvel::ExtendedBehaviour {
  SAWDASH_COMPONENT(ArcadeIdleManager)
 public:
  static constexpr int kPriceFactor = 10;
  static constexpr float kPowerBase = 1.0f;
  static constexpr float kPowerPerLevel = 0.4f;
  static constexpr float kEnergyBase = 60.0f;
  static constexpr float kEnergyPerLevel = 1.5f;
  /// One refill: a tenth of a full battery; a watched video: seven refills.
  static constexpr float kRefillShare = 0.1f;
  static constexpr float kRewardedRefillShare = 0.7f;
  /// Resistance every arena zombie gains each time the arena is cleared.
  static constexpr float kResistanceStep = 0.5f;
  static constexpr float kGateSwing = 170.0f;
  static constexpr float kGateSeconds = 0.5f;
  static constexpr float kBatterySeconds = 0.5f;
  static constexpr const char* kArcadeSliceableTag = "ArcadeSliceable";
  static constexpr const char* kLevelPrefix = "Lv";
  static constexpr const char* kBuyPrefix = "BUY\n";
  static constexpr const char* kMaxedLabel = "Maxed";
  static constexpr const char* kUpgradeSound = "Upgrade";
  static constexpr const char* kPowerVideoLog = "Played rewarded video for power upgrade";
  static constexpr const char* kEnergyVideoLog = "Played rewarded video for more energy, give 7 buys";
  static constexpr const char* kCapacityVideoLog = "Played rewarded video for energy capacity upgrade";
  static constexpr const char* kResistanceLog = "Zombie Resistance Time: ";
  static constexpr const char* kResistanceRaisedLog = "increased zombie resistance time to: ";

  /// The one live manager.
  static engine::Ref<ArcadeIdleManager> instance;

  // ---- fields, in declaration order ----
  engine::Ref<UpgradeSpot> upgradesSpot;
  /// Current energy; full (MaxEnergyTimeAmount) at start.
  float energyTime = 0.0f;
  engine::Ref<UpgradeSpot> finishSpot;
  /// Layers of the upgrade pad's trigger.
  int upgradesLayerMask = 0;
  /// Layers of the finish pad's trigger.
  int finishArcadeLayerMask = 0;
  /// The battery prop; blend shape 0 at 100 shows it empty.
  engine::Ref<engine::SkinnedMeshRenderer> batteryBlendshape;
  engine::Ref<engine::Transform> rightGate;
  engine::Ref<engine::Transform> leftGate;
  /// Closed local rotations of the wings, Euler degrees each in [0, 360).
  engine::Vec3 rightGateClosedRotation{0.0f};
  engine::Vec3 leftGateClosedRotation{0.0f};
  /// Every arena zombie spot in a fixed order; the position is the slot number.
  std::vector<engine::Ref<ZombieType>> slcbls;
  /// Per slot: 1 alive, 0 killed (mirrors the stored slot values).
  std::vector<int> sliceableList;
  /// Arena targets still to be cut.
  std::vector<engine::Ref<Sliceable>> arcadeSliceables;
  /// The out-of-energy cue has been given for this emptying.
  bool energyJustFinished = false;
  engine::tween::Tween batteryRefresh;
  /// Coin price of one energy refill.
  int energyPrice = 10;

  // ---- stored values (read from the store on every access)
  /// Resistance an arena zombie starts with.
  static float ResistanceTime();
  static void SetResistanceTime(float value);
  /// 1 + 0.4 × power level.
  static float PowerAmount();
  /// 60 + 1.5 × capacity level.
  static float MaxEnergyTimeAmount();
  static float PowerLevel();
  static float EnergyCapacityLevel();
  /// Price of the next power or capacity level: 10 × the whole level.
  static int LevelPrice(float storedLevel);

  // ---- labels
  static std::string LevelLabel(int level);
  static std::string PriceLabel(int price);
  /// The ceiling of the fill in percent, and "%".
  static std::string EnergyLabel(float energy, float maxEnergy);

  // ---- energy
  /// Adds (or with a negative amount drains) energy; no clamping.
  void AddEnergy(float energyToAdd);
  /// Points the arrow at the upgrade pad when a refill is affordable, else at the finish pad.
  void Indicate();
  /// Tweens the battery's blend shape 0 toward 100 × (1 − fill).
  void RefreshBattery();

  // ---- the upgrade panel
  void RefreshUpgrades();
  void RefreshPowerUpgrade();
  void RefreshEnergyUpgrade();
  void RefreshEnergyCapacityUpgrade();
  /// Click handlers: buy with coins, or request a rewarded video.
  void UpgradePower();
  void BuyEnergy();
  void UpgradeEnergyCapacity();
  /// Rewarded-video completions: the reward only when earned; then a refresh.
  void PowerRewardedComplete(bool reward);
  void EnergyRewardedComplete(bool reward);
  void EnergyCapacityRewardedComplete(bool reward);
  /// From 0.8 back to 1 over UISpeed with a bounce.
  void UpgradeAnimation(engine::Transform* trnsfrm);
  /// From 1.2 back to 1 over 2 × UISpeed with a bounce.
  void RewardedButtonAnimation(engine::Transform* trnsfrm);

  // ---- pads and gates
  void UsingUpgrades(bool enterOrExit);
  void UsingFinishArcade(bool enterOrExit);
  void OpenGates(bool openOrClose, bool openOutside);

  // ---- arena targets
  /// Stores the target's slot (1 alive, 0 killed) and drops it from the
  /// living targets; false when it was not among them.
  bool RemoveSliceable(Sliceable* sliceableToRemove, bool alive);
  /// The arena was cleared: every slot alive again, the next skin, more resistance.
  void AllZombiesKilled();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void Fields(engine::FieldVisitor& v) override;

 private:
  struct LevelElements;
  void RefreshLevelUpgrade(float storedLevel, const LevelElements& e);
  /// Shows the badge with its pop when a video is ready; otherwise disables the button.
  void OfferVideo(engine::ui::Button* button, engine::ui::Button* badge);
  void Celebrate(bool energyEffect);
  void SetPlayerEnergySlider(float value);
  int SlotOf(Sliceable* target) const;
  float UISpeed() const;
};
