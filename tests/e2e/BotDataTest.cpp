// The bot through the executable on data folders a real player could bring:
// a returning player's offline income, every stored value at its extremes,
// and content whose gameplay scene does not load.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/content/ContentLoader.h"
#include "engine/services/KeyValueStore.h"
#include "game/economy/OfflineIncome.h"
#include "game/framework/StoredKeys.h"
#include "tests/support/GameProcess.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
namespace keys = Norvel::StoredKeys;

fs::path TestDir(const std::string& name) {
  return fs::temp_directory_path() /
         ("sawdash-botdata-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
          "-" + name + "-" + std::to_string(::getpid()));
}

struct GameOutput {
  int status = -1;
  std::string out;
  std::string err;
};

GameOutput RunGame(const std::string& args, const fs::path& errFile) {
  const sawdash::test::GameOutput run = sawdash::test::RunSawdash(args, "2>'" + errFile.string() + "'");
  GameOutput r;
  r.status = run.status;
  r.out = run.text;
  std::ifstream in(errFile);
  std::stringstream text;
  text << in.rdbuf();
  r.err = text.str();
  return r;
}

/// The bot's result lines that are whole and well formed.
std::vector<std::string> ResultLines(const std::string& text) {
  static const std::regex line(
      R"(level=-?\d+ kind=(run result=(win|lose) chainsaws=-?\d+ coins=-?\d+ multiplier=[^ ]+ arena=\d+/\d+|boss result=(win|lose) boss=-?\d+ health=-?\d+/\d+ coins=-?\d+) seconds=\d+\.\d\d hash=[0-9a-f]{16})");
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    if (std::regex_match(l, line)) lines.push_back(l);
  return lines;
}

int Count(const std::string& text, const std::string& fragment) {
  int n = 0;
  for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) ++n;
  return n;
}

/// One stored value: a number of the key's type, or text.
struct Value {
  enum class Kind { Number, Text, Absent } kind;
  double number = 0.0;
  std::string text;
};

/// The keys a game's store holds, by type: the catalogue's, and every key a
/// fresh run of one level wrote (the per-behaviour and per-target ones).
struct KeySet {
  std::vector<std::string> ints, floats, texts;
};

KeySet EveryStoredKey() {
  KeySet set;
  set.ints = {keys::kCoins.name,      keys::kVirtualLevel.name,    keys::kBossFight.name,
              keys::kLevelCount.name, keys::kZombieTypeIndex.name, keys::kBossIndex.name,
              keys::kStartLevel.name, keys::kOfflineIncome.name};
  set.floats = {keys::kResistanceTime.name, keys::kPowerLevel.name, keys::kEnergyCapacityLevel.name};
  set.texts = {keys::kLastLogin.name};
  const fs::path dir = TestDir("fresh");
  fs::remove_all(dir);
  const GameOutput fresh =
      RunGame("--headless --autoplay --levels 1 --data-dir " + dir.string(), dir.string() + ".err");
  EXPECT_EQ(fresh.status, 0) << fresh.err;
  engine::KeyValueStore store;
  EXPECT_TRUE(store.Open(dir / "prefs.db"));
  auto known = [&](const std::string& k) {
    for (const auto* list : {&set.ints, &set.floats, &set.texts})
      if (std::find(list->begin(), list->end(), k) != list->end()) return true;
    return false;
  };
  int perTarget = 0, firstStart = 0;
  for (const auto& e : store.Entries()) {
    if (known(e.key)) continue;
    // Every other key is one of the catalogue's patterns, and an int.
    perTarget += e.key.rfind(keys::kSliceableListPrefix.name, 0) == 0;
    firstStart += e.key.starts_with("is-") && e.key.ends_with("-first-start");
    set.ints.push_back(e.key);
  }
  EXPECT_EQ(set.ints.size(), 8u + static_cast<size_t>(perTarget + firstStart))
      << "a key outside the catalogue";
  EXPECT_GT(perTarget, 0) << "the arena's targets are stored";
  EXPECT_EQ(firstStart, 1);
  fs::remove_all(dir);
  fs::remove(dir.string() + ".err");
  return set;
}

