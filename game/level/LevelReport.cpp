/*
 * Boils bot runs down to numbers per level and formats them as text. Collect plays the runs one
 * after another and hands them to Gather, which splits them into a steering and a non-steering
 * list; finished runs can also go straight to Gather. The LevelStats figures are computed from
 * those two lists on each call, so nothing is cached. Summary also compares the first and last
 * third of its list, so the order of the levels matters there.
 */
#include "game/level/LevelReport.h"

#include <fmt/format.h>

#include <algorithm>
#include <numeric>

namespace {

// A run that ended with a problem still counts in the divisor, with whatever values it had
// reached. Without the check for an empty list the result would be 0/0, printed as nan.
template <class F>
double Mean(const std::vector<LevelRunResult>& runs, F value) {
  if (runs.empty()) return 0.0;
  double sum = 0.0;
  for (const LevelRunResult& r : runs) sum += value(r);
  return sum / static_cast<double>(runs.size());
}

int CountWins(const std::vector<LevelRunResult>& runs) {
  return static_cast<int>(
      std::count_if(runs.begin(), runs.end(), [](const LevelRunResult& r) { return r.won; }));
}

double MeanRatio(const std::vector<LevelStats>& levels, size_t from, size_t to) {
  if (to <= from) return 0.0;
  double sum = 0.0;
  for (size_t i = from; i < to; ++i) sum += levels[i].PeakOverStrongest();
  return sum / static_cast<double>(to - from);
}

// Rounds down: 10 levels give 3. The lower bound lifts 2 levels to 1, but also an empty list to 1,
// so callers cap the result by the list's size.
size_t Third(const std::vector<LevelStats>& levels) { return std::max<size_t>(1, levels.size() / 3); }

}  // namespace

int LevelStats::Wins() const { return CountWins(steering); }
int LevelStats::NoSteerWins() const { return CountWins(noSteering); }

// Pairs the runs by seed and skips a non-steering run that has no steering partner. When the
// non-steering run won, only a strictly smaller count tells: 11 against 12 adds one, 12 against 12
// adds nothing.
int LevelStats::SteeringMatters() const {
  int seeds = 0;
  for (const LevelRunResult& still : noSteering) {
    const auto same = std::find_if(steering.begin(), steering.end(),
                                   [&](const LevelRunResult& s) { return s.seed == still.seed; });
    if (same == steering.end()) continue;
    if (!still.won || !still.reachedFinish || still.atFinish < same->atFinish) ++seeds;
  }
  return seeds;
}

double LevelStats::Coins() const {
  return Mean(steering, [](const LevelRunResult& r) { return r.coins; });
}
double LevelStats::Peak() const {
  return Mean(steering, [](const LevelRunResult& r) { return r.peak; });
}
double LevelStats::AtFinish() const {
  return Mean(steering, [](const LevelRunResult& r) { return r.atFinish; });
}
double LevelStats::Strongest() const {
  return Mean(steering, [](const LevelRunResult& r) { return r.strongest; });
}
double LevelStats::Multiplier() const {
  return Mean(steering, [](const LevelRunResult& r) { return r.multiplier; });
}
double LevelStats::ArenaCut() const {
  return Mean(steering, [](const LevelRunResult& r) { return r.arenaCut; });
}
// The largest total, not a mean: a run without an arena result holds 0 and would drag a mean down.
int LevelStats::ArenaTotal() const {
  int total = 0;
  for (const LevelRunResult& r : steering) total = std::max(total, r.arenaTotal);
  return total;
}
double LevelStats::Seconds() const {
  return Mean(steering, [](const LevelRunResult& r) { return r.seconds; });
}

// Divides two means, which differs from averaging the ratios per run: peaks 10 and 15 against
// strongest 5 and 15 give 12.5 / 10 = 1.25, not 1.5. It is 0 when no zombie was met, and that 0
// enters the averages over thirds.
double LevelStats::PeakOverStrongest() const {
  const double strongest = Strongest();
  return strongest > 0.0 ? Peak() / strongest : 0.0;
}

std::vector<std::string> LevelStats::Problems() const {
  std::vector<std::string> out;
  for (const auto* runs : {&steering, &noSteering})
    for (const LevelRunResult& r : *runs)
      if (!r.problem.empty())
        out.push_back(fmt::format("level={} seed={} {}: {}", r.level, r.seed,
                                  r.steer ? "steering" : "nosteer", r.problem));
  return out;
}

