/*
 * Drives the gameplay scene's interface from the events of GManager and GameData. Start sets the
 * first visibility, subscribes, and then either plays the entry cover or raises onTransitionEnded
 * at once, which leads to StartUI. The result panels run as chains: CountUp animates a label,
 * Pulse bounces it, and the completion callback calls the next member step, until the last step
 * raises onGameCompleted or onGameOver and the matching button pops in. The chains keep their
 * amounts in members, because the steps run in later frames and take no arguments.
 */
#include "game/ui/UIManager.h"

#include <fmt/format.h>
#include <cmath>

#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Singleton.h"
#include "engine/services/Prefs.h"
#include "engine/services/Services.h"
#include "engine/tween/Tweens.h"
#include "engine/tween/UiTweens.h"
#include "game/economy/CoinsManager.h"
#include "game/framework/GManager.h"
#include "game/framework/GameData.h"
#include "game/framework/GlobalVariables.h"
#include "game/framework/LevelManager.h"
#include "game/framework/Saturating.h"
#include "game/framework/StoredKeys.h"
#include "game/player/PlayerController.h"
#include "game/presentation/AudioManager.h"
#include "game/presentation/LevelEnvironment.h"
#include "game/presentation/ProgressManager.h"

namespace Norvel {

SAWDASH_REGISTER_COMPONENT(UIManager);

engine::Ref<UIManager> UIManager::instance;

using engine::tween::Ease;
using engine::tween::Tweens;
using engine::tween::UiTweens;

namespace {

// Dots appear at 0.2, 0.4 and 0.6 s, so the third one comes up when the cover has already begun to
// leave at 0.5 s.
constexpr float kDotInterval = 0.2f;
constexpr float kCoverDepartsAfter = 0.5f;
constexpr float kCoverSeconds = 1.0f;
constexpr float kWinPanelWait = 2.0f;
constexpr float kLosePanelWait = 1.0f;
constexpr float kCountSeconds = 0.5f;
constexpr float kPulseScale = 1.3f;
constexpr float kCoinPulseScale = 1.5f;
constexpr float kPanelAlpha = 0.5f;

// Collects the labels below a parent and hides them until an indicator needs one. Clearing first
// keeps a repeated fill from listing a label twice; a missing parent leaves the pool empty.
void FillPool(const engine::GameObject* parent, std::vector<engine::Ref<engine::ui::Text>>& pool) {
  pool.clear();
  if (!parent) return;
  for (engine::ui::Text* label : parent->GetComponentsInChildren<engine::ui::Text>(true)) {
    pool.emplace_back(label);
    label->gameObject()->SetActive(false);
  }
}

}  // namespace

// ------------------------------------------------------------ creation

void UIManager::Awake() {
  // A second manager removes its object but still runs the creation steps.
  engine::ClaimInstance(instance, this);
  FillPool(damageIndicatorsParent.get(), damageIndicators);
  FillPool(cashIndicatorsParent.get(), cashIndicators);
}

// SetupUI comes first, because the events raised further down may already show elements that it
// would hide again.
void UIManager::Start() {
  SetupUI();
  if (Norvel::GameData* data = GameData()) {
    data->onCoinsChanged.Add(this, &UIManager::CoinsUI);
    // Raised once by hand so the counter shows the current balance without waiting for the first
    // change; other listeners already subscribed are called too.
    data->onCoinsChanged.Invoke();
  } else {
    engine::Log::Warning("UIManager: no GameData in the scene; the coin counter is not connected");
  }
  if (GManager* gm = GameManager()) {
    gm->onGameStarted.Add(this, &UIManager::GameStartedUI);
    gm->onGameOver.Add(this, &UIManager::GameOverUI);
    gm->onGameCompleted.Add(this, &UIManager::GameCompletedUI);
    gm->onTransitionEnded.Add(this, &UIManager::StartUI);
  } else {
    engine::Log::Warning("UIManager: no GManager in the scene; the screens do not follow the run");
  }
  // With a cover, onTransitionEnded is raised when it has left the screen, so Start must return
  // here or the event would fire twice.
  if (sceneLoadTransition && rabbitTransition) {
    EndLoadingScene();
    return;
  }
  if (sceneLoadTransition)
    engine::Log::Warning("UIManager: rabbitTransition is not set; no entry transition");
  Show(rabbitTransition, false);
  // A listener that subscribes after this call misses the event; it can ask IsStartScreenUp
  // instead, as the settings panel does.
  if (GManager* gm = GameManager()) gm->onTransitionEnded.Invoke();
}

void UIManager::OnDisable() {
  if (Norvel::GameData* data = GameData()) data->onCoinsChanged.Remove(this, &UIManager::CoinsUI);
}

// ------------------------------------------------------------ screens

void UIManager::Show(const engine::RefBase& element, bool visible) {
  // Accepts a reference to either a game object or a component on one, so callers can pass
  // buttons, images and plain objects alike. An empty reference is ignored, which makes unset
  // elements optional.
  engine::Object* o = element.GetObject();
  if (!o) return;
  engine::GameObject* go = dynamic_cast<engine::GameObject*>(o);
  if (!go)
    if (auto* c = dynamic_cast<engine::Component*>(o)) go = c->gameObject();
  if (!go) return;
  go->SetActive(visible);
}

void UIManager::PopIn(engine::GameObject* element) {
  if (!element) return;
  engine::Transform* t = element->transform();
  // The old tween has to stop before the scale is reset, or it would keep writing its own values
  // over the new pop.
  Tweens::Kill(t);
  element->SetActive(true);
  t->SetLocalScale(engine::Vec3(0.0f));
  Tweens::Scale(t, 1.0f, UISpeed);
}

// Scaling the counter in and out works on the parent, while UpdateCoins pulses the label itself.
// The two tweens have different targets, so a coin change during the entry pop does not cancel it.
engine::Transform* UIManager::CoinCounterNode() const {
  engine::ui::Text* label = coinText.get();
  return label ? label->transform()->parent() : nullptr;
}

bool UIManager::CPIEnvironmentOn() const {
  const GlobalVariables* globals = GlobalVariables::instance.get();
  return globals && globals->CPIEnvironment;
}

void UIManager::SetupUI() {
  Show(rewardStation, false);
  if (GlobalVariables::instance && GlobalVariables::instance->CPINoUI) Show(coinContainer, false);
  if (!IsGameStarted()) Show(startButton, true);
  // Shown under the cover, but only pressable once the start screen is up.
  if (startButton && !startScreenUp_) startButton->SetInteractable(false);
  Show(restartButton, false);
  Show(nextButton, false);
  if (engine::Transform* node = CoinCounterNode()) {
    Tweens::Kill(node);
    // With the transition on, the counter stays at scale 0 until StartUI brings it in; without it
    // the pop starts here.
    node->SetLocalScale(engine::Vec3(0.0f));
    if (!sceneLoadTransition) Tweens::Scale(node, 1.0f, UISpeed);
  }
}

// Ends the waiting phase whether or not the run has begun: the flag, the button and the coin
// counter are handled first, and only then does a started run leave early.
void UIManager::StartUI() {
  startScreenUp_ = true;
  if (startButton) startButton->SetInteractable(true);
  if (engine::Transform* node = CoinCounterNode()) {
    Tweens::Kill(node);
    Tweens::Scale(node, 1.0f, UISpeed);
  }
  // A press on the field while the cover was still leaving has started the
  // level: the start screen must not come back over play, nor may the panels
  // and bars that play has shown be hidden.
  if (IsGameStarted()) {
    Show(upgradeCanvas, false);
    if (!CPIEnvironmentOn()) Show(progressCanvas, false);
    return;
  }
  Show(upgradeCanvas, true);
  Show(finalPanel, false);
  Show(losePanel, false);
  Show(bossFinalPanel, false);
  if (!CPIEnvironmentOn()) Show(progressCanvas, true);
  Show(bossFightCanvas, false);
  Show(finishButton, false);
  Show(tapFast, false);
  Show(arcadeUpgrades, false);
}

void UIManager::GameStartedUI() {
  Show(startButton, false);
  Show(upgradeCanvas, false);
  Show(progressCanvas, false);
}

void UIManager::GameOverUI() {
  // Reached through onGameOver, which LosePanelDone raises after the lose panel has finished
  // counting.
  if (restartButton) PopIn(restartButton->gameObject());
}

void UIManager::GameCompletedUI() {
  if (nextButton) PopIn(nextButton->gameObject());
  if (finishButton) {
    // Stops a pop or shrink still in progress, since the button is hidden at once here.
    Tweens::Kill(finishButton->transform());
    Show(finishButton, false);
  }
}

void UIManager::EnableFinishButton() {
  // A late request must not bring the button back over a result panel.
  if (!IsAbleToPlay() || !finishButton) return;
  PopIn(finishButton->gameObject());
}

void UIManager::DisableFinishButton() {
  engine::ui::Button* button = finishButton.get();
  if (!button) return;
  engine::Transform* t = button->transform();
  Tweens::Kill(t);
  engine::GameObject* go = button->gameObject();
  // The object is switched off only after the shrink has ended; doing it earlier would make the
  // button vanish without the animation.
  Tweens::Scale(t, 0.0f, UISpeed).OnComplete([go] { go->SetActive(false); });
}

// ------------------------------------------------------------ loading transition

void UIManager::StartLoadingScene(int sceneIndex) {
  // Without a usable cover the scene is loaded directly, so a missing reference costs the
  // animation but never blocks the scene change.
  engine::GameObject* cover = rabbitTransition.get();
  if (!sceneLoadTransition || !cover) {
    if (sceneLoadTransition)
      engine::Log::Warning("UIManager: rabbitTransition is not set; loading without the transition");
    engine::Runtime::Current().LoadScene(sceneIndex);
    return;
  }
  engine::Transform* t = cover->transform();
  Tweens::Kill(t);
  cover->SetActive(true);
  // The cover starts 4000 units to the left and moves to the centre. Loading waits for OnComplete,
  // so the old scene is covered before it is replaced.
  t->SetLocalPosition(engine::Vec3(-kCoverTravel, 0, 0));
  Tweens::LocalMove(t, engine::Vec3(0.0f), kCoverSeconds).SetEase(Ease::InSine).OnComplete([sceneIndex] {
    engine::Runtime::Current().LoadScene(sceneIndex);
  });
}

void UIManager::EndLoadingScene() {
  engine::GameObject* cover = rabbitTransition.get();
  if (!cover) {
    engine::Log::Warning("UIManager: rabbitTransition is not set; no entry transition");
    // The start screen depends on this event, so it is raised even when there is no cover to move.
    if (GManager* gm = GameManager()) gm->onTransitionEnded.Invoke();
    return;
  }
  engine::Transform* t = cover->transform();
  Tweens::Kill(t);
  cover->SetActive(true);
  // The cover starts centred, where StartLoadingScene left it in the previous scene, so the two
  // halves look like one movement.
  t->SetLocalPosition(engine::Vec3(0.0f));
  if (engine::ui::Text* label = loadingText.get()) {
    label->SetText(kLoadingText);
    const char* dots[] = {".", "..", "..."};
    for (int i = 0; i < 3; ++i) {
      // The callbacks run after the local array is gone. Copying the pointer is enough, because it
      // points at a string literal, which lives as long as the program.
      const char* d = dots[i];
      Tweens::DelayedCall(
          kDotInterval * static_cast<float>(i + 1),
          [label, d] { label->SetText(std::string(kLoadingText) + d); }, /*unscaled=*/true)
          .SetTarget(label);
    }
  }
  // The cover leaves after 0.5 s and travels for 1 s, so onTransitionEnded comes about 1.5 s after
  // entry. The wait has the cover's transform as target, so a later Tweens::Kill on that transform
  // reaches it as well.
  Tweens::DelayedCall(
      kCoverDepartsAfter,
      [this, t] {
        Tweens::LocalMove(t, engine::Vec3(kCoverTravel, 0, 0), kCoverSeconds)
            .SetEase(Ease::InSine)
            .SetUnscaled()
            .OnComplete([this] {
              if (GManager* gm = GameManager()) gm->onTransitionEnded.Invoke();
            });
      },
      /*unscaled=*/true)
      .SetTarget(t);
}

// ------------------------------------------------------------ coin counter

void UIManager::CoinsUI() {
  if (const Norvel::GameData* data = GameData()) UpdateCoins(std::to_string(data->Coins()));
}

// Writes the text even if the value is unchanged, and restarts the pulse from 1.5 on each call, so
// quick coin gains keep the label bouncing without stacking tweens.
void UIManager::UpdateCoins(const std::string& value) {
  engine::ui::Text* label = coinText.get();
  if (!label) return;
  label->SetText(startValue + value + endValue);
  engine::Transform* t = label->transform();
  t->SetLocalScale(engine::Vec3(kCoinPulseScale));
  Tweens::Kill(t);
  Tweens::Scale(t, 1.0f, UISpeed);
}

// ------------------------------------------------------------ result panels

std::string UIManager::PanelLabel(const char* prefix, int value) {
  return fmt::format("{}{}<sprite=0>", prefix, value);
}

// Returns only the extra part above the level's coins. For 25 coins, a multiplier of 1.5 gives
// 37.5 - 25 = 12.5, rounded up to 13; a multiplier of 1 gives 0, and 0.5 gives -12.
int UIManager::Bonus(float scoreMultiplier, int levelCoins) {
  const float coins = static_cast<float>(levelCoins);
  return SaturatingInt(std::ceil(scoreMultiplier * coins - coins));
}

// One link of a result chain. The format function turns the number into the label's text, and
// `next` is the member step to run once the count and its pulse are over.
void UIManager::CountUp(engine::ui::Text* label, std::string (*format)(int), int value, Step next) {
  if (!label) {
    engine::Log::Warning("UIManager: a result label is not set; its count is skipped");
    (this->*next)();
    return;
  }
  Tweens::Kill(label);
  // Rounding up makes the shown number leave 0 as soon as the count moves. A value of 0 or less
  // gets a duration of 0 and so does not hold up the chain.
  Tweens::Value(0.0f, static_cast<float>(value), value > 0 ? kCountSeconds : 0.0f,
                [label, format](float v) { label->SetText(format(SaturatingInt(std::ceil(v)))); })
      .SetEase(Ease::Linear)
      .SetTarget(label)
      .OnComplete([this, label, format, value, next] {
        label->SetText(format(value));  // a float holds large counts only roughly; the count ends exact
        Pulse(label, value, next);
      });
}

// Needs a label that is not null; CountUp has checked it. The pulse targets the transform while
// the count targets the label, so killing one leaves the other alone.
void UIManager::Pulse(engine::ui::Text* label, int value, Step next) {
  float duration = 0.0f;
  engine::Transform* t = label->transform();
  Tweens::Kill(t);
  if (value > 0) {
    t->SetLocalScale(engine::Vec3(kPulseScale));
    if (AudioManager* audio = AudioManager::instance.get()) audio->Play(kCoinSackSound, false);
    duration = UISpeed;
  }
  // For a value of 0 or less this is a tween of length 0, kept so that `next` is reached through
  // the same callback in both cases.
  Tweens::Scale(t, 1.0f, duration).SetEase(Ease::OutBounce).OnComplete([this, next] { (this->*next)(); });
}

// Shared opening of the win and lose panels. Either argument may be null, and the other part still
// appears.
void UIManager::ShowPanelBackground(engine::ui::Image* panel, engine::GameObject* title) {
  Show(bossFightCanvas, false);
  if (panel) {
    Tweens::Kill(panel);
    panel->gameObject()->SetActive(true);
    // The panel is made transparent before the fade, so it does not flash at its old opacity; it
    // ends at half opacity and the scene stays visible behind it.
    panel->SetAlpha(0.0f);
    UiTweens::Fade(panel, kPanelAlpha, UISpeed);
  }
  if (!CPIEnvironmentOn()) Show(progressCanvas, true);
  if (title) {
    engine::Transform* t = title->transform();
    Tweens::Kill(t);
    title->SetActive(true);
    t->SetLocalScale(engine::Vec3(0.0f));
    Tweens::Scale(t, 1.0f, 2.0f * UISpeed).SetEase(Ease::OutBounce);
  }
}

void UIManager::EnableFinalPanel(bool instant) {
  if (enabledFinalPanel) return;
  // Set before the delay begins, so a second request during the 2 s wait cannot count the win
  // again or start a second chain.
  enabledFinalPanel = true;
  LevelManager* levels = LevelManager::instance.get();
  // Without a level manager the stored number is still read for the boss test, but it is not
  // advanced below.
  const int level =
      levels ? levels->Level()
             : engine::Prefs::GetInt(StoredKeys::kVirtualLevel.name, StoredKeys::kVirtualLevel.defaultValue);
  // The test uses the number before the win is counted.
  const LevelEnvironment* environment = LevelEnvironment::instance.get();
  if (!environment)
    engine::Log::Warning("UIManager: no LevelEnvironment in the scene; the next level is not a boss fight");
  const bool nextIsBoss = environment && LevelEnvironment::instance->NextLevelIsBossFight(level);
  {
    // One commit: a kill between the two would skip (or repeat) a boss fight.
    engine::Prefs::Batch step;
    // A boss level does not take a number of its own: winning level 4 stores 5, while a win with
    // levelIsBossFight set leaves the number as it is.
    if (levels && !levels->levelIsBossFight) levels->SetLevel(SaturatingAdd(level, 1));
    engine::Prefs::SetInt(StoredKeys::kBossFight.name, nextIsBoss ? 1 : 0);
  }
  if (GManager* gm = GameManager()) gm->isAbleToPlay = false;
  if (GlobalVariables* g = GlobalVariables::instance.get())
    if (PlayerController* player = g->playerController.get(); player && player->reachedSecondGameplay)
      player->StopSecondGameplaySpin();
  DisableFinishButton();
  const Norvel::GameData* data = GameData();
  engine::Log::Info(kArcadeCoinsLog + std::to_string(data ? data->arcadeCoins : 0));
  // The level and boss flag are already stored at this point, so closing the game during the wait
  // does not lose the win.
  Tweens::DelayedCall(
      instant ? 0.0f : kWinPanelWait, [this] { ShowFinalPanel(); }, /*unscaled=*/true)
      .SetTarget(this);
}

void UIManager::ShowFinalPanel() {
  ShowPanelBackground(finalPanel.get(), youWin.get());
  const Norvel::GameData* data = GameData();
  // Taken once here; the bonus and total steps use this copy, so the three labels agree even if
  // levelCoins changes while they count.
  finalCoins_ = data ? data->levelCoins : 0;
  CountUp(finalPanelCoinText.get(), &UIManager::CashLabel, finalCoins_, &UIManager::FinalPanelBonus);
}

void UIManager::FinalPanelBonus() {
  const GlobalVariables* globals = GlobalVariables::instance.get();
  // Without GlobalVariables the multiplier counts as 1, which makes the bonus 0.
  finalBonus_ = Bonus(globals ? globals->scoreMultiplier : 1.0f, finalCoins_);
  CountUp(finalPanelBonusText.get(), &UIManager::BonusLabel, finalBonus_, &UIManager::FinalPanelTotal);
}

void UIManager::FinalPanelTotal() {
  // The bonus is banked as its coins set off, so a game closed during the flight keeps it;
  // a multiplier below 1 shows a bonus of 0 or less and takes nothing away.
  if (Norvel::GameData* data = GameData(); data && finalBonus_ > 0)
    data->SetCoins(BalanceAfter(data->Coins(), finalBonus_));
  CoinsManager* coins = CoinsManager::instance.get();
  // The coins fly from the bonus label to the counter's frame, so both ends must exist; the
  // balance was credited above and does not depend on the flight.
  if (coins && finalPanelBonusText && coinContainer)
    coins->AddCoins(finalPanelBonusText->transform()->position(), finalBonus_, 1,
                    coinContainer->transform()->position());
  // The total is for display: 25 coins and a bonus of 13 show 38, but only the 13 is added to the
  // balance in this chain.
  finalTotal_ = SaturatingAdd(finalCoins_, finalBonus_);
  CountUp(finalPanelTotalText.get(), &UIManager::TotalLabel, finalTotal_, &UIManager::FinalPanelDone);
}

// Raises onGameCompleted last, so the next button pops in after the interstitial has been
// requested and the progress display told of the win.
void UIManager::FinalPanelDone() {
  ApplyInterstitialCadence();
  if (ProgressManager* progress = ProgressManager::instance.get()) progress->SuccessProgress();
  if (GManager* gm = GameManager()) gm->onGameCompleted.Invoke();
}

// Follows the win panel's pattern with a 1 s wait and a single count. Nothing is stored for the
// level, so the same one is played again.
void UIManager::EnableLosePanel(bool instant) {
  if (enabledLosePanel) return;
  enabledLosePanel = true;
  if (GManager* gm = GameManager()) gm->isAbleToPlay = false;
  Tweens::DelayedCall(
      instant ? 0.0f : kLosePanelWait, [this] { ShowLosePanel(); }, /*unscaled=*/true)
      .SetTarget(this);
}

void UIManager::ShowLosePanel() {
  ShowPanelBackground(losePanel.get(), youLose.get());
  const Norvel::GameData* data = GameData();
  loseCoins_ = data ? data->levelCoins : 0;
  CountUp(losePanelCoinText.get(), &UIManager::CashLabel, loseCoins_, &UIManager::LosePanelDone);
}

// Mirrors FinalPanelDone for a loss; onGameOver at the end is what brings in the restart button.
void UIManager::LosePanelDone() {
  ApplyInterstitialCadence();
  if (ProgressManager* progress = ProgressManager::instance.get()) progress->FailProgress();
  if (GManager* gm = GameManager()) gm->onGameOver.Invoke();
}

void UIManager::ApplyInterstitialCadence() {
  const int n = engine::Prefs::GetInt(StoredKeys::kLevelCount.name, StoredKeys::kLevelCount.defaultValue);
  // From a stored 0, one level end raises the count to 1 and shows nothing; the next finds 1,
  // resets it to 0 and offers the interstitial.
  if (n < 1) {
    engine::Prefs::SetInt(StoredKeys::kLevelCount.name, n + 1);
    return;
  }
  // Reset before asking whether an ad is ready, so a turn without one is used up rather than
  // carried over to the next level end.
  engine::Prefs::SetInt(StoredKeys::kLevelCount.name, 0);
  engine::Advertising& ads = engine::Services::Get().advertising();
  if (ads.IsInterstitialReady()) {
    engine::Log::Info(kInterstitialLog);
    ads.ShowInterstitial();
  }
}

// ------------------------------------------------------------ fields

void UIManager::Fields(engine::FieldVisitor& v) {
  // Lists the members open to a field visitor by name. The label pools, their indices and the
  // once-only guards are left out, since they are run-time state: Awake fills the pools from the
  // two parents visited below.
  v("UISpeed", UISpeed);
  // Coin UI
  v("coinContainer", coinContainer);
  v("coinText", coinText);
  v("startValue", startValue);
  v("endValue", endValue);
  // Buttons
  v("startButton", startButton);
  v("restartButton", restartButton);
  v("nextButton", nextButton);
  v("finishButton", finishButton);
  // Load Scene
  v("sceneLoadTransition", sceneLoadTransition);
  v("rabbitTransition", rabbitTransition);
  v("loadingText", loadingText);
  // Joystick
  v("dynamicJoystick", dynamicJoystick);
  v("joystickBackground", joystickBackground);
  v("joystickHandle", joystickHandle);
  // Upgrade UI
  v("upgradeCanvas", upgradeCanvas);
  v("upgradeStartLevelButton", upgradeStartLevelButton);
  v("upgradeStartLevelLevel", upgradeStartLevelLevel);
  v("upgradeStartLevelPrice", upgradeStartLevelPrice);
  v("upgradeStartLevelAdButton", upgradeStartLevelAdButton);
  v("upgradeOfflineIncomeButton", upgradeOfflineIncomeButton);
  v("upgradeOfflineIncomeLevel", upgradeOfflineIncomeLevel);
  v("upgradeOfflineIncomePrice", upgradeOfflineIncomePrice);
  v("upgradeOfflineIncomeAdButton", upgradeOfflineIncomeAdButton);
  v("offlineIncomeCanvas", offlineIncomeCanvas);
  v("offlineIncomeAmountText", offlineIncomeAmountText);
  v("claimOfflineIncomeButton", claimOfflineIncomeButton);
  // Win Final Panel
  v("finalPanel", finalPanel);
  v("youWin", youWin);
  v("finalPanelCoinText", finalPanelCoinText);
  v("finalPanelBonusText", finalPanelBonusText);
  v("finalPanelTotalText", finalPanelTotalText);
  // Lose Final Panel
  v("losePanel", losePanel);
  v("youLose", youLose);
  v("losePanelCoinText", losePanelCoinText);
  // Progress Panel
  v("progressCanvas", progressCanvas);
  v("levelText", levelText);
  v("currentEnvironment", currentEnvironment);
  v("nextEnvironment", nextEnvironment);
  v("levelIndicators", levelIndicators);
  // Boss Fight UI
  v("bossFightCanvas", bossFightCanvas);
  v("bossHealth", bossHealth);
  v("bossHealthText", bossHealthText);
  v("bossHealthShadow", bossHealthShadow);
  v("bossFightTimer", bossFightTimer);
  v("damageIndicatorsParent", damageIndicatorsParent);
  v("cashIndicatorsParent", cashIndicatorsParent);
  // Boss Final Panel
  v("bossFinalPanel", bossFinalPanel);
  v("finalBossHealth", finalBossHealth);
  v("finalBossHealthText", finalBossHealthText);
  v("bossImage", bossImage);
  v("bossDefeated", bossDefeated);
  v("almostThere", almostThere);
  v("tapFast", tapFast);
  v("tapFastText", tapFastText);
  // Arcade Upgrades
  v("arcadeUpgrades", arcadeUpgrades);
  v("powerUpgradeLevelSlider", powerUpgradeLevelSlider);
  v("powerUpgradeLevel", powerUpgradeLevel);
  v("powerUpgradeButton", powerUpgradeButton);
  v("powerUpgradePrice", powerUpgradePrice);
  v("powerUpgradeAdButton", powerUpgradeAdButton);
  v("energyUpgradeLevelSlider", energyUpgradeLevelSlider);
  v("energyUpgradeLevel", energyUpgradeLevel);
  v("energyUpgradeButton", energyUpgradeButton);
  v("energyUpgradePrice", energyUpgradePrice);
  v("energyUpgradeAdButton", energyUpgradeAdButton);
  v("energyCapacityUpgradeLevelSlider", energyCapacityUpgradeLevelSlider);
  v("energyCapacityUpgradeLevel", energyCapacityUpgradeLevel);
  v("energyCapacityUpgradeButton", energyCapacityUpgradeButton);
  v("energyCapacityUpgradePrice", energyCapacityUpgradePrice);
  v("energyCapacityUpgradeAdButton", energyCapacityUpgradeAdButton);
  // Reward Station
  v("rewardStation", rewardStation);
  v("rewardStationAmountText", rewardStationAmountText);
  v("rewardStationButton", rewardStationButton);
}

// Runs an operation by its name and reports whether the name was known. The table holds the
// operations without parameters, which share one member pointer type.
bool UIManager::Call(std::string_view operation) {
  struct Op {
    const char* name;
    void (UIManager::*fn)();
  };
  static constexpr Op ops[] = {
      {"SetupUI", &UIManager::SetupUI},
      {"StartUI", &UIManager::StartUI},
      {"GameStartedUI", &UIManager::GameStartedUI},
      {"GameOverUI", &UIManager::GameOverUI},
      {"GameCompletedUI", &UIManager::GameCompletedUI},
      {"EnableFinishButton", &UIManager::EnableFinishButton},
      {"DisableFinishButton", &UIManager::DisableFinishButton},
      {"EndLoadingScene", &UIManager::EndLoadingScene},
      {"CoinsUI", &UIManager::CoinsUI},
  };
  for (const Op& op : ops)
    if (operation == op.name) {
      (this->*op.fn)();
      return true;
    }
  // These two take a bool and so cannot sit in the table; called by name, they use the normal wait
  // before the panel opens.
  if (operation == "EnableFinalPanel")
    EnableFinalPanel(false);
  else if (operation == "EnableLosePanel")
    EnableLosePanel(false);
  else
    return false;
  return true;
}

}  // namespace Norvel
