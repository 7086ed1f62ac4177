/*
 * Pays arena coins for a watched video through one panel shared by the stations. ShowUI claims the
 * static owner_ and pops the panel up, LateUpdate keeps it over the station, and HideUI shrinks it
 * and gives the claim up when the tween ends. A click on the shared button reaches GetReward,
 * whose video callback ends in the payout. Start records the bag's resting scale, so it has to run
 * before the first ShowUI.
 */
#include "game/arcade/RewardStation.h"

#include <fmt/format.h>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/ParticleSystem.h"
#include "engine/services/Advertising.h"
#include "engine/services/Services.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/framework/GameData.h"
#include "game/ui/UIManager.h"

SAWDASH_REGISTER_COMPONENT(RewardStation);

engine::Ref<RewardStation> RewardStation::owner_;

using engine::Vec3;
using engine::tween::Ease;
using engine::tween::Tweens;

namespace {

Norvel::UIManager* UI() { return Norvel::UIManager::instance.get(); }

engine::GameObject* Panel() {
  Norvel::UIManager* ui = UI();
  return ui ? ui->rewardStation.get() : nullptr;
}

engine::ui::Button* Button() {
  Norvel::UIManager* ui = UI();
  return ui ? ui->rewardStationButton.get() : nullptr;
}

bool VideoReady() { return engine::Services::Get().advertising().IsRewardedVideoReady(); }

}  // namespace

RewardStation* RewardStation::Owner() { return owner_.get(); }

void RewardStation::Start() {
  if (engine::ui::Button* button = Button())
    button->onClick.Add(this, &RewardStation::GetReward);
  else
    engine::Log::Warning("RewardStation: UIManager.rewardStationButton is not set; the station cannot pay");
  if (bag) startScale = bag->localScale();
}

void RewardStation::OnDestroy() {
  if (engine::ui::Button* button = Button()) button->onClick.Remove(this, &RewardStation::GetReward);
  // Another station may have claimed the panel since, so a station clears only its own claim.
  if (owner_.get() == this) owner_ = nullptr;
}

void RewardStation::ShowUI() {
  // A station that was still shrinking the panel away gives it up.
  if (RewardStation* previous = owner_.get(); previous && previous != this) previous->UIVisible = false;
  owner_ = this;
  UIVisible = true;

  Norvel::UIManager* ui = UI();
  if (ui && ui->rewardStationAmountText)
    ui->rewardStationAmountText->SetText(fmt::format("{}{}", rewardAmount, kAmountSuffix));

  engine::GameObject* panel = Panel();
  if (panel) panel->SetActive(true);
  if (bag) {
    Tweens::Kill(bag.get());
    // The pop starts from the recorded scale, not the current one, so re-entering in mid-bounce
    // cannot leave the bag smaller: a startScale of 2 gives 1, then grows back to 2.
    bag->SetLocalScale(0.5f * startScale);
    Tweens::Scale(bag.get(), startScale, kBagPopSeconds).SetEase(Ease::OutBounce);
  }
  if (panel) {
    engine::Transform* t = panel->transform();
    // A shrink left running from HideUI would pull against this pop and switch the panel off when
    // it finished.
    Tweens::Kill(t);
    t->SetLocalScale(Vec3(0.0f));
    Tweens::Scale(t, 1.0f, kPanelPopSeconds);
    PlacePanel();
  }
  // Readiness is sampled once here, so GetReward asks again at the click.
  if (engine::ui::Button* button = Button()) button->SetInteractable(VideoReady());
}

void RewardStation::HideUI() {
  // Leaving one station must not take the panel from the station that shows it.
  if (owner_.get() != this) return;
  engine::GameObject* panel = Panel();
  // With no panel there is no tween to end the claim, so it ends at once.
  if (!panel) {
    UIVisible = false;
    owner_ = nullptr;
    return;
  }
  engine::Transform* t = panel->transform();
  Tweens::Kill(t);
  // Station or panel may be destroyed during the 0.3 s shrink, so the callback holds Refs and
  // tests both. UIVisible stays true until then, which lets the panel follow the station while it
  // shrinks.
  engine::Ref<RewardStation> self(this);
  engine::Ref<engine::GameObject> panelRef(panel);
  Tweens::Scale(t, 0.0f, kPanelPopSeconds).OnComplete([self, panelRef] {
    if (self) {
      self->UIVisible = false;
      if (owner_.get() == self.get()) owner_ = nullptr;
    }
    if (panelRef) panelRef->SetActive(false);
  });
}

void RewardStation::GetReward() {
  // Every station listens to the shared button; only the one showing the panel answers.
  if (owner_.get() != this) return;
  if (!VideoReady()) {
    engine::Log::Info(kNotReadyLog);
    return;
  }
  engine::Log::Info(kVideoLog);
  engine::Services::Get().advertising().ShowRewardedVideo(
      [self = engine::Ref<RewardStation>(this)](bool earned) {
        if (self) self->RewardStationRewardedCompelte(earned);
      });
}

void RewardStation::RewardStationRewardedCompelte(bool reward) {
  if (!reward) return;
  // HideUI returns at once if another station took the panel during the video, yet this station's
  // coins are still paid.
  HideUI();
  if (Norvel::GameData* data = GameData()) data->AddArcadeCoins(rewardAmount);
  if (cashBlast) cashBlast->Play();
  if (engine::ui::Button* button = Button()) button->SetInteractable(VideoReady());
}

void RewardStation::LateUpdate() {
  if (UIVisible) PlacePanel();
}

void RewardStation::PlacePanel() {
  engine::GameObject* panel = Panel();
  Norvel::UIManager* ui = UI();
  if (!panel || !ui) return;
  panel->transform()->SetPosition(
      ui->ScreenPointOf(transform()->position() + Vec3(0.0f, kPanelHeight, 0.0f)));
}

void RewardStation::Fields(engine::FieldVisitor& v) {
  v("rewardAmount", rewardAmount);
  v("UIVisible", UIVisible);
  v("bag", bag);
  v("cashBlast", cashBlast);
  v("startScale", startScale);
}
