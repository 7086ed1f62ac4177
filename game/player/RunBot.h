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
// (RunBotArena.cpp); after `arenaTimeout` seconds in the arena it goes for
// the finish whatever still stands. Buttons are pressed with a finger over them, so the
// interface's event system clicks them. When the result panel has counted it
// prints one line:
//   level=<stored level> kind=run result=<win|lose> chainsaws=<n> coins=<balance>
//       multiplier=<finish multiplier> arena=<cut>/<standing at arena start> seconds=<simulated>
//       hash=<state hash>
// and after --levels N such lines asks the game to quit. With more levels to
// play it presses the panel's next or restart button.
//
// In a boss fight (RunBotBoss.cpp) it taps on the play field at --tap-rate
// taps per second while the fight lasts and, once the boss panel is done,
// prints
//   level=<stored level> kind=boss result=<win|lose> boss=<index> health=<left>/<start> coins=<balance>
//   seconds=<simulated> hash=<state hash>
// then presses the next button.
//
// Panels that come between it and play are answered as a player answers
// them (RunBotPanels.cpp): the offline-income panel is claimed, a full-screen
// ad is closed with its close button once it shows, and a rewarded video is
// closed at once, declining its reward: the bot buys only with coins. Its
// presses on the play field and the joystick go down where no interface
// element is. Each level it ends counts in engine::BotProgress, which the
// headless loop watches for a stall.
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
class AdOverlayView;
class Button;
}  // namespace engine::ui

class RunBot : public engine::Behaviour {
  SAWDASH_COMPONENT(RunBot)
 public:
  /// World units ahead that the bot looks at.
  float lookAhead = 24.0f;
  /// Seconds after a loss before the bot gives up waiting for the lose panel's count.
  float resultTimeout = 6.0f;
  /// Game seconds in the arena after which the bot leaves the zombies still
  /// standing and presses the finish button.
  float arenaTimeout = 150.0f;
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

 private:
  void Press();
  void Steer(float side);
  void Finish(const char* result);
  /// Prints a result line, counts the level, and quits or waits to go on.
  void Report(const std::string& line);
  /// On the start screen: one frame of buying start levels with the upgrade
  /// button (RunBotShop.cpp); true once the bot is done shopping for this run.
  bool ShopStartLevel(float dt);

  // ---- the arena and the result panels (RunBotArena.cpp)
  /// One frame in the arena: the zombies, the upgrade pad or the finish pad.
  void PlayArena(float dt);
  /// Holds the joystick toward a point on the arena floor.
  void DriveToward(const engine::Vec3& goal);
  void ReleaseStick();
  /// Whether a button is shown, interactable and fully popped in.
  static bool Pressable(const engine::ui::Button* button);
  /// The win or lose panel's next or restart button, pressed until the scene goes.
  void PressResultButton(float dt);
  /// The arena part of the result line: "<cut>/<standing at arena start>".
  std::string ArenaResult() const;

  // ---- boss fight (RunBotBoss.cpp)
  void BossLateUpdate();

  // ---- panels in the way of play (RunBotPanels.cpp)
  /// Answers a full-screen ad or the offline-income panel; true while one holds the bot.
  bool HandlePanels(float dt);
  /// A full-screen ad: closed once its close button shows, a rewarded video at once.
  bool HandleAd(float dt);
  /// The offline-income panel: claimed once its claim button shows.
  bool HandleOfflineIncome(float dt);
  /// Lifts the steering finger and the stick's finger; true when one was down.
  bool LiftFingers();
  /// A screen point near `share` (fractions of the screen, origin top left)
  /// with no interface element under it; `share` itself when none nearby is clear.
  static engine::Vec2 ClearPoint(engine::Vec2 share);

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
  /// A click's finger is down; it comes up in the next frame.
  bool clicking_ = false;
  engine::Vec2 clickAt_{0.0f};
  float clickWait_ = 0.0f;
  int arenaStanding_ = -1;
  float arenaStartedAt_ = 0.0f;
  int arenaCut_ = 0;
  engine::Vec3 lastArenaPosition_{0.0f};
  float stuckFor_ = 0.0f;
  float detourFor_ = 0.0f;
  // Boss fight state (RunBotBoss.cpp).
  float tapWait_ = 0.0f;
  bool sawFight_ = false;
  // Panel state (RunBotPanels.cpp).
  float panelWait_ = 0.0f;
  engine::Ref<engine::ui::AdOverlayView> adView_;
  float circleAngle_ = 0.0f;
};
