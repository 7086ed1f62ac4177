/*
 * Plays the game headless with the autoplay bot on an empty data directory and records what each
 * gameplay load earned and bought. Play drives the frames itself, while a hook run after each late
 * update watches for a new GManager and fills in the load records. The totals are worked out from
 * those records, and Text and Markdown print the same result in two forms.
 */
#include "game/level/EconomyRun.h"

#include <fmt/format.h>
#include <unistd.h>

#include <filesystem>

#include "engine/app/Bootstrap.h"
#include "engine/app/CommandLine.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "game/economy/UpgradeManager.h"
#include "game/framework/GManager.h"
#include "game/framework/GameData.h"
#include "game/framework/LevelManager.h"
#include "game/player/RunBotSettings.h"

namespace fs = std::filesystem;

namespace {
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kStartLevelGoal = 10;
}  // namespace

// Adds one price per step, excluding the level reached: going from 3 to 5 adds Price(3) and
// Price(4).
int EconomyLoad::Spent() const {
  int coins = 0;
  for (int l = startLevelBefore; l < startLevel; ++l) coins += UpgradeManager::Price(l);
  return coins;
}

int EconomyResult::UpgradesBought() const {
  int n = 0;
  for (const EconomyLoad& l : loads) n += l.Bought();
  return n;
}

// Boss loads count neither as coins nor as levels. The cast keeps the fraction, so 250 coins over
// 4 levels give 62.5; with no normal load the answer is 0.
double EconomyResult::CoinsPerLevel() const {
  int coins = 0, levels = 0;
  for (const EconomyLoad& l : loads)
    if (!l.boss) {
      coins += l.Earned();
      ++levels;
    }
  return levels ? static_cast<double>(coins) / levels : 0.0;
}

EconomyResult EconomyRun::Play(int levels, uint64_t seed) {
  EconomyResult result;
  // The process id keeps runs going on at the same time apart. Anything left under that name is
  // removed first, since old stored keys would change the starting balance and level.
  const fs::path dir = fs::temp_directory_path() / ("sawdash-economy-" + std::to_string(::getpid()));
  std::error_code ec;
  fs::remove_all(dir, ec);
  {
    // The runtime lives only inside this block, so it is gone before its data directory is deleted
    // below.
    engine::LogCapture log;
    engine::Runtime rt;
    // Set before StartUp, so the setting is in place from the first load.
    rt.System<RunBotSettings>().buyStartLevel = true;
    engine::AppOptions options;
    options.headless = true;
    options.autoplay = true;
    options.seed = seed;
    options.dataDir = dir;
    if (!engine::StartUp(rt, options)) {
      result.problem = "the game did not start";
      return result;
    }
    const Norvel::GManager* seen = nullptr;
    bool started = false;
    double loadStart = 0.0;
    bool done = false;
    // Each gameplay load is told by its new GManager; the balance and the
    // start level are read as the load begins, as its run starts, and at the next load.
    auto close = [&](EconomyLoad& load) {
      load.balanceAfter =
          Norvel::GameData::instance ? Norvel::GameData::instance->Coins() : load.balanceBefore;
      load.seconds = rt.time().unscaledTime - loadStart;
    };
    const int hook = rt.AddHook(engine::FramePhase::AfterLateUpdate, 1000, [&] {
      const Norvel::GManager* gm = Norvel::GManager::instance.get();
      const Norvel::GameData* data = Norvel::GameData::instance.get();
      // Skips frames in which the scene is not ready, such as those before GameData is
      // initialized.
      if (!gm || !data || !data->initialized || !Norvel::LevelManager::instance) return;
      if (gm != seen) {
        seen = gm;
        started = false;
        // A load is closed when the next one begins, so its balance includes what was paid at its
        // end.
        if (!result.loads.empty()) close(result.loads.back());
        result.levelsWon = data->Level();
        // With levels at 3, play goes on through levels 0, 1 and 2 and stops once the number reads
        // 3; that last load gets no record.
        if (data->Level() >= levels) {
          done = true;
          return;
        }
        EconomyLoad load;
        load.level = data->Level();
        load.boss = Norvel::LevelManager::instance->levelIsBossFight;
        load.balanceBefore = data->Coins();
        load.startLevelBefore = UpgradeManager::StartLevel();
        load.startLevel = load.startLevelBefore;
        loadStart = rt.time().unscaledTime;
        result.loads.push_back(load);
      }
      // Runs once per load. Purchases made before the run starts show up as the difference from
      // startLevelBefore.
      if (!started && gm->isGameStarted && !result.loads.empty()) {
        started = true;
        EconomyLoad& load = result.loads.back();
        load.startLevel = UpgradeManager::StartLevel();
        // A negative value means not reached yet, so the first normal level that qualifies is
        // kept.
        if (result.startLevel10At < 0 && !load.boss && load.startLevel >= kStartLevelGoal)
          result.startLevel10At = load.level;
      }
    });
    while (!done && !rt.QuitRequested()) {
      // Every frame gets the same step, however long it really takes to compute.
      rt.Frame(kFrame);
      if (rt.time().unscaledTime - loadStart > kMaxLoadSeconds) {
        result.problem = fmt::format("load {} (level {}) did not end within {} s", result.loads.size(),
                                     result.loads.empty() ? -1 : result.loads.back().level,
                                     static_cast<int>(kMaxLoadSeconds));
        // The unfinished load is closed too, so its balance and seconds are filled in for the
        // report.
        if (!result.loads.empty()) close(result.loads.back());
        break;
      }
    }
    // The hook refers to local variables, so it is removed before the shutdown.
    rt.RemoveHook(hook);
    rt.Shutdown();
  }
  fs::remove_all(dir, ec);
  return result;
}

