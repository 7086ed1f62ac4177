#pragma once
// PauseOverlay: the game stops while the player is away. When the window
// loses focus or the app goes to the background (a phone's background
// events), the game's clock stops (time scale 0), the sounds pause, a
// "PAUSED – tap to continue" screen covers the game and the offline income's
// quit time is stored — a phone may kill a backgrounded app without a quit.
// A tap on that screen brings back the time scale that was in force (slow
// motion stays slow motion), the sounds, and the stored quit time as it was
// before the pause (a pause the player returns from is no time away). Something that sets the clock
// while paused (an interface delay on real time) only changes what the tap
// restores.
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "game/framework/ExtendedBehaviour.h"

class PauseOverlay : public Norvel::ExtendedBehaviour {
  SAWDASH_COMPONENT(PauseOverlay)
 public:
  static constexpr const char* kPausedText = "PAUSED \u2013 tap to continue";
  static constexpr const char* kPausedLog = "Game paused";
  static constexpr const char* kResumedLog = "Game resumed";

  /// The full-screen cover; pressing it resumes.
  engine::Ref<engine::ui::Button> screen;

  /// Stops the game (nothing when already paused).
  void Pause();
  /// Back to the game as it was (nothing when not paused).
  void Resume();
  bool Paused() const { return paused_; }
  /// The time scale a resume brings back.
  float SavedTimeScale() const { return savedScale_; }

  void Start() override;
  void Update() override;
  void OnApplicationFocus(bool focused) override;
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;
  void Fields(engine::FieldVisitor& v) override;

 private:
  bool paused_ = false;
  float savedScale_ = 1.0f;
  bool hadQuitTime_ = false;
  std::string previousQuitTime_;
};
