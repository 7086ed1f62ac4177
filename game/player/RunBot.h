#pragma once
// RunBot: plays the runner by itself for headless runs (sawdash --headless
// --autoplay). It sits on the runner's root and does nothing unless the game
// was started with --autoplay.
//
// It presses on the play field to start, then keeps one finger down and
// steers by moving it, through the same finger input as a player: toward
// chainsaw pickups, coins, jump pads and zombies it can cut, away from
// stronger zombies and damage zones, and through the better gate of a pair.
// At the finish line it lets go (the finish run plays by itself); in the arena
// it drives the on-screen joystick toward the nearest standing zombie, walks
// onto the upgrade pad to buy energy when the battery is empty and it can
// pay, and otherwise onto the finish pad to press the finish button
// (RunBotArena.cpp). Buttons are pressed with a finger over them, so the
// interface's event system clicks them. When the result panel has counted it
// prints one line:
//   level=<stored level> kind=run result=<win|lose> chainsaws=<n> coins=<balance>
//       multiplier=<finish multiplier> arena=<cut>/<standing at arena start> seconds=<simulated>
// and after --levels N such lines asks the game to quit. With more levels to
// play it presses the panel's next or restart button.
//
// Tools choose how it plays through RunBotSettings: never steering, and
// buying the start-level upgrade on the start screen (RunBotShop.cpp).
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

 private:
  void Press();
  void Steer(float side);
  void Finish(const char* result);
  /// On the start screen: one frame of buying start levels with the upgrade
  /// button (RunBotShop.cpp); true once the bot is done shopping for this run.
  bool ShopStartLevel(float dt);

  // ---- the arena and the result panels (RunBotArena.cpp)
  /// One frame in the arena: the zombies, the upgrade pad or the finish pad.
  void PlayArena(float dt);
  /// Holds the joystick toward a point on the arena floor.
  void DriveToward(const engine::Vec3& goal);
  void ReleaseStick();
  /// Presses a finger over the button's centre and lifts it the next frame;
  /// true in the frame it is lifted (whether the interface took the click is its own affair).
  bool ClickButton(engine::ui::Button* button);
  /// Whether a button is shown, interactable and fully popped in.
  static bool Pressable(const engine::ui::Button* button);
  /// The win or lose panel's next or restart button, pressed until the scene goes.
  void PressResultButton(float dt);
  /// The arena part of the result line: "<cut>/<standing at arena start>".
  std::string ArenaResult() const;

  engine::Ref<PlayerController> player_;
  bool active_ = false;
  bool steer_ = true;
  bool buyStartLevel_ = false;
  float shopWait_ = 0.0f;
  float shopFor_ = 0.0f;
  bool fingerDown_ = false;
  engine::Vec2 finger_{0.0f};
  float pressWait_ = 0.0f;
  bool reported_ = false;
  float lostAt_ = -1.0f;
  double startTime_ = 0.0;
  int startLevel_ = 0;
  float continueWait_ = -1.0f;
  // Arena and panel state (RunBotArena.cpp).
  bool stickDown_ = false;
  engine::Vec2 stickCentre_{0.0f};
  engine::Ref<engine::ui::Button> clicking_;
  engine::Vec2 clickAt_{0.0f};
  float clickWait_ = 0.0f;
  int arenaStanding_ = -1;
  int arenaCut_ = 0;
  engine::Vec3 lastArenaPosition_{0.0f};
  float stuckFor_ = 0.0f;
  float detourFor_ = 0.0f;
  float circleAngle_ = 0.0f;
};
