#pragma once
// RunBot: plays the runner by itself for headless runs (sawdash --headless
// --autoplay). It sits on the runner's root and does nothing unless the game
// was started with --autoplay.
//
// It presses on the play field to start, then keeps one finger down and
// steers by moving it, through the same finger input as a player: toward
// chainsaw pickups, coins, jump pads and zombies it can cut, away from
// stronger zombies and damage zones, and through the better gate of a pair.
// When the run ends (a loss, or the runner reaches the finish line) it
// prints one line:
//   level=<stored level> kind=run result=<lose|finish> chainsaws=<n> coins=<balance> seconds=<simulated>
// and after --levels N such lines asks the game to quit. With more levels to
// play it restarts a lost level, or finishes a level and goes on to the next,
// pressing the restart or next button as a player does (ClickButton).
//
// In a boss fight (RunBotBoss.cpp) it taps on the play field at --tap-rate
// taps per second while the fight lasts and, once the boss panel is done,
// prints
//   level=<stored level> kind=boss result=<win|lose> boss=<index> health=<left>/<start> coins=<balance>
//   seconds=<simulated>
// A level that does not end within `levelTimeout` seconds stops the run with
// a failing exit status.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

class PlayerController;
class LevelBuilder;

namespace engine::ui {
class Button;
}

class RunBot : public engine::Behaviour {
  SAWDASH_COMPONENT(RunBot)
 public:
  /// World units ahead that the bot looks at.
  float lookAhead = 24.0f;
  /// Seconds after a loss before the bot gives up waiting for the lose panel's count.
  float resultTimeout = 6.0f;
  /// Game seconds a level may last before the bot calls the run stalled.
  float levelTimeout = 300.0f;
  /// Taps per second in a boss fight (--tap-rate).
  float tapRate = 8.0f;
  /// The injected finger the bot plays with.
  static constexpr int kBotFinger = 0;

  /// The result line for the current state of the run.
  std::string ResultLine(const char* result) const;
  /// The side offset (body local x) the bot steers toward now.
  float ChooseSide();
  /// Whether the bot drives this run.
  bool Active() const { return active_; }
  /// Forces the bot on or off (tests).
  void SetActive(bool active) { active_ = active; }
  /// A player's click on `button`: a finger pressed over its screen position
  /// now and lifted in the next frame, through the event system. False (and
  /// nothing pressed) when the button is hidden, not interactable, covered by
  /// another element, or a click is still in progress.
  bool ClickButton(engine::ui::Button* button);
  /// The boss fight's result line (RunBotBoss.cpp).
  std::string BossResultLine() const;

  void Start() override;
  void LateUpdate() override;
  void OnTriggerEnter(engine::Collider* other) override;

 private:
  void Press();
  void Steer(float side);
  void Finish(const char* result);
  /// Prints a result line, counts the level, and quits or goes on.
  void Report(const std::string& line, bool won);
  void Continue(bool won);
  /// Presses `button`, or tries again shortly while it cannot be pressed.
  void Press(engine::ui::Button* button, bool won);
  // ---- boss fight (RunBotBoss.cpp)
  void BossLateUpdate();

  engine::Ref<PlayerController> player_;
  bool active_ = false;
  bool fingerDown_ = false;
  engine::Vec2 finger_{0.0f};
  float pressWait_ = 0.0f;
  bool reported_ = false;
  float lostAt_ = -1.0f;
  double startTime_ = 0.0;
  int startLevel_ = 0;
  float continueWait_ = -1.0f;
  bool continueWon_ = false;
  bool clicking_ = false;
  engine::Vec2 clickPoint_{0.0f};
  float tapWait_ = 0.0f;
  bool sawFight_ = false;
};
