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
// play it restarts a lost level, or finishes a level and goes on to the next.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

class PlayerController;
class LevelBuilder;

class RunBot : public engine::Behaviour {
  SAWDASH_COMPONENT(RunBot)
 public:
  /// World units ahead that the bot looks at.
  float lookAhead = 24.0f;
  /// Seconds after a loss before the bot gives up waiting for the lose panel's count.
  float resultTimeout = 6.0f;

  /// The result line for the current state of the run.
  std::string ResultLine(const char* result) const;
  /// The side offset (body local x) the bot steers toward now.
  float ChooseSide();
  /// Whether the bot drives this run.
  bool Active() const { return active_; }
  /// Forces the bot on or off (tests).
  void SetActive(bool active) { active_ = active; }

  void Start() override;
  void LateUpdate() override;
  void OnTriggerEnter(engine::Collider* other) override;

 private:
  void Press();
  void Steer(float side);
  void Finish(const char* result);
  void Continue(bool won);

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
};