LevelStats LevelReport::Collect(int level, int seeds, bool withNoSteer) {
  std::vector<LevelRunResult> runs;
  for (int seed = 1; seed <= seeds; ++seed)
    for (bool steer : {true, false})
      if (steer || withNoSteer) runs.push_back(LevelRunner::Play(level, static_cast<uint64_t>(seed), steer));
  return Gather(level, runs);
}

LevelStats LevelReport::Gather(int level, const std::vector<LevelRunResult>& runs) {
  LevelStats s;
  s.level = level;
  for (const LevelRunResult& r : runs) {
    if (r.level != level) continue;
    (r.steer ? s.steering : s.noSteering).push_back(r);
    if (s.env.empty()) s.env = r.env;
  }
  // The runs may come in any order; sorting by seed makes the lists, and the problems listed from
  // them, independent of it.
  auto bySeed = [](const LevelRunResult& a, const LevelRunResult& b) { return a.seed < b.seed; };
  std::sort(s.steering.begin(), s.steering.end(), bySeed);
  std::sort(s.noSteering.begin(), s.noSteering.end(), bySeed);
  return s;
}

std::string LevelReport::Line(const LevelStats& s) {
  return fmt::format(
      "level={} env={} wins={}/{} nosteer_wins={}/{} coins={:.1f} peak={:.1f} multiplier={:.2f} "
      "arena={:.1f}/{} "
      "seconds={:.1f}",
      s.level, s.env.empty() ? "-" : s.env, s.Wins(), s.steering.size(), s.NoSteerWins(), s.noSteering.size(),
      s.Coins(), s.Peak(), s.Multiplier(), s.ArenaCut(), s.ArenaTotal(), s.Seconds());
}

double LevelReport::FirstThirdRatio(const std::vector<LevelStats>& levels) {
  return MeanRatio(levels, 0, std::min(levels.size(), Third(levels)));
}

// With 10 levels this averages indices 7 to 9. The cap keeps the unsigned subtraction from
// wrapping below zero on an empty list.
double LevelReport::LastThirdRatio(const std::vector<LevelStats>& levels) {
  return MeanRatio(levels, levels.size() - std::min(levels.size(), Third(levels)), levels.size());
}

std::string LevelReport::Summary(const std::vector<LevelStats>& levels) {
  int everySeed = 0, steeringLevels = 0, steeringMatters = 0, problems = 0;
  double seconds = 0.0;
  for (const LevelStats& s : levels) {
    everySeed += s.Wins() == static_cast<int>(s.steering.size()) && !s.steering.empty();
    // Levels count from 0, so 3 is the fourth level.
    if (s.level >= 3) {
      ++steeringLevels;
      // Strictly more than half: 3 of 5 seeds pass (6 > 5), 2 of 5 do not, and a level without
      // non-steering runs never does.
      steeringMatters += s.SteeringMatters() * 2 > static_cast<int>(s.noSteering.size());
    }
    problems += static_cast<int>(s.Problems().size());
    seconds += s.Seconds();
  }
  return fmt::format(
      "summary: levels={} won_every_seed={}/{} steering_matters={}/{} (from the fourth level on, on most "
      "seeds)\n"
      "summary: peak_over_strongest first_third={:.2f} last_third={:.2f} (the difficulty rises when it "
      "falls)\n"
      "summary: mean_level_seconds={:.1f} runs_without_result={}",
      levels.size(), everySeed, levels.size(), steeringMatters, steeringLevels, FirstThirdRatio(levels),
      LastThirdRatio(levels), levels.empty() ? 0.0 : seconds / static_cast<double>(levels.size()), problems);
}

std::string LevelReport::Markdown(const std::vector<LevelStats>& levels) {
  std::string t =
      "| level | env | wins | no-steer wins | steering matters | coins | peak | at finish | strongest met | "
      "peak / strongest | multiplier | arena | seconds |\n"
      "|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
  for (const LevelStats& s : levels)
    t += fmt::format(
        "| {} | {} | {}/{} | {}/{} | {}/{} | {:.1f} | {:.1f} | {:.1f} | {:.1f} | {:.2f} | {:.2f} | "
        "{:.1f}/{} | {:.1f} |\n",
        s.level, s.env, s.Wins(), s.steering.size(), s.NoSteerWins(), s.noSteering.size(),
        s.SteeringMatters(), s.noSteering.size(), s.Coins(), s.Peak(), s.AtFinish(), s.Strongest(),
        s.PeakOverStrongest(), s.Multiplier(), s.ArenaCut(), s.ArenaTotal(), s.Seconds());
  return t;
}
