// Runs the real executable headless, as `make play` does without a display.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "engine/services/KeyValueStore.h"
#include "tests/support/GameProcess.h"

namespace engine::test {
namespace {

struct RunResult {
  // No run has filled this in yet; -1 keeps it apart from the 0, 1 and 2 that the tests expect of
  // a real exit.
  int status = -1;
  std::string output;
};

// Test binaries and the game are built into the same bin/ folder.
using sawdash::test::GameBinary;

RunResult RunGame(const std::string& args) {
  // Error output is merged into the text, so a test can match a message whichever stream it went
  // to. It also makes the exact comparisons of --dump-prefs output stricter: one stray log line
  // would break them.
  const sawdash::test::GameOutput run = sawdash::test::RunSawdash(args, "2>&1");
  return {run.status, run.text};
}

class HeadlessRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes GoogleTest skip the test body, so a binary that was not built
    // is reported once, with its path, and not as a puzzling exit status.
    ASSERT_TRUE(std::filesystem::exists(GameBinary())) << GameBinary();
    // CTest runs tests in parallel: each needs its own folder.
    dir_ =
        std::filesystem::temp_directory_path() /
        ("sawdash-headless-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an interrupted earlier run left behind. The folder is only removed here, not
    // created, so a test starts with no data folder at all and makes one itself if it needs it.
    std::filesystem::remove_all(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string DataDir() const { return "--data-dir " + dir_.string(); }
  std::filesystem::path dir_;
};

TEST_F(HeadlessRunTest, RunsTheGivenFramesAndExitsCleanly) {
  auto r = RunGame("--headless --frames 90 " + DataDir());
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_THAT(r.output, ::testing::HasSubstr("after 90 frames"));
  // The folder did not exist before the run, so the game must have created both it and the store.
  EXPECT_TRUE(std::filesystem::exists(dir_ / "prefs.db"));
}

TEST_F(HeadlessRunTest, ProfilePrintsEveryPhaseOfTheFramesRun) {
  auto r = RunGame("--headless --frames 40 --profile " + DataDir());
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_THAT(r.output, ::testing::HasSubstr("frame profile: 40 frames"));
  // The match includes the line break, the two-space indent and the space after the name. Without
  // them "update" would be found inside "late-update" or "fixed-update" and a missing phase would
  // go unnoticed.
  for (const char* phase : {"input", "update", "tweens", "routines", "late-update", "fixed-update", "physics",
                            "render", "end-of-frame"})
    EXPECT_THAT(r.output, ::testing::HasSubstr(std::string("\n  ") + phase + " ")) << phase;
  EXPECT_THAT(RunGame("--headless --frames 5 " + DataDir()).output,
              ::testing::Not(::testing::HasSubstr("frame profile")));
}

TEST_F(HeadlessRunTest, ARecordingThatCannotBeWrittenStopsTheRun) {
  // The folders "no" and "such" do not exist, and the recorder must refuse the path instead of
  // playing five frames that nobody records.
  auto r = RunGame("--headless --frames 5 --record " + (dir_ / "no" / "such" / "r.txt").string() + " " +
                   DataDir());
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.output, ::testing::HasSubstr("r.txt: the recording cannot be written"));
}

TEST_F(HeadlessRunTest, UnknownOptionPrintsUsageAndExitsWithTwo) {
  auto r = RunGame("--no-such-thing");
  EXPECT_EQ(r.status, 2);
  EXPECT_THAT(r.output, ::testing::HasSubstr("usage: sawdash"));
}

TEST_F(HeadlessRunTest, ShippedContentPassesTheValidator) {
  auto r = RunGame("--check-content");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_THAT(r.output, ::testing::HasSubstr("0 problem(s)"));
}

TEST_F(HeadlessRunTest, DumpPrefsPrintsSortedKeyValueLines) {
  {
    // The inner scope ends this store's life before the game process opens the same file.
    KeyValueStore store;
    ASSERT_TRUE(store.Open(dir_ / "prefs.db"));
    // Written in the order V, L, C, so the C, L, V of the expected output can only come from
    // sorting.
    store.SetInt("VIRTUALLEVEL", 4);
    store.SetString("LASTTIME", "2026-12-23");
    store.SetFloat("COINMULT", 1.5f);
  }
  auto r = RunGame("--dump-prefs " + DataDir());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "COINMULT=1.5\nLASTTIME=2026-12-23\nVIRTUALLEVEL=4\n");
}

// Every file of a folder with its size and a hash of its bytes.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& dir) {
  // Keyed by file name, so the order in which the folder is listed does not matter. Comparing two
  // maps shows a created, a moved and a changed file alike.
  std::map<std::string, std::string> out;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // std::hash values are only comparable within one process; that is enough, as both snapshots
    // of a comparison are taken here.
    out[entry.path().filename().string()] =
        std::to_string(bytes.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(bytes));
  }
  return out;
}

// A diagnostic must never change the store it shows: it used to move a file
// it could not read aside.
TEST_F(HeadlessRunTest, DumpPrefsChangesCreatesAndMovesNoFile) {
  std::filesystem::create_directories(dir_);
  {
    KeyValueStore store;
    ASSERT_TRUE(store.Open(dir_ / "prefs.db"));
    store.SetInt("COINS", 40);
  }
  auto before = Snapshot(dir_);
  auto r = RunGame("--dump-prefs " + DataDir());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "COINS=40\n");
  EXPECT_EQ(Snapshot(dir_), before) << "a store closed cleanly";

  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // snapshot reads it.
  std::ofstream(dir_ / "prefs.db", std::ios::trunc) << "a note, not a database";
  before = Snapshot(dir_);
  r = RunGame("--dump-prefs " + DataDir());
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_THAT(r.output, ::testing::HasSubstr("cannot read the store"));
  EXPECT_EQ(Snapshot(dir_), before) << "an unreadable file stays where it is";
}

TEST_F(HeadlessRunTest, DumpPrefsOnAFreshFolder) {
  auto r = RunGame("--dump-prefs " + DataDir());
  EXPECT_EQ(r.status, 0);
  EXPECT_THAT(r.output,
              ::testing::HasSubstr("no stored values yet"));  // on stderr, so KEY=VALUE output stays clean
}

}  // namespace
}  // namespace engine::test
