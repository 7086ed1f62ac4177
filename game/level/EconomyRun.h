#pragma once
// EconomyRun: the meta economy played through, headless. The bot plays level
// after level in one data folder, as a player would: before every run it
// presses the start-level upgrade button for as long as the coins pay for it,
// and it goes on through the result panels' buttons (boss fights included).
// The run records, per load, what was earned and bought, so a designer can
// judge the curve of coins against the start-level prices.
#include <cstdint>
#include <string>
#include <vector>

struct EconomyLoad {
  int level = 0;      ///< stored level number of the load
  bool boss = false;  ///< a boss fight
  int balanceBefore = 0;
  int balanceAfter = 0;
  int startLevelBefore = 0;  ///< start level before the shop
  int startLevel = 0;        ///< start level the run began with
  int Bought() const { return startLevel - startLevelBefore; }
  /// Coins paid for the start levels bought before this run.
  int Spent() const;
  /// Coins the load paid: the balance's change plus what was spent.
  int Earned() const { return balanceAfter - balanceBefore + Spent(); }
  double seconds = 0.0;  ///< game seconds of the load
};

struct EconomyResult {
  std::vector<EconomyLoad> loads;
  /// Normal levels won (the stored level at the end).
  int levelsWon = 0;
  /// The first level whose run started at start level 10 or more; -1: never.
  int startLevel10At = -1;
  /// Why the run stopped early; empty when it played every level.
  std::string problem;
  int UpgradesBought() const;
  /// Coins earned over the normal levels, per normal level.
  double CoinsPerLevel() const;
};

class EconomyRun {
 public:
  /// Game seconds one load may take before the run counts as stalled.
  static constexpr double kMaxLoadSeconds = 900.0;

  /// Plays until `levels` normal levels are won, from a fresh store.
  static EconomyResult Play(int levels, uint64_t seed);
  /// One line per load and the summary lines.
  static std::string Text(const EconomyResult& result);
  /// The same as Markdown (for docs/levels.md).
  static std::string Markdown(const EconomyResult& result);
};