/// A data folder whose store holds `number` (or `text`) under every number
/// key and `lastLogin` as the stored quit time.
void WriteStore(const fs::path& dir, const KeySet& set, const Value& number, const Value& lastLogin) {
  fs::remove_all(dir);
  engine::KeyValueStore store;
  ASSERT_TRUE(store.Open(dir / "prefs.db"));
  auto put = [&](const std::string& key, const Value& v, bool isFloat) {
    switch (v.kind) {
      case Value::Kind::Absent:
        break;
      case Value::Kind::Text:
        store.SetString(key, v.text);
        break;
      case Value::Kind::Number:
        if (isFloat)
          store.SetFloat(key, static_cast<float>(v.number));
        else
          store.SetInt(key, static_cast<int>(v.number));
        break;
    }
  };
  for (const auto& k : set.ints) put(k, number, false);
  for (const auto& k : set.floats) put(k, number, true);
  for (const auto& k : set.texts) put(k, lastLogin, false);
}

Value Number(double n) { return {Value::Kind::Number, n, {}}; }
Value Text(std::string t) { return {Value::Kind::Text, 0.0, std::move(t)}; }
const Value kAbsent{Value::Kind::Absent, 0.0, {}};

constexpr int kLevels = 3;

TEST(BotData, ClaimsTheOfflineIncomeOfAReturningPlayerAndPlaysOn) {
  // Back after two hours: the panel pays the 30-minute cap of offline-income level 1.
  const fs::path dir = TestDir("back");
  const auto away = OfflineIncome::Now() - std::chrono::hours(2);
  WriteStore(dir, KeySet{{}, {}, {keys::kLastLogin.name}}, kAbsent,
             Text(OfflineIncome::FormatLocalTime(away)));
  const GameOutput run =
      RunGame("--headless --autoplay --levels 1 --data-dir " + dir.string(), dir.string() + ".err");
  EXPECT_EQ(run.status, 0) << run.err;
  const auto lines = ResultLines(run.out);
  ASSERT_EQ(lines.size(), 1u) << run.out << run.err;
  EXPECT_EQ(Count(run.err, "RunBot: claimed the offline income"), 1) << run.err;
  // The income is in the balance: a fresh run of the same level ends with that much less.
  const fs::path freshDir = TestDir("fresh");
  fs::remove_all(freshDir);
  const GameOutput fresh =
      RunGame("--headless --autoplay --levels 1 --data-dir " + freshDir.string(), freshDir.string() + ".err");
  ASSERT_EQ(ResultLines(fresh.out).size(), 1u) << fresh.err;
  auto coins = [](const std::string& line) {
    std::smatch m;
    return std::regex_search(line, m, std::regex(" coins=(-?\\d+) ")) ? std::stoi(m[1]) : INT_MIN;
  };
  EXPECT_EQ(coins(lines[0]) - coins(ResultLines(fresh.out)[0]),
            OfflineIncome::Income(keys::kOfflineIncome.defaultValue, OfflineIncome::kMaxMinutes));
  for (const fs::path& d : {dir, freshDir}) {
    fs::remove_all(d);
    fs::remove(d.string() + ".err");
  }
}

TEST(BotData, PlaysItsLevelsToTheEndWithEveryStoredValueAtAnExtreme) {
  const KeySet set = EveryStoredKey();
  struct Case {
    const char* name;
    Value number;     ///< under every number key
    Value lastLogin;  ///< the stored quit time
    int claims;       ///< offline incomes the bot claims: only a quit long past pays
  } cases[] = {
      {"zero", Number(0), Number(0), 0},
      {"minus-one", Number(-1), Number(-1), 0},
      {"int-min", Number(INT_MIN), Number(INT_MIN), 0},
      {"int-max", Number(INT_MAX), Number(INT_MAX), 0},
      {"garbage", Text("#!garbage; DROP TABLE prefs;--\xff"), Text("#!garbage\xff"), 0},
      {"far-past", kAbsent, Text("01/01/0001 00:00:00"), 1},
      {"far-past-max-income", Number(INT_MAX), Text("01/01/1970 00:00:00"), 1},
      {"far-future", kAbsent, Text("12/31/9999 23:59:59"), 0},
      {"far-future-min", Number(INT_MIN), Text("12/31/9999 23:59:59"), 0},
  };
  std::vector<std::future<GameOutput>> runs;
  for (const Case& c : cases) {
    const fs::path dir = TestDir(c.name);
    WriteStore(dir, set, c.number, c.lastLogin);
    runs.push_back(std::async(std::launch::async, [dir] {
      return RunGame(
          "--headless --autoplay --levels " + std::to_string(kLevels) + " --data-dir " + dir.string(),
          dir.string() + ".err");
    }));
  }
  for (size_t i = 0; i < runs.size(); ++i) {
    const GameOutput run = runs[i].get();
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(run.status, 0) << run.err.substr(run.err.size() > 2000 ? run.err.size() - 2000 : 0);
    EXPECT_EQ(ResultLines(run.out).size(), static_cast<size_t>(kLevels)) << run.out;
    EXPECT_EQ(Count(run.err, "Headless run failed"), 0);
    EXPECT_EQ(Count(run.err, "RunBot: claimed the offline income"), cases[i].claims);
    const fs::path dir = TestDir(cases[i].name);
    fs::remove_all(dir);
    fs::remove(dir.string() + ".err");
  }
}

