// RunBot and the panels that come between it and play, each answered as a
// player answers it, by a press on its button:
// - a full-screen ad: an interstitial is closed as soon as its close button
//   shows; a rewarded video is closed at once, which turns its reward down
//   (the bot buys only with coins, never with a video);
// - the offline-income panel: the income is claimed once the count-up has
//   shown the claim button, and the bot waits for the panel to go.
// Presses meant for the play field or the joystick go down where no
// interface element is, so they never click a panel's button by accident.
#include <algorithm>
#include <array>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/input/InputSystem.h"
#include "engine/services/Advertising.h"
#include "engine/services/Services.h"
#include "engine/ui/AdOverlayView.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "game/player/RunBot.h"
#include "game/ui/UIManager.h"

namespace {

/// Seconds between two presses of a panel's button (a press that did not take).
constexpr float kPanelRetrySeconds = 0.5f;
constexpr const char* kClosedInterstitialLog = "RunBot: closed an interstitial";
constexpr const char* kDeclinedVideoLog = "RunBot: declined a rewarded video";
constexpr const char* kClaimedIncomeLog = "RunBot: claimed the offline income";

}  // namespace

bool RunBot::HandlePanels(float dt) {
  // The ad first: it covers everything, an offline-income panel included.
  if (HandleAd(dt)) return true;
  return HandleOfflineIncome(dt);
}

bool RunBot::LiftFingers() {
  const bool lifted = stickDown_ || fingerDown_;
  ReleaseStick();
  if (fingerDown_) engine::InputSystem::Current().InjectFingerUp(kBotFinger, finger_);
  fingerDown_ = false;
  return lifted;
}

bool RunBot::HandleAd(float dt) {
  if (!engine::Services::Get().advertising().IsShowingAd()) return false;
  // A finger that comes up goes down again only in the next frame.
  if (LiftFingers()) return true;
  if (!adView_ || !adView_->showing())
    for (engine::ui::AdOverlayView* v : engine::FindObjectsOfType<engine::ui::AdOverlayView>(true))
      if (v->showing()) adView_ = v;
  engine::ui::AdOverlayView* view = adView_.get();
  // An ad with no face on this screen closes by itself or not at all: wait.
  if (!view || !view->showing() || !view->closeButtonShown()) return true;
  panelWait_ -= dt;
  if (panelWait_ > 0.0f) return true;
  const bool rewarded = view->format() == engine::AdFormat::RewardedVideo;
  if (ClickButton(view->closeButton())) {
    panelWait_ = kPanelRetrySeconds;
    engine::Log::Info(rewarded ? kDeclinedVideoLog : kClosedInterstitialLog);
  }
  return true;
}

bool RunBot::HandleOfflineIncome(float dt) {
  Norvel::UIManager* ui = Norvel::UIManager::instance.get();
  engine::GameObject* panel = ui ? ui->offlineIncomeCanvas.get() : nullptr;
  if (!panel || !panel->activeInHierarchy()) return false;
  if (LiftFingers()) return true;
  panelWait_ -= dt;
  // Until the count-up shows the button, and after the claim until the panel goes, there is nothing to press.
  engine::ui::Button* claim = ui->claimOfflineIncomeButton.get();
  if (panelWait_ > 0.0f || !Pressable(claim)) return true;
  if (ClickButton(claim)) {
    panelWait_ = kPanelRetrySeconds;
    engine::Log::Info(kClaimedIncomeLog);
  }
  return true;
}

engine::Vec2 RunBot::ClearPoint(engine::Vec2 share) {
  const engine::Vec2 screen(static_cast<float>(engine::Screen::width()),
                            static_cast<float>(engine::Screen::height()));
  // Nearest first: the wanted spot, then a step to either side, then a step up or down.
  static constexpr std::array<float, 5> kSteps{0.0f, -0.12f, 0.12f, -0.24f, 0.24f};
  auto& events = engine::ui::EventSystem::Current();
  for (float dy : kSteps)
    for (float dx : kSteps) {
      const engine::Vec2 at(std::clamp(share.x + dx, 0.05f, 0.95f), std::clamp(share.y + dy, 0.05f, 0.95f));
      const engine::Vec2 point = at * screen;
      if (!events.IsPointerOverUi(point)) return point;
    }
  return share * screen;
}