std::string EconomyRun::Text(const EconomyResult& r) {
  std::string t;
  for (size_t i = 0; i < r.loads.size(); ++i) {
    const EconomyLoad& l = r.loads[i];
    t += fmt::format("load={} level={} kind={} earned={} balance={} bought={} startlevel={} seconds={:.1f}\n",
                     i, l.level, l.boss ? "boss" : "run", l.Earned(), l.balanceAfter, l.Bought(),
                     l.startLevel, l.seconds);
  }
  // Without any load the final start level is given as 1.
  t += fmt::format(
      "economy: levels_won={} loads={} coins_per_level={:.1f} upgrades_bought={} final_start_level={} "
      "start_level_10_at_level={}\n",
      r.levelsWon, r.loads.size(), r.CoinsPerLevel(), r.UpgradesBought(),
      r.loads.empty() ? 1 : r.loads.back().startLevel, r.startLevel10At);
  if (!r.problem.empty()) t += "economy: stopped early: " + r.problem + "\n";
  return t;
}

std::string EconomyRun::Markdown(const EconomyResult& r) {
  std::string t = fmt::format(
      "Normal levels won: {}; loads: {}; coins per normal level: {:.1f}; start levels bought: {}; "
      "start level at the end: {}; start level 10 first reached at level {}.\n\n",
      r.levelsWon, r.loads.size(), r.CoinsPerLevel(), r.UpgradesBought(),
      r.loads.empty() ? 1 : r.loads.back().startLevel, r.startLevel10At);
  // The empty line ends the paragraph, so the table starts as a block of its own.
  if (!r.problem.empty()) t += "The run stopped early: " + r.problem + ".\n\n";
  t += "| load | level | kind | coins earned | balance after | bought | start level | seconds |\n"
       "|---:|---:|---|---:|---:|---:|---:|---:|\n";
  for (size_t i = 0; i < r.loads.size(); ++i) {
    const EconomyLoad& l = r.loads[i];
    t += fmt::format("| {} | {} | {} | {} | {} | {} | {} | {:.1f} |\n", i, l.level, l.boss ? "boss" : "run",
                     l.Earned(), l.balanceAfter, l.Bought(), l.startLevel, l.seconds);
  }
  return t;
}
