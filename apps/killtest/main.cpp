// sawdash-kill-test (make kill-test): plays one level whose win makes a boss
// fight due, killing the game (SIGKILL) at its K-th store write for K = 1 …
// 60, and after each kill checks what a phone would find at the next start:
// whether the store opens as it is, SQLite's integrity_check, whether the
// level number, "BOSSFIGHT" and the coins moved together, and whether every
// value written before the kill is still there.
//
//   sawdash-kill-test [--game PATH] [--kills N] [--frames N] [--keep]
//
// The game traces its store writes when SAWDASH_KILL_AT_STORE_WRITE is set
// (see apps/sawdash/main.cpp); a run with 0 traces without a kill and tells
// how many writes the level makes. The closing line counts split steps and
// lost values; the exit status is 0 only when both are 0, every store opened
// and passed its check, and the kills reached the win's writes.
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/services/KeyValueStore.h"

namespace {

namespace fs = std::filesystem;

// The level played: its win is followed by a boss fight (every fifth level).
constexpr int kSeedLevel = 4;
constexpr int kSeedCoins = 100;
constexpr const char* kLevelKey = "VIRTUALLEVEL";
constexpr const char* kBossKey = "BOSSFIGHT";
constexpr const char* kCoinsKey = "COINS";

struct Write {
  long long number = 0;
  long long batch = 0;
  bool deletion = false;
  std::string key;
  std::string value;
};

struct Run {
  bool killed = false;
  int exitStatus = 0;
  std::vector<Write> writes;  // traced, the K-th (killed) one last
};

using Values = std::map<std::string, std::string>;

struct Options {
  fs::path game;
  int kills = 60;
  int frames = 12000;  // each level's cap: the seeded level and the boss fight after it end well within it
  bool keep = false;
};

std::vector<std::string> Split(const std::string& line, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(line);
  while (std::getline(in, part, separator)) parts.push_back(part);
  if (!line.empty() && line.back() == separator) parts.emplace_back();
  return parts;
}

// Runs the bot over the seeded level, killed at store write `killAt` (0: never).
std::optional<Run> Play(const Options& o, const fs::path& dataDir, long long killAt) {
  int out[2];
  if (pipe(out) != 0) return std::nullopt;
  const std::string frames = std::to_string(o.frames);
  const std::string kill = std::to_string(killAt);
  const pid_t child = fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    dup2(out[1], STDERR_FILENO);
    close(out[0]);
    close(out[1]);
    if (FILE* null = std::fopen("/dev/null", "w")) dup2(fileno(null), STDOUT_FILENO);
    setenv("SAWDASH_KILL_AT_STORE_WRITE", kill.c_str(), 1);
    const std::string game = o.game.string(), data = dataDir.string();
    execl(game.c_str(), game.c_str(), "--headless", "--autoplay", "--levels", "2", "--frames", frames.c_str(),
          "--data-dir", data.c_str(), static_cast<char*>(nullptr));
    std::fprintf(stderr, "cannot run %s: %s\n", game.c_str(), std::strerror(errno));
    _exit(127);
  }
  close(out[1]);
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR);)
    if (n > 0) text.append(buf, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  Run run;
  run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const auto f = Split(line, '\t');
    if (f.size() != 6 || f[0] != "store-write") continue;
    Write w;
    w.number = std::atoll(f[1].c_str());
    w.batch = std::atoll(f[2].c_str());
    w.deletion = f[3] == "delete";
    w.key = f[4];
    w.value = f[5];
    run.writes.push_back(std::move(w));
  }
  if (!run.killed && run.exitStatus != 0) std::fprintf(stderr, "%s", text.c_str());
  return run;
}

void Seed(const fs::path& file) {
  engine::KeyValueStore store;
  store.Open(file);
  store.SetInt(kLevelKey, kSeedLevel);
  store.SetInt(kBossKey, 0);
  store.SetInt(kCoinsKey, kSeedCoins);
}

Values SeedValues() {
  return {{kLevelKey, std::to_string(kSeedLevel)}, {kBossKey, "0"}, {kCoinsKey, std::to_string(kSeedCoins)}};
}

// What the file must hold after a kill at the last traced write: the seed and
// every write before it, except those of the batch the kill interrupted.
Values Expected(const Run& run) {
  Values v = SeedValues();
  const long long openBatch = run.killed && !run.writes.empty() ? run.writes.back().batch : 0;
  for (size_t i = 0; i < run.writes.size(); ++i) {
    const Write& w = run.writes[i];
    if (run.killed && i + 1 == run.writes.size()) break;  // the write the kill stopped
    if (openBatch != 0 && w.batch == openBatch) continue;
    if (w.key.empty() && w.deletion)
      v.clear();
    else if (w.deletion)
      v.erase(w.key);
    else
      v[w.key] = w.value;
  }
  return v;
}

std::string IntegrityCheck(const fs::path& file) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      result = text ? text : "";
    } else {
      result = sqlite3_errmsg(db);
    }
    sqlite3_finalize(s);
  }
  sqlite3_close_v2(db);
  return result;
}

std::string Get(const Values& v, const char* key) {
  auto it = v.find(key);
  return it == v.end() ? "-" : it->second;
}

