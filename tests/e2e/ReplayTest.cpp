// Determinism of whole runs, through the executable: the same seed gives the
// same level lines and state hashes, a recorded bot run replays to the same
// lines and end, and the first level's hash is pinned.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>
#include "tests/support/GameProcess.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

using sawdash::test::GameOutput;

/// Its standard output, and its errors too when asked.
GameOutput RunGame(const std::string& args, bool withErrors = false) {
  return sawdash::test::RunSawdash(args, withErrors ? "2>&1" : "2>/dev/null");
}

std::vector<std::string> LevelLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    if (l.rfind("level=", 0) == 0) lines.push_back(l);
  return lines;
}

std::string HashOf(const std::string& line) {
  std::smatch m;
  return std::regex_search(line, m, std::regex(" hash=([0-9a-f]{16})$")) ? m[1].str() : "";
}

class Replay : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("sawdash-replay-e2e-" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
           std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string DataDir(const std::string& name) const { return "--data-dir " + (dir / name).string(); }
  fs::path dir;
};

TEST_F(Replay, TheSameSeedTwiceGivesIdenticalLinesAndHashes) {
  const GameOutput a = RunGame("--headless --autoplay --levels 3 --seed 1 " + DataDir("a"));
  const GameOutput b = RunGame("--headless --autoplay --levels 3 --seed 1 " + DataDir("b"));
  EXPECT_EQ(a.status, 0);
  EXPECT_EQ(b.status, 0);
  const auto lines = LevelLines(a.text);
  ASSERT_EQ(lines.size(), 3u) << a.text;
  EXPECT_EQ(LevelLines(b.text), lines);
  for (const std::string& l : lines) EXPECT_NE(HashOf(l), "") << l;
  EXPECT_NE(HashOf(lines[0]), HashOf(lines[1])) << "each level ends in a state of its own";
}

TEST_F(Replay, ARecordedBotRunReplaysToTheSameLinesAndEnd) {
  const fs::path file = dir / "r.txt";
  const GameOutput recorded =
      RunGame("--headless --autoplay --levels 3 " + DataDir("data") + " --record " + file.string());
  ASSERT_EQ(recorded.status, 0) << recorded.text;
  const auto lines = LevelLines(recorded.text);
  ASSERT_EQ(lines.size(), 3u) << recorded.text;

  // The replay needs nothing but the file: not the data folder the run used.
  fs::remove_all(dir / "data");
  const GameOutput replayed = RunGame("--headless --replay " + file.string());
  EXPECT_EQ(replayed.status, 0) << replayed.text;
  EXPECT_EQ(LevelLines(replayed.text), lines);
  EXPECT_THAT(replayed.text, HasSubstr(", as recorded\n"));
  EXPECT_FALSE(fs::exists(dir / "data")) << "a replay never writes to the recorded run's data folder";

  // Without its finger moves the recording does not make the same run: the
  // replay is driven by the file, not by the bot that plays along.
  std::ifstream in(file);
  std::ofstream cut(dir / "cut.txt");
  int dropped = 0;
  for (std::string l; std::getline(in, l);) {
    if (l.find(" move ") != std::string::npos) {
      ++dropped;
      continue;
    }
    cut << l << "\n";
  }
  cut.close();
  ASSERT_GT(dropped, 100);
  const GameOutput otherwise = RunGame("--headless --replay " + (dir / "cut.txt").string());
  EXPECT_EQ(otherwise.status, 1) << otherwise.text;
  EXPECT_THAT(otherwise.text, HasSubstr("the run went otherwise"));
  EXPECT_NE(LevelLines(otherwise.text), lines);
}

TEST_F(Replay, ABadRecordingIsRefusedNamingItsLine) {
  std::ofstream(dir / "bad.txt") << "sawdash-recording 1\n5 wiggle 3\n";
  const GameOutput out = RunGame("--headless --replay " + (dir / "bad.txt").string(), true);
  EXPECT_EQ(out.status, 2);
  EXPECT_THAT(out.text, HasSubstr("bad.txt:2: unknown event 'wiggle'"));
  EXPECT_THAT(out.text, ::testing::Not(HasSubstr("level=")));
  const GameOutput extra = RunGame("--replay " + (dir / "bad.txt").string() + " --seed 3", true);
  EXPECT_EQ(extra.status, 2);
  EXPECT_THAT(extra.text, HasSubstr("--replay: the run's options come from the recording"));
}

// The first level of seed 1, played by the bot, pinned to its state hash:
// every object's position, the chainsaw count, the coins and the stored keys
// at the moment the level ends. A change to the shipped content, the game's
// rules or the bot changes it. When that is the intent, run
//   build/bin/sawdash --headless --autoplay --levels 1 --seed 1 --data-dir "$(mktemp -d)"
// put the printed hash here, and say in the commit what changed and why.
TEST_F(Replay, TheFirstLevelOfSeedOneEndsInItsPinnedState) {
  constexpr const char* kPinned = "a037c23750cb0824";
  const GameOutput out = RunGame("--headless --autoplay --levels 1 --seed 1 " + DataDir("data"));
  EXPECT_EQ(out.status, 0);
  const auto lines = LevelLines(out.text);
  ASSERT_EQ(lines.size(), 1u) << out.text;
  EXPECT_EQ(lines[0].rfind("level=0 kind=run result=", 0), 0u) << lines[0];
  EXPECT_EQ(HashOf(lines[0]), kPinned) << lines[0];
}

}  // namespace
}  // namespace e2e
