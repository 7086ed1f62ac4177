#pragma once
// LevelRunner: plays one shipped level with the bot, headless, in a runtime
// and data folder of its own, and reports what happened: the level report,
// its tests and the economy run are built on it. The bot plays as a player
// does (injected fingers only); the runner only watches.
//
//   LevelRunResult r = LevelRunner::Play(4, /*seed=*/2, /*steer=*/false);
//   if (r.won) ...
//
// A run starts from a fresh store holding only the level number: 1 chainsaw,
// no upgrades, no coins.
#include <cstdint>
#include <string>

struct LevelRunResult {
  int level = 0;
  uint64_t seed = 1;
  bool steer = true;
  /// The environment set shown ("EnvCity").
  std::string env;
  /// The win panel counted.
  bool won = false;
  /// The runner crossed the finish line.
  bool reachedFinish = false;
  /// Most chainsaws held on the track, before the finish.
  int peak = 0;
  /// Chainsaws at the finish line (0 when it was never reached).
  int atFinish = 0;
  /// The strongest track zombie the runner came level with.
  int strongest = 0;
  /// Coins at the end (the run starts with none).
  int coins = 0;
  /// The finish multiplier of the result line.
  float multiplier = 0.0f;
  int arenaCut = 0;
  int arenaTotal = 0;
  /// Game seconds from the level's start to its result.
  double seconds = 0.0;
  /// Why the run gave no result (it stalled); empty when it ended.
  std::string problem;

  /// One line of key=value pairs, and back (for runs in other processes).
  std::string ToText() const;
  static bool FromText(const std::string& text, LevelRunResult& out);
};

class LevelRunner {
 public:
  /// Game seconds after which a run that has not ended counts as stalled.
  static constexpr double kMaxSeconds = 900.0;

  /// Plays level `level` (0-based, as stored) once with the bot.
  static LevelRunResult Play(int level, uint64_t seed, bool steer);
  /// The number of normal levels the game ships (its level list).
  static int ShippedLevelCount();
};
