/*
 * Connects the start screen's gear button and its toggle panel to the stored game settings. Start
 * wires the buttons and listens to the game manager, whose events show the gear when the entry
 * transition ends and remove it when the run starts. A toggle press inverts the stored value
 * through GameSettings, then Refresh redraws the toggles from what is stored, so the widgets hold
 * no state of their own.
 */
#include "game/ui/SettingsPanel.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/framework/GManager.h"
#include "game/presentation/AudioManager.h"
#include "game/presentation/GameSettings.h"
#include "game/ui/UIManager.h"

using engine::tween::Ease;
using engine::tween::Tweens;

SAWDASH_REGISTER_COMPONENT(SettingsPanel);

namespace {
constexpr float kOpenSeconds = 0.2f;
constexpr const char* kToggleSound = "Pickup";
}  // namespace

void SettingsPanel::Start() {
  if (settingsButton) settingsButton->onClick.Add(this, &SettingsPanel::Open);
  if (closeButton) closeButton->onClick.Add(this, &SettingsPanel::Close);
  if (musicToggle) musicToggle->onClick.Add(this, &SettingsPanel::ToggleMusic);
  if (soundsToggle) soundsToggle->onClick.Add(this, &SettingsPanel::ToggleSounds);
  if (hapticsToggle) hapticsToggle->onClick.Add(this, &SettingsPanel::ToggleHaptics);
  if (panel) panel->SetActive(false);
  ShowButton(false);
  if (Norvel::GManager* gm = GameManager()) {
    gm->onTransitionEnded.Add(this, &SettingsPanel::StartScreenUp);
    gm->onGameStarted.Add(this, &SettingsPanel::GameStarted);
    // Remembered so that OnDestroy removes the handlers only if they were added.
    subscribed_ = true;
  }
  // The start screen may already be up (a scene without the entry transition).
  if (Norvel::UIManager* ui = Norvel::UIManager::instance.get(); ui && ui->IsStartScreenUp()) StartScreenUp();
  // Puts the stored switches into effect on scene entry, before the panel has ever been opened.
  GameSettings::Apply();
  Refresh();
}

void SettingsPanel::OnDestroy() {
  if (!subscribed_) return;
  if (Norvel::GManager* gm = GameManager()) {
    gm->onTransitionEnded.Remove(this, &SettingsPanel::StartScreenUp);
    gm->onGameStarted.Remove(this, &SettingsPanel::GameStarted);
  }
}

// A run can begin while the cover is still leaving, so the end of the transition does not by
// itself mean the gear may appear.
void SettingsPanel::StartScreenUp() { ShowButton(!IsGameStarted()); }

void SettingsPanel::GameStarted() {
  Close();
  ShowButton(false);
}

void SettingsPanel::ShowButton(bool shown) {
  if (settingsButton) settingsButton->gameObject()->SetActive(shown);
}

bool SettingsPanel::IsOpen() const { return panel && panel->activeSelf(); }

void SettingsPanel::Open() {
  // The run check also covers a press that arrives after play has begun.
  if (!panel || IsGameStarted()) return;
  Refresh();
  engine::Transform* t = panel->transform();
  // Stops an opening animation still running from an earlier press, which would otherwise fight
  // over the scale set below.
  Tweens::Kill(t);
  panel->SetActive(true);
  t->SetLocalScale(engine::Vec3(0.8f));
  // OutBack carries the scale slightly past 1 before it settles; unscaled time keeps the pop at
  // 0.2 s during slow motion.
  Tweens::Scale(t, 1.0f, kOpenSeconds).SetEase(Ease::OutBack).SetUnscaled();
}

void SettingsPanel::Close() {
  if (!panel) return;
  Tweens::Kill(panel->transform());
  panel->SetActive(false);
}

void SettingsPanel::ToggleMusic() {
  GameSettings::SetMusic(!GameSettings::MusicOn());
  Refresh();
}

void SettingsPanel::ToggleSounds() {
  GameSettings::SetSounds(!GameSettings::SoundsOn());
  // A sound switched on says so.
  if (GameSettings::SoundsOn() && AudioManager::instance) AudioManager::instance->Play(kToggleSound);
  Refresh();
}

void SettingsPanel::ToggleHaptics() {
  GameSettings::SetHaptics(!GameSettings::HapticsOn());
  Refresh();
}

void SettingsPanel::Refresh() {
  ShowToggle(musicToggle.get(), GameSettings::MusicOn());
  ShowToggle(soundsToggle.get(), GameSettings::SoundsOn());
  ShowToggle(hapticsToggle.get(), GameSettings::HapticsOn());
}

// Redraws one toggle; a missing button, track image, knob or label is skipped on its own. With a
// travel of 46, "on" puts the knob at x = 46 and the label at -27.6; "off" mirrors both.
void SettingsPanel::ShowToggle(engine::ui::Button* toggle, bool on) {
  if (!toggle) return;
  if (auto* track = toggle->GetComponent<engine::ui::Image>()) track->color = on ? onColor : offColor;
  engine::Transform* t = toggle->transform();
  if (engine::Transform* knob = t->Find("Knob"))
    knob->SetLocalPosition(engine::Vec3(on ? kKnobTravel : -kKnobTravel, 0, 0));
  if (engine::Transform* state = t->Find("State")) {
    if (auto* label = state->GetComponent<engine::ui::Text>()) label->SetText(on ? kOnText : kOffText);
    // The label sits on the side the knob has left.
    state->SetLocalPosition(engine::Vec3(on ? -kKnobTravel * 0.6f : kKnobTravel * 0.6f, 0, 0));
  }
}

void SettingsPanel::Fields(engine::FieldVisitor& v) {
  v("settingsButton", settingsButton);
  v("panel", panel);
  v("musicToggle", musicToggle);
  v("soundsToggle", soundsToggle);
  v("hapticsToggle", hapticsToggle);
  v("closeButton", closeButton);
  v("onColor", onColor);
  v("offColor", offColor);
}