int Usage() {
  std::fprintf(stderr, "usage: sawdash-kill-test [--game PATH] [--kills N] [--frames N] [--keep]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  o.game = fs::read_symlink("/proc/self/exe").parent_path() / "sawdash";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--game" && i + 1 < argc)
      o.game = argv[++i];
    else if (a == "--kills" && i + 1 < argc)
      o.kills = std::atoi(argv[++i]);
    else if (a == "--frames" && i + 1 < argc)
      o.frames = std::atoi(argv[++i]);
    else if (a == "--keep")
      o.keep = true;
    else
      return Usage();
  }
  if (o.kills < 1 || o.frames < 1 || !fs::exists(o.game)) return Usage();
  engine::Log::SetConsoleLevel(engine::LogLevel::Error);  // the store's own notes about the files checked

  const fs::path root = fs::temp_directory_path() / ("sawdash-kill-test-" + std::to_string(getpid()));
  fs::remove_all(root);

  // A run without a kill: how many writes the level makes, and which are the win's.
  const fs::path referenceDir = root / "reference";
  fs::create_directories(referenceDir);
  Seed(referenceDir / "prefs.db");
  const std::optional<Run> reference = Play(o, referenceDir, 0);
  if (!reference || reference->killed || reference->exitStatus != 0) {
    std::printf("kill-test: the game did not finish its run without a kill\n");
    return 1;
  }
  long long winLevelWrite = 0, winBossWrite = 0;
  for (const Write& w : reference->writes) {
    if (w.key == kLevelKey && !winLevelWrite) winLevelWrite = w.number;
    if (w.key == kBossKey && !winBossWrite) winBossWrite = w.number;
  }
  std::printf("kill-test: %s, level %d with a boss fight due, %d coins; the run makes %zu store writes",
              o.game.string().c_str(), kSeedLevel, kSeedCoins, reference->writes.size());
  if (winLevelWrite && winBossWrite)
    std::printf("; the win writes %s at write %lld and %s at write %lld\n", kLevelKey, winLevelWrite,
                kBossKey, winBossWrite);
  else
    std::printf("; the bot did not reach the win\n");

  int killed = 0, splitSteps = 0, lostValues = 0, unopened = 0, damaged = 0, failedRuns = 0;
  bool winKilled = false;
  for (int k = 1; k <= o.kills; ++k) {
    const fs::path dir = root / ("kill-" + std::to_string(k));
    fs::create_directories(dir);
    const fs::path file = dir / "prefs.db";
    Seed(file);
    const std::optional<Run> run = Play(o, dir, k);
    if (!run || (!run->killed && run->exitStatus != 0)) {
      std::printf("K=%-2d the game failed (exit status %d)\n", k, run ? run->exitStatus : -1);
      ++failedRuns;
      continue;
    }
    std::string where;
    if (run->killed && !run->writes.empty()) {
      const Write& w = run->writes.back();
      ++killed;
      winKilled |= w.number == winLevelWrite || w.number == winBossWrite;
      where = "killed at write " + std::to_string(w.number) + " (" + w.key +
              (w.deletion ? " deleted" : "=" + w.value) +
              (w.batch ? ", in batch " + std::to_string(w.batch) : "") + ")";
    } else {
      where = "not killed: the run made " + std::to_string(run->writes.size()) + " writes";
    }

    const std::string integrity = IntegrityCheck(file);
    engine::KeyValueStore store;
    const bool opened = store.Open(file) && store.MovedAside().empty();
    Values actual;
    for (const auto& e : store.Entries()) actual[e.key] = e.value;
    const Values expected = Expected(*run);

    // The win's step: the next level and its boss flag, both or neither.
    const std::string level = Get(actual, kLevelKey), boss = Get(actual, kBossKey);
    const bool before = level == std::to_string(kSeedLevel) && boss == "0";
    const bool after = level == std::to_string(kSeedLevel + 1) && boss == "1";
    const bool split = !before && !after;
    int lost = 0;
    for (const auto& [key, value] : expected)
      if (Get(actual, key.c_str()) != value) ++lost;
    for (const auto& [key, value] : actual)
      if (!expected.count(key)) ++lost;  // a value that should not be there stands for one that should

    splitSteps += split ? 1 : 0;
    lostValues += lost;
    unopened += opened ? 0 : 1;
    damaged += integrity == "ok" ? 0 : 1;
    std::printf("K=%-2d %-62s opened=%s integrity=%s level=%s bossfight=%s coins=%s step=%s lost=%d\n", k,
                where.c_str(), opened ? "yes" : "NO", integrity.c_str(), level.c_str(), boss.c_str(),
                Get(actual, kCoinsKey).c_str(),
                split    ? "SPLIT"
                : before ? "not-yet"
                         : "whole",
                lost);
    if (split || lost || !opened || integrity != "ok") {
      o.keep = true;
      for (const auto& [key, value] : expected)
        if (Get(actual, key.c_str()) != value)
          std::printf("     %s: expected %s, found %s\n", key.c_str(), value.c_str(),
                      Get(actual, key.c_str()).c_str());
    }
  }
  std::printf(
      "kill-test: %d runs, %d killed at a store write, %d split steps, %d lost values, %d stores that did "
      "not open, %d integrity failures\n",
      o.kills, killed, splitSteps, lostValues, unopened, damaged);
  if (o.keep)
    std::printf("kill-test: the stores are kept in %s\n", root.string().c_str());
  else
    fs::remove_all(root);
  if (!winLevelWrite || !winBossWrite || !winKilled) {
    std::printf("kill-test: no kill landed on the win's writes; the test did not do its job\n");
    return 1;
  }
  return splitSteps || lostValues || unopened || damaged || failedRuns ? 1 : 0;
}
