#pragma once
// UIManager: the one interface manager of the gameplay scene. It holds every
// screen element of the game, shows the screens as the run moves on, plays
// the scene-change transition, keeps the coin counter in step with the
// balance and runs the win and lose panels. Many elements are filled and
// animated by other parts (upgrades, offline income, progress strip, boss
// fight, arcade stage, reward station); for those it only holds references.
//
// Screens by run state:
//   scene entered, transition running  cover with "Loading\n" and its dots;
//                                      start button; coin counter at scale 0
//   onTransitionEnded                  start button, upgrade area, progress
//                                      panel (unless CPIEnvironment), coins
//   onGameStarted                      coin counter only
//   result panel opened                the panel; the finish button shrinks away
//   onGameOver / onGameCompleted       restart / next button pops in
//
// "Pop in" below: activate, scale 0, tween the scale to 1 over UISpeed.
// Every pop first stops the element's running tweens, so repeated calls never
// stack animations. Interface delays run on real time (slow motion does not
// stretch them).
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/framework/ExtendedBehaviour.h"

namespace Norvel {

class UIManager : public ExtendedBehaviour {
  SAWDASH_COMPONENT(UIManager)
 public:
  static constexpr const char* kLoadingText = "Loading\n";
  static constexpr const char* kInterstitialLog = "Player shown interstitial";
  static constexpr const char* kArcadeCoinsLog = "arcadeCoins: ";
  static constexpr const char* kCoinSackSound = "CoinSack";
  /// Where the cover waits off screen, left before it enters and right after it leaves.
  static constexpr float kCoverTravel = 4000.0f;

  /// The interface manager of the loaded scene.
  static engine::Ref<UIManager> instance;

  /// Standard duration of interface animations, seconds; many parts time their pops by it.
  float UISpeed = 0.3f;

  // Coin UI
  /// The coin counter's frame; flying coins aim at it.
  engine::Ref<engine::GameObject> coinContainer;
  /// The coin number; its parent node is scaled in and out as a whole.
  engine::Ref<engine::ui::Text> coinText;
  /// Texts before and after the number (endValue is also appended to amounts shown elsewhere).
  std::string startValue;
  std::string endValue;

  // Buttons, wired by the game flow manager to GameStartBtn, Restart, Next, Finish.
  engine::Ref<engine::ui::Button> startButton;
  engine::Ref<engine::ui::Button> restartButton;
  engine::Ref<engine::ui::Button> nextButton;
  engine::Ref<engine::ui::Button> finishButton;

  // Load Scene
  /// Whether scene changes play the transition.
  bool sceneLoadTransition = false;
  /// Full-screen cover that slides in and out.
  engine::Ref<engine::GameObject> rabbitTransition;
  /// Text on the cover.
  engine::Ref<engine::ui::Text> loadingText;

  // Joystick
  engine::Ref<engine::ui::Image> dynamicJoystick;
  engine::Ref<engine::ui::Image> joystickBackground;
  engine::Ref<engine::ui::Image> joystickHandle;

  // Upgrade UI
  /// The start screen's upgrade area.
  engine::Ref<engine::GameObject> upgradeCanvas;
  // Start Level Upgrade UI
  engine::Ref<engine::ui::Button> upgradeStartLevelButton;
  engine::Ref<engine::ui::Text> upgradeStartLevelLevel;
  engine::Ref<engine::ui::Text> upgradeStartLevelPrice;
  engine::Ref<engine::ui::Button> upgradeStartLevelAdButton;
  // Offline Income Upgrade UI
  engine::Ref<engine::ui::Button> upgradeOfflineIncomeButton;
  engine::Ref<engine::ui::Text> upgradeOfflineIncomeLevel;
  engine::Ref<engine::ui::Text> upgradeOfflineIncomePrice;
  engine::Ref<engine::ui::Button> upgradeOfflineIncomeAdButton;
  // Offline Income Claim UI
  engine::Ref<engine::GameObject> offlineIncomeCanvas;
  engine::Ref<engine::ui::Text> offlineIncomeAmountText;
  engine::Ref<engine::ui::Button> claimOfflineIncomeButton;

  // Win Final Panel
  engine::Ref<engine::ui::Image> finalPanel;
  engine::Ref<engine::GameObject> youWin;
  engine::Ref<engine::ui::Text> finalPanelCoinText;
  engine::Ref<engine::ui::Text> finalPanelBonusText;
  engine::Ref<engine::ui::Text> finalPanelTotalText;
  // Lose Final Panel
  engine::Ref<engine::ui::Image> losePanel;
  engine::Ref<engine::GameObject> youLose;
  engine::Ref<engine::ui::Text> losePanelCoinText;

  // Progress Panel
  engine::Ref<engine::GameObject> progressCanvas;
  /// The stage caption.
  engine::Ref<engine::ui::Text> levelText;
  engine::Ref<engine::ui::Image> currentEnvironment;
  engine::Ref<engine::ui::Image> nextEnvironment;
  /// The dots of the levels of the current environment, plus one for its boss level.
  std::vector<engine::Ref<engine::ui::Image>> levelIndicators;

