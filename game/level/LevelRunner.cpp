/*
 * Plays one level in a private runtime and data folder and gathers the result from two sources.
 * While frames run, a Watcher hooked into the frame loop records the environment, the chainsaw
 * counts and the strongest zombie passed; afterwards the bot's own result line, taken from the
 * captured log, supplies win, coins, multiplier, arena and seconds. ToText and FromText carry a
 * result through a single line of text, and both that line and the bot's are read with Field.
 */
#include "game/level/LevelRunner.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <vector>

#include "engine/app/Bootstrap.h"
#include "engine/app/CommandLine.h"
#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/services/KeyValueStore.h"
#include "game/framework/GlobalVariables.h"
#include "game/framework/LevelManagerData.h"
#include "game/framework/StoredKeys.h"
#include "game/level/LevelBuilder.h"
#include "game/player/PlayerController.h"
#include "game/player/RunBotSettings.h"
#include "game/presentation/LevelEnvironment.h"
#include "game/world/EnemyController.h"

namespace fs = std::filesystem;

namespace {

// The fixed step of simulated time. Frames run back to back without waiting for a clock, so the
// limit of 900 game seconds is about 54000 frames.
constexpr float kFrame = 1.0f / 60.0f;
constexpr const char* kBotLinePrefix = "RunBot: level=";

// The value of `key=` in a line of space-separated pairs, or empty.
std::string Field(const std::string& line, const std::string& key) {
  // A match counts only at the start of the line or after a space, so "finish" is not found inside
  // "atfinish=". For the last pair the search for a space gives npos, and substr then takes the
  // rest of the line.
  const std::string k = key + "=";
  size_t at = 0;
  while ((at = line.find(k, at)) != std::string::npos) {
    if (at == 0 || line[at - 1] == ' ') {
      const size_t from = at + k.size();
      return line.substr(from, line.find(' ', from) - from);
    }
    at += k.size();
  }
  return {};
}

// A track zombie, where it stood along the track when the level was built.
struct TrackZombie {
  float distance;
  int level;
};

// Watches one load of the gameplay scene from outside: the chainsaws held
// on the track, the finish and the zombies the runner passed.
class Watcher {
 public:
  // Runs once per frame and does nothing until a player exists. Peak and strongest stop changing
  // once the finish is reached or the player has died, so they describe the track alone; atFinish
  // is taken on the first frame that sees the finish crossed.
  void Frame(LevelRunResult& r) {
    PlayerController* p = GlobalVariables::Player();
    if (!p) return;
    if (zombies_.empty() && !scanned_) Scan();
    if (r.env.empty() && LevelEnvironment::instance) {
      const LevelEnvironment& e = *LevelEnvironment::instance;
      const int i = e.environmentIndex;
      if (i >= 0 && i < static_cast<int>(e.environments.size()) && e.environments[static_cast<size_t>(i)])
        r.env = e.environments[static_cast<size_t>(i)]->name();
    }
    if (p->reachedFirstFinish) {
      if (!r.reachedFinish) {
        r.reachedFinish = true;
        r.atFinish = p->chainsawsPicked;
      }
      return;
    }
    if (p->died) return;
    r.peak = std::max(r.peak, p->chainsawsPicked);
    const float here = p->splineController ? p->splineController->AbsolutePosition() : 0.0f;
    // Cut zombies are gone from the scene by the time the runner passes their place: levels were noted up
    // front.
    for (const TrackZombie& z : zombies_)
      if (z.distance <= here) r.strongest = std::max(r.strongest, z.level);
  }

 private:
  // Without a builder scanned_ stays false and the next frame tries again; after a successful scan
  // it is not repeated, even if the level has no zombies. Placed objects and layout placements are
  // matched by index, and a null slot is skipped without shifting the others.
  void Scan() {
    LevelBuilder* builder = engine::FindObjectOfType<LevelBuilder>();
    if (!builder) return;
    scanned_ = true;
    const auto& placed = builder->Placed();
    const auto& placements = builder->Layout().placements;
    for (size_t i = 0; i < placed.size() && i < placements.size(); ++i) {
      if (!placed[i]) continue;
      for (EnemyController* e : placed[i]->GetComponentsInChildren<EnemyController>(true))
        zombies_.push_back({placements[i].distance, e->level});
    }
  }
  std::vector<TrackZombie> zombies_;
  bool scanned_ = false;
};

// The process id separates runs in parallel processes, the counter those within one process. Only
// the path is made here, not the folder.
fs::path RunFolder() {
  static std::atomic<int> runs{0};
  return fs::temp_directory_path() /
         ("sawdash-levelrun-" + std::to_string(::getpid()) + "-" + std::to_string(runs++));
}

}  // namespace

// An empty environment is written as "-", which FromText turns back into an empty string. The
// problem is appended outside the fixed buffer, so its length is not bound by it.
std::string LevelRunResult::ToText() const {
  char text[512];
  std::snprintf(
      text, sizeof text,
      "level=%d seed=%llu steer=%d env=%s won=%d finish=%d peak=%d atfinish=%d strongest=%d coins=%d "
      "multiplier=%g arena=%d/%d seconds=%.3f",
      level, static_cast<unsigned long long>(seed), steer ? 1 : 0, env.empty() ? "-" : env.c_str(),
      won ? 1 : 0, reachedFinish ? 1 : 0, peak, atFinish, strongest, coins, static_cast<double>(multiplier),
      arenaCut, arenaTotal, seconds);
  std::string out = text;
  if (!problem.empty()) out += " problem=" + problem;  // last: it may hold spaces
  return out;
}

