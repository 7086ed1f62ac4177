#pragma once
// LevelReport: the numbers of `sawdash --level-report`, per shipped level,
// from runs of LevelRunner: the bot at the minimum start level over a few
// seeds, steering and never steering. The fairness tests read the same
// numbers.
//
//   level=3 env=EnvCity wins=5/5 nosteer_wins=1/5 coins=212.4 peak=38.2
//       multiplier=3.5 arena=8.0/8 seconds=61.3
#include <string>
#include <vector>

#include "game/level/LevelRunner.h"

struct LevelStats {
  int level = 0;
  std::string env;
  std::vector<LevelRunResult> steering;
  std::vector<LevelRunResult> noSteering;

  int Wins() const;
  int NoSteerWins() const;
  /// Seeds on which the player who never steers loses, or reaches the finish
  /// with fewer chainsaws than the bot that steers on the same seed.
  int SteeringMatters() const;
  // Means over the steering runs.
  double Coins() const;
  double Peak() const;
  double AtFinish() const;
  double Strongest() const;
  double Multiplier() const;
  double ArenaCut() const;
  int ArenaTotal() const;
  double Seconds() const;
  /// The bot's peak over the strongest zombie it met (both means): below 1
  /// the level holds zombies the bot cannot cut.
  double PeakOverStrongest() const;
  /// Runs that gave no result, with their reason.
  std::vector<std::string> Problems() const;
};

class LevelReport {
 public:
  static constexpr int kSeeds = 5;

  /// Plays a level over seeds 1..seeds with both bots (or only the steering
  /// one), in this process.
  static LevelStats Collect(int level, int seeds = kSeeds, bool withNoSteer = true);
  /// Sorts finished runs into their level's numbers.
  static LevelStats Gather(int level, const std::vector<LevelRunResult>& runs);
  /// The report's line for a level.
  static std::string Line(const LevelStats& stats);
  /// The lines after the levels: how many are won on every seed, where
  /// steering matters, and the difficulty of the first and last thirds.
  static std::string Summary(const std::vector<LevelStats>& levels);
  /// The mean peak-over-strongest of the first and of the last third of the set.
  static double FirstThirdRatio(const std::vector<LevelStats>& levels);
  static double LastThirdRatio(const std::vector<LevelStats>& levels);
  /// The same numbers as a Markdown table (for docs/levels.md).
  static std::string Markdown(const std::vector<LevelStats>& levels);
};