  // Boss Fight UI
  engine::Ref<engine::GameObject> bossFightCanvas;
  engine::Ref<engine::ui::Slider> bossHealth;
  engine::Ref<engine::ui::Text> bossHealthText;
  engine::Ref<engine::ui::Slider> bossHealthShadow;
  engine::Ref<engine::ui::Slider> bossFightTimer;
  /// Parents of the pooled floating labels.
  engine::Ref<engine::GameObject> damageIndicatorsParent;
  engine::Ref<engine::GameObject> cashIndicatorsParent;
  /// The two label pools, filled at creation (every label below its parent).
  std::vector<engine::Ref<engine::ui::Text>> damageIndicators;
  std::vector<engine::Ref<engine::ui::Text>> cashIndicators;
  // Boss Final Panel
  engine::Ref<engine::GameObject> bossFinalPanel;
  engine::Ref<engine::ui::Slider> finalBossHealth;
  engine::Ref<engine::ui::Text> finalBossHealthText;
  engine::Ref<engine::ui::Image> bossImage;
  engine::Ref<engine::ui::Image> bossDefeated;
  engine::Ref<engine::ui::Image> almostThere;
  /// Tapping prompt of the boss fight.
  engine::Ref<engine::GameObject> tapFast;
  engine::Ref<engine::GameObject> tapFastText;

  // Arcade Upgrades
  engine::Ref<engine::GameObject> arcadeUpgrades;
  engine::Ref<engine::ui::Slider> powerUpgradeLevelSlider;
  engine::Ref<engine::ui::Text> powerUpgradeLevel;
  engine::Ref<engine::ui::Button> powerUpgradeButton;
  engine::Ref<engine::ui::Text> powerUpgradePrice;
  engine::Ref<engine::ui::Button> powerUpgradeAdButton;
  engine::Ref<engine::ui::Slider> energyUpgradeLevelSlider;
  engine::Ref<engine::ui::Text> energyUpgradeLevel;
  engine::Ref<engine::ui::Button> energyUpgradeButton;
  engine::Ref<engine::ui::Text> energyUpgradePrice;
  engine::Ref<engine::ui::Button> energyUpgradeAdButton;
  engine::Ref<engine::ui::Slider> energyCapacityUpgradeLevelSlider;
  engine::Ref<engine::ui::Text> energyCapacityUpgradeLevel;
  engine::Ref<engine::ui::Button> energyCapacityUpgradeButton;
  engine::Ref<engine::ui::Text> energyCapacityUpgradePrice;
  engine::Ref<engine::ui::Button> energyCapacityUpgradeAdButton;

  // Reward Station
  engine::Ref<engine::GameObject> rewardStation;
  engine::Ref<engine::ui::Text> rewardStationAmountText;
  engine::Ref<engine::ui::Button> rewardStationButton;

  /// Once-only guards of the result panels.
  bool enabledFinalPanel = false;
  bool enabledLosePanel = false;
  bool enabledBossPanel = false;
  /// Next label to use in each floating-label pool.
  int damageIndicatorIndex = 0;
  int cashIndicatorIndex = 0;

  // ---- screens
  /// Initial visibility, before the first frame.
  void SetupUI();
  /// Handler of onTransitionEnded: shows the start screen (only what a run
  /// already under way leaves hidden).
  void StartUI();
  /// The start screen is up: the entry transition has ended. Input that
  /// starts the run waits for it.
  bool IsStartScreenUp() const { return startScreenUp_; }
  /// Handler of onGameStarted: hides the start screen.
  void GameStartedUI();
  /// Handler of onGameOver: pops in the restart button.
  void GameOverUI();
  /// Handler of onGameCompleted: pops in the next button, hides the finish button.
  void GameCompletedUI();
  /// Pops in the finish button while the player may act (ignored once play has ended).
  void EnableFinishButton();
  /// Shrinks the finish button away and hides it.
  void DisableFinishButton();
  /// Switches the drawing of the three joystick images (their objects stay
  /// active); while on, the stick floats under the finger (UIManagerJoystick.cpp).
  void EnableJoystickUI(bool enable);

  // ---- loading transition
  /// Exit transition: the cover slides in from the left over 1 s, then the
  /// scene loads (at once without the transition).
  void StartLoadingScene(int sceneIndex);
  /// Entry transition: the cover shows "Loading\n" with dots every 0.2 s and
  /// leaves to the right from 0.5 s over 1 s (real time), then onTransitionEnded.
  void EndLoadingScene();

  // ---- coin counter
  /// Handler of GameData.onCoinsChanged: shows the balance.
  void CoinsUI();
  /// Sets the counter to startValue + value + endValue and pulses it from 1.5.
  void UpdateCoins(const std::string& value);

