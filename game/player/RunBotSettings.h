#pragma once
// RunBotSettings: how the bot plays, for the tools that run it (the level
// report, the economy run). A Runtime system: a runtime that never sets it
// plays the ordinary way. The bot reads it when a level starts.
//
//   rt.System<RunBotSettings>().steer = false;  // the player who never steers
namespace engine {
class Runtime;
}

struct RunBotSettings {
  explicit RunBotSettings(engine::Runtime&) {}
  /// Clear: the bot holds its finger down on the play field but never moves
  /// it, so the runner keeps to the middle of the road.
  bool steer = true;
  /// Before each run the bot presses the start screen's start-level upgrade
  /// button for as long as the coins pay for the next level.
  bool buyStartLevel = false;
};