TEST(BotData, LeavesAnArenaItCannotClearInTimeByTheFinishButton) {
  // Zombies that resist for ages and coins enough for energy without end: the
  // arena cannot be cleared, and the level still ends, by the finish pad.
  const fs::path dir = TestDir("slow");
  fs::remove_all(dir);
  {
    engine::KeyValueStore store;
    ASSERT_TRUE(store.Open(dir / "prefs.db"));
    store.SetFloat(keys::kResistanceTime.name, 1e9f);
    store.SetInt(keys::kCoins.name, INT_MAX);
  }
  const GameOutput run =
      RunGame("--headless --autoplay --levels 1 --data-dir " + dir.string(), dir.string() + ".err");
  EXPECT_EQ(run.status, 0) << run.err;
  const auto lines = ResultLines(run.out);
  ASSERT_EQ(lines.size(), 1u) << run.out;
  EXPECT_NE(lines[0].find(" result=win "), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find(" arena=0/8 "), std::string::npos) << lines[0];
  std::smatch seconds;
  ASSERT_TRUE(std::regex_search(lines[0], seconds, std::regex(" seconds=(\\d+)")));
  // The road, the bot's time among the zombies, the walk to the finish pad and the panel.
  EXPECT_LT(std::stoi(seconds[1]), 60 + 150 + 40) << lines[0];
  fs::remove_all(dir);
  fs::remove(dir.string() + ".err");
}

// A copy of the shipped content, one fault put in by `edit`, played by the
// bot for `levels` levels on a fresh data folder; the folders go afterwards.
GameOutput RunOnBrokenContent(const std::string& name, int levels,
                              const std::function<void(const fs::path& content)>& edit) {
  const fs::path content = TestDir(name);
  fs::remove_all(content);
  fs::copy(engine::ContentLoader::Root(), content, fs::copy_options::recursive);
  edit(content);
  const fs::path data = TestDir(name + "-data");
  fs::remove_all(data);
  const GameOutput run = RunGame("--headless --autoplay --levels " + std::to_string(levels) + " --content " +
                                     content.string() + " --data-dir " + data.string(),
                                 data.string() + ".err");
  for (const fs::path& d : {content, data}) fs::remove_all(d);
  fs::remove(data.string() + ".err");
  return run;
}

TEST(BotData, AGameplaySceneThatDoesNotLoadEndsTheRunWithItsLine) {
  // The gameplay scene cut short.
  const GameOutput run = RunOnBrokenContent("content", 1, [](const fs::path& content) {
    std::ofstream(content / "scenes" / "Gameplay.json", std::ios::trunc) << "{\"objects\": [";
  });
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_TRUE(ResultLines(run.out).empty()) << run.out;
  EXPECT_EQ(Count(run.err, "Headless run failed"), 1) << run.err;
  EXPECT_EQ(Count(run.err, "Headless run failed: scene 1 ('Gameplay') failed to load\n"), 1) << run.err;
}

TEST(BotData, ALevelListNamingAMissingTemplateSkipsThatLevelAndPlaysOn) {
  // The second level of the list renamed to one that does not exist.
  const GameOutput run = RunOnBrokenContent("missing-level", 2, [](const fs::path& content) {
    const fs::path list = content / "templates" / "LevelManagerData.json";
    std::ifstream in(list);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const std::string from = "\"template\": \"Level2\"";
    ASSERT_NE(text.find(from), std::string::npos);
    text.replace(text.find(from), from.size(), "\"template\": \"Level99\"");
    std::ofstream(list, std::ios::trunc) << text;
  });
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Count(run.err,
                  "LevelManagerData.json: components[0].levelTemplates[1]: unknown template "
                  "\"Level99\"; the reference is left empty"),
            1)
      << run.err;
  // The first and the third level are played; the missing one counts as passed.
  const auto lines = ResultLines(run.out);
  ASSERT_EQ(lines.size(), 2u) << run.out;
  EXPECT_EQ(lines[0].rfind("level=0 kind=run result=win ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("level=2 kind=run result=", 0), 0u) << lines[1];
}

}  // namespace
}  // namespace e2e