  // ---- result panels
  /// The win panel, once per scene: advances the level, stores the boss-fight
  /// flag, stops play, then (after 2 s of real time unless `instant`) counts
  /// up the coins, the multiplier bonus and the total, credits a positive
  /// bonus as its coins set off, applies the interstitial cadence and raises
  /// onGameCompleted.
  void EnableFinalPanel(bool instant);
  /// The lose panel, once per scene: stops play, then (after 1 s of real time
  /// unless `instant`) counts up the coins, applies the interstitial cadence
  /// and raises onGameOver. The level number and the boss-fight flag stay.
  void EnableLosePanel(bool instant);
  /// "LEVELCOUNT": the first two level ends of an install show no
  /// interstitial, then every second one offers one.
  void ApplyInterstitialCadence();

  // ---- boss panel (UIManagerBoss.cpp)
  /// The boss panel, once per scene, at the end of a boss fight won or lost:
  /// stops play and stores whether the next load is a boss fight (the level
  /// number stays); after 1 s of real time (0 when `instant`) it shows the
  /// boss's picture and counts the health bar and its text down from
  /// `healthStart` to `healthValue` / `healthSliderValue` over 1 s; then it
  /// offers an interstitial (after every boss fight; "LEVELCOUNT" is left
  /// alone), pops in the defeated or the almost-there image, moves the boss
  /// rotation on and raises onGameCompleted.
  void EnableBossPanel(bool instant, bool win, float healthValue, float healthSliderValue, float healthStart);
  /// "<whole health>/<start>": the health rounded down, the start in its plain text form (2000).
  static std::string BossHealthLabel(float health, float start);

  // ---- floating indicators (UIManagerIndicators.cpp)
  /// Shows `damageText` at `pos` (interface coordinates) on the next label of
  /// the damage pool; it drifts 120 units up over UISpeed and hides. The pool
  /// is a ring: more labels at once than it holds reuse the oldest.
  void DamageIndicator(const std::string& damageText, const engine::Vec3& pos);
  /// The same on the cash pool, drifting for `time` seconds.
  void CashIndicator(const std::string& cashText, const engine::Vec3& pos, float time);
  /// The interface position (canvas units, origin centre, y up) of a world
  /// point as the main camera sees it; the origin without a camera.
  engine::Vec3 ScreenPointOf(const engine::Vec3& world) const;

  /// The texts of the result labels: prefix, the number, the coin icon.
  static std::string CashLabel(int value) { return PanelLabel("CASH:\n", value); }
  static std::string BonusLabel(int value) { return PanelLabel("BONUS:\n", value); }
  static std::string TotalLabel(int value) { return PanelLabel("TOTAL:\n", value); }
  /// The win panel's bonus: the ceiling of (multiplier × coins − coins).
  static int Bonus(float scoreMultiplier, int levelCoins);

  void Awake() override;
  void Start() override;
  void OnDisable() override;
  void LateUpdate() override;
  void Fields(engine::FieldVisitor& v) override;
  bool Call(std::string_view operation) override;

 private:
  using Step = void (UIManager::*)();
  static std::string PanelLabel(const char* prefix, int value);
  static void Show(const engine::RefBase& element, bool visible);
  void PopIn(engine::GameObject* element);
  /// Counts a label up to `value` (0.5 s, or at once when not positive), then pulses it, then `next`.
  void CountUp(engine::ui::Text* label, std::string (*format)(int), int value, Step next);
  /// Scale 1.3 and the coin-sack sound when `value` is positive, back to 1 with a bounce, then `next`.
  void Pulse(engine::ui::Text* label, int value, Step next);
  void ShowFinalPanel();
  void FinalPanelBonus();
  void FinalPanelTotal();
  void FinalPanelDone();
  void ShowLosePanel();
  void LosePanelDone();
  void ShowPanelBackground(engine::ui::Image* panel, engine::GameObject* title);
  bool CPIEnvironmentOn() const;
  void Indicate(std::vector<engine::Ref<engine::ui::Text>>& pool, int& index, const std::string& text,
                const engine::Vec3& pos, float time);
  engine::Transform* CoinCounterNode() const;
  // The boss panel's steps (UIManagerBoss.cpp).
  void ShowBossPanel(bool win, float healthValue, float healthSliderValue, float healthStart);
  void CountBossHealthDown(bool win, float healthValue, float healthSliderValue, float healthStart);
  void BossPanelDone(bool win);

  // The win chain's values, kept for its whole length.
  int finalCoins_ = 0;
  int finalBonus_ = 0;
  int finalTotal_ = 0;
  int loseCoins_ = 0;

  // The floating joystick (UIManagerJoystick.cpp).
  void PlaceJoystick();
  bool joystickUIEnabled_ = false;
  /// Where the stick waits while no finger holds it.
  engine::Vec3 joystickRestPosition_{0.0f};
  bool startScreenUp_ = false;
};

}  // namespace Norvel