// Fills a local result first, so `out` is untouched when this returns false. A missing or
// malformed number makes the std::sto* calls throw, which the catch turns into false.
bool LevelRunResult::FromText(const std::string& text, LevelRunResult& out) {
  LevelRunResult r;
  try {
    if (Field(text, "level").empty() || Field(text, "seconds").empty()) return false;
    r.level = std::stoi(Field(text, "level"));
    r.seed = std::stoull(Field(text, "seed"));
    r.steer = Field(text, "steer") == "1";
    r.env = Field(text, "env");
    if (r.env == "-") r.env.clear();
    r.won = Field(text, "won") == "1";
    r.reachedFinish = Field(text, "finish") == "1";
    r.peak = std::stoi(Field(text, "peak"));
    r.atFinish = std::stoi(Field(text, "atfinish"));
    r.strongest = std::stoi(Field(text, "strongest"));
    r.coins = std::stoi(Field(text, "coins"));
    r.multiplier = std::stof(Field(text, "multiplier"));
    const std::string arena = Field(text, "arena");
    const size_t slash = arena.find('/');
    if (slash == std::string::npos) return false;
    r.arenaCut = std::stoi(arena.substr(0, slash));
    r.arenaTotal = std::stoi(arena.substr(slash + 1));
    r.seconds = std::stod(Field(text, "seconds"));
    // Takes everything after the 9 characters of " problem=", since Field would stop at the first
    // space.
    if (const size_t at = text.find(" problem="); at != std::string::npos) r.problem = text.substr(at + 9);
  } catch (const std::exception&) {
    return false;
  }
  out = r;
  return true;
}

LevelRunResult LevelRunner::Play(int level, uint64_t seed, bool steer) {
  LevelRunResult r;
  r.level = level;
  r.seed = seed;
  r.steer = steer;
  const fs::path dir = RunFolder();
  std::error_code ec;
  // A folder left by an earlier process with the same id would otherwise bring its stored progress
  // into this run.
  fs::remove_all(dir, ec);
  {
    engine::LogCapture log;  // the game's log stays out of the report
    engine::Runtime rt;
    // Set before StartUp, so the choice is in place when the game starts.
    rt.System<RunBotSettings>().steer = steer;
    engine::AppOptions options;
    options.headless = true;
    options.autoplay = true;
    options.levels = 1;
    options.seed = seed;
    options.dataDir = dir;
    if (!engine::StartUp(rt, options)) {
      r.problem = "the game did not start";
    } else {
      // The gameplay scene is not loaded yet: the stored level decides what it builds.
      auto& store = rt.System<engine::KeyValueStore>();
      store.SetInt(Norvel::StoredKeys::kVirtualLevel.name, level);
      store.SetInt(Norvel::StoredKeys::kBossFight.name, 0);
      Watcher watcher;
      // The hook holds references to `watcher` and `r`, so it must be removed before the watcher
      // goes out of scope.
      const int hook = rt.AddHook(engine::FramePhase::AfterLateUpdate, 1000, [&] { watcher.Frame(r); });
      const int frames = static_cast<int>(kMaxSeconds / kFrame);
      for (int i = 0; i < frames && !rt.QuitRequested(); ++i) rt.Frame(kFrame);
      rt.RemoveHook(hook);
      // The last matching log line wins. Dropping the 8 characters of "RunBot: " leaves text that
      // starts at "level=", ready for Field.
      std::string line;
      for (const engine::LogLine& l : log.Lines())
        if (l.text.rfind(kBotLinePrefix, 0) == 0) line = l.text.substr(8);
      if (line.empty()) {
        r.problem = "the bot gave no result within " + std::to_string(static_cast<int>(kMaxSeconds)) + " s";
      } else {
        r.won = Field(line, "result") == "win";
        // These C conversions give 0 for a missing field instead of throwing, and sscanf leaves
        // the arena counts at their default 0.
        r.coins = std::atoi(Field(line, "coins").c_str());
        r.multiplier = std::strtof(Field(line, "multiplier").c_str(), nullptr);
        const std::string arena = Field(line, "arena");
        std::sscanf(arena.c_str(), "%d/%d", &r.arenaCut, &r.arenaTotal);
        r.seconds = std::strtod(Field(line, "seconds").c_str(), nullptr);
      }
    }
    rt.Shutdown();
  }
  fs::remove_all(dir, ec);
  return r;
}

// Uses a runtime of its own without starting the game. Gives 0 when the data object or its
// component is missing; the count is taken before Shutdown, while the loaded object can still be
// read.
int LevelRunner::ShippedLevelCount() {
  engine::LogCapture log;
  engine::Runtime rt;
  engine::GameObject* data = engine::Resources::Load("LevelManagerData");
  const Norvel::LevelManagerData* levels = data ? data->GetComponent<Norvel::LevelManagerData>() : nullptr;
  const int count = levels ? static_cast<int>(levels->LevelTemplates().size()) : 0;
  rt.Shutdown();
  return count;
}
