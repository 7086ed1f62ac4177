#pragma once
// GManager: the game flow manager of the loaded scene. It owns the run's four
// flags and the game events, starts the run, records completion and failure
// (one analytics progression event at each of these three moments), wires the
// four main buttons and shows the bottom banner.
//
// The run's states (started, ableToPlay, completed, over):
//   Waiting         false, false, false, false   scene load
//   Playing         true,  true,  false, false   onGameStarted → GameStarted
//   Result pending  true,  false, false, false   a result panel opens
//   Completed       true,  false, true,  false   onGameCompleted → LvlCompleted
//   Over            true,  false, false, true    onGameOver → GameOver
// Every transition is once-only: a repeat returns before logging, touching
// flags, invoking hooks or sending analytics.
#include <string>
#include <string_view>

#include "engine/core/ActionList.h"
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/services/Analytics.h"

namespace Norvel {

class GManager : public engine::Behaviour {
  SAWDASH_COMPONENT(GManager)
 public:
  static constexpr const char* kGameStartedLog = "Game Started GManager";
  static constexpr const char* kLevelCompletedLog = "level completed GManager";
  static constexpr const char* kGameOverLog = "Game Over GManager";
  static constexpr const char* kLevelPrefix = "Level";
  static constexpr const char* kBossFightPrefix = "BOSS FIGHT";
  /// Tween pools are sized once, here: simultaneous tweens and sequences.
  static constexpr int kTweenCapacity = 500;
  static constexpr int kSequenceCapacity = 50;

  /// The manager of the loaded scene (absent once its scene is gone).
  static engine::Ref<GManager> instance;

  engine::Event<> onGameStarted;
  /// Raised when the lose panel has finished counting.
  engine::Event<> onGameOver;
  /// Raised when the win or boss panel has finished.
  engine::Event<> onGameCompleted;
  /// Raised by Restart just before the scene reloads.
  engine::Event<> onGameRestarted;
  /// Raised when the scene-entry transition has finished.
  engine::Event<> onTransitionEnded;

  // Status
  bool isGameStarted = false;
  bool isGameCompleted = false;
  bool isGameOver = false;
  /// True while the player may act.
  bool isAbleToPlay = false;

  // Events (designer hooks)
  engine::ActionList AwakeEvent;
  engine::ActionList GameStartEvent;
  engine::ActionList GameCompletedEvent;
  engine::ActionList GameOverEvent;

  /// Start button: raises onGameStarted unless the run has started.
  void GameStartBtn();
  /// Handler of onGameStarted: starts the run.
  void GameStarted();
  /// Handler of onGameCompleted: records completion.
  void LvlCompleted();
  /// Handler of onGameOver: records failure.
  void GameOver();
  /// Restart button: raises onGameRestarted, then reloads the level.
  void Restart();
  /// Next button: goes on to the next level.
  void Next();
  /// Finish button and the arena's last target: opens the win panel, once per scene.
  void Finish();
  /// The answer of the tracking-permission prompt (iOS): each of the four
  /// answers initialises the analytics SDK and does nothing else.
  static void OnTrackingAuthorization(engine::TrackingAuthorization outcome);

  /// The progression name for this load: "Level" or "BOSS FIGHT", directly
  /// followed by the stored level number (minus 1 for complete).
  std::string ProgressionName(engine::ProgressionStatus status) const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Fields(engine::FieldVisitor& v) override;
  bool Call(std::string_view operation) override;

 private:
  void SendProgression(engine::ProgressionStatus status);
  void WireButtons();
  static void StartAnalytics();

  bool finished = false;
};

}  // namespace Norvel
