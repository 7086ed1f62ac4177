#pragma once
// SettingsPanel: the start screen's settings. A gear button, shown with the
// start screen (once the entry transition has ended, until the run starts),
// opens a small panel with three toggles — music, sounds, haptics — and a
// close button. A toggle press stores the new value and applies it at once
// (GameSettings); the panel covers the screen, so a press on it never starts
// the run. The run's start closes the panel and takes the button away.
//
// Each toggle is a button with two children: "Knob" (an image that slides to
// the right when on) and "State" (a label reading "ON" or "OFF"); its own
// image is the track, coloured `onColor` or `offColor`.
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "game/framework/ExtendedBehaviour.h"

class SettingsPanel : public Norvel::ExtendedBehaviour {
  SAWDASH_COMPONENT(SettingsPanel)
 public:
  static constexpr const char* kOnText = "ON";
  static constexpr const char* kOffText = "OFF";
  /// How far the knob sits from the track's middle, canvas units.
  static constexpr float kKnobTravel = 46.0f;

  engine::Ref<engine::ui::Button> settingsButton;
  engine::Ref<engine::GameObject> panel;
  engine::Ref<engine::ui::Button> musicToggle;
  engine::Ref<engine::ui::Button> soundsToggle;
  engine::Ref<engine::ui::Button> hapticsToggle;
  engine::Ref<engine::ui::Button> closeButton;
  engine::Color onColor{0.19f, 0.75f, 0.29f, 1.0f};
  engine::Color offColor{0.42f, 0.47f, 0.53f, 1.0f};

  void Open();
  void Close();
  bool IsOpen() const;
  /// Shows the stored switches on the toggles.
  void Refresh();

  void Start() override;
  void OnDestroy() override;
  void Fields(engine::FieldVisitor& v) override;

 private:
  void ToggleMusic();
  void ToggleSounds();
  void ToggleHaptics();
  void StartScreenUp();
  void GameStarted();
  void ShowButton(bool shown);
  void ShowToggle(engine::ui::Button* toggle, bool on);
  bool subscribed_ = false;
};
