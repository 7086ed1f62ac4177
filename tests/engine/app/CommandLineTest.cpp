/*
 * Feeds argument lists to ParseCommandLine and checks the options and the error text it returns.
 * An empty error means success, so most tests assert that before they read the options, while bad
 * input is matched by a fragment of the message. The last tests cover the usage text and the
 * default data folder, which is worked out from environment variables and so needs them set and
 * put back.
 */
#include "engine/app/CommandLine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace engine::test {
namespace {

using ::testing::HasSubstr;

TEST(CommandLineTest, DefaultsWithNoArguments) {
  auto parsed = ParseCommandLine(std::vector<std::string>{});
  EXPECT_TRUE(parsed.error.empty());
  EXPECT_FALSE(parsed.options.headless);
  EXPECT_EQ(parsed.options.frames, 0);
  EXPECT_FLOAT_EQ(parsed.options.fps, 60);
  EXPECT_EQ(parsed.options.seed, 1u);
  EXPECT_EQ(parsed.options.width, 720);
  EXPECT_EQ(parsed.options.height, 1280);
  EXPECT_FLOAT_EQ(parsed.options.tapRate, AppOptions::kDefaultTapRate);
}

// Both ends of the range, 0 and 30, are accepted; the bad input test below holds the values just
// outside it, -1 and 31.
TEST(CommandLineTest, TheBotsTapRate) {
  struct Case {
    std::vector<std::string> args;
    float rate;
  } cases[] = {{{"--tap-rate", "2.5"}, 2.5f}, {{"--tap-rate=0"}, 0.0f}, {{"--tap-rate", "30"}, 30.0f}};
  for (const auto& c : cases) {
    auto parsed = ParseCommandLine(c.args);
    ASSERT_TRUE(parsed.error.empty()) << parsed.error;
    EXPECT_FLOAT_EQ(parsed.options.tapRate, c.rate) << c.args[0];
  }
}

// A value may follow as the next argument or after an equals sign, and both forms can be mixed on
// one line with flags that take none.
TEST(CommandLineTest, FlagsAndValuesInBothSpellings) {
  auto parsed =
      ParseCommandLine(std::vector<std::string>{"--headless", "--frames", "120", "--fps=30", "--seed", "42",
                                                "--data-dir=/tmp/sd", "--autoplay", "--levels", "3"});
  ASSERT_TRUE(parsed.error.empty()) << parsed.error;
  const auto& o = parsed.options;
  EXPECT_TRUE(o.headless);
  EXPECT_TRUE(o.autoplay);
  EXPECT_EQ(o.frames, 120);
  EXPECT_FLOAT_EQ(o.fps, 30);
  EXPECT_EQ(o.seed, 42u);
  EXPECT_EQ(o.levels, 3);
  EXPECT_EQ(o.dataDir, std::filesystem::path("/tmp/sd"));
}

TEST(CommandLineTest, ScreenshotFrameAndSize) {
  auto parsed = ParseCommandLine(std::vector<std::string>{"--headless", "--screenshot", "shot.png", "--frame",
                                                          "12", "--size", "360x640"});
  ASSERT_TRUE(parsed.error.empty()) << parsed.error;
  // --frame fills the same field as --frames, so 12 is read back from frames.
  EXPECT_EQ(parsed.options.frames, 12);
  // Width comes before the x and height after it.
  EXPECT_EQ(parsed.options.width, 360);
  EXPECT_EQ(parsed.options.height, 640);
  EXPECT_EQ(parsed.options.screenshotPath, std::filesystem::path("shot.png"));
}

TEST(CommandLineTest, RecordReplayAndProfileKeepTheCommandLineAsGiven) {
  const std::vector<std::string> args = {"--headless", "--record", "r.txt", "--replay=s.txt", "--profile"};
  auto parsed = ParseCommandLine(args);
  ASSERT_TRUE(parsed.error.empty()) << parsed.error;
  EXPECT_EQ(parsed.options.recordPath, std::filesystem::path("r.txt"));
  EXPECT_EQ(parsed.options.replayPath, std::filesystem::path("s.txt"));
  EXPECT_TRUE(parsed.options.profile);
  // The list is kept word for word, so "--replay=s.txt" stays one argument and is not split into
  // name and value.
  EXPECT_EQ(parsed.options.arguments, args);
  // An empty value after the equals sign and a value that is absent altogether are separate errors
  // with different wording.
  EXPECT_THAT(ParseCommandLine(std::vector<std::string>{"--record="}).error,
              HasSubstr("--record: expected a file name"));
  EXPECT_THAT(ParseCommandLine(std::vector<std::string>{"--replay"}).error,
              HasSubstr("--replay: expected FILE"));
}

TEST(CommandLineTest, ReportModes) {
  auto parsed = ParseCommandLine(std::vector<std::string>{"--level-report", "--jobs", "4", "--report-doc",
                                                          "docs/levels.md", "--economy=60"});
  ASSERT_TRUE(parsed.error.empty()) << parsed.error;
  EXPECT_TRUE(parsed.options.levelReport);
  EXPECT_EQ(parsed.options.jobs, 4);
  // The number given to --economy lands in economyLevels, and zero is refused below, so a run that
  // asks for it has at least one level.
  EXPECT_EQ(parsed.options.economyLevels, 60);
  EXPECT_EQ(parsed.options.reportDoc, std::filesystem::path("docs/levels.md"));
  EXPECT_FALSE(ParseCommandLine(std::vector<std::string>{}).options.levelReport);
  EXPECT_THAT(ParseCommandLine(std::vector<std::string>{"--economy", "0"}).error,
              HasSubstr("--economy: expected"));
  EXPECT_THAT(ParseCommandLine(std::vector<std::string>{"--jobs", "many"}).error,
              HasSubstr("--jobs: expected"));
  EXPECT_THAT(ParseCommandLine(std::vector<std::string>{"--report-doc="}).error,
              HasSubstr("--report-doc: expected"));
}

TEST(CommandLineTest, AdOutcomesForScriptedRuns) {
  auto parsed = ParseCommandLine(std::vector<std::string>{"--ads=none", "--ads-reward=earned"});
  ASSERT_TRUE(parsed.error.empty()) << parsed.error;
  // "none" is read as ads not being ready.
  EXPECT_FALSE(parsed.options.ads.ready);
  EXPECT_EQ(parsed.options.ads.reward, ui::AdOverlayOptions::Outcome::Earned);
  // Set because --ads-reward was on the line, apart from the outcome it chose.
  EXPECT_TRUE(parsed.options.adsRewardGiven);
  // An outcome word outside the known ones is an error, not a silent default.
  EXPECT_FALSE(ParseCommandLine(std::vector<std::string>{"--ads-reward=maybe"}).error.empty());
}

TEST(CommandLineTest, BadInputIsAnErrorNamingTheOption) {
  struct Case {
    std::vector<std::string> args;
    const char* fragment;
  } cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--frames"}, "--frames: expected N"},
      {{"--frames", "ten"}, "--frames: expected a number"},
      {{"--frames", "-5"}, "--frames: expected a number"},
      {{"--fps", "60fps"}, "--fps: expected a number"},
      {{"--fps", "0"}, "--fps: expected a number"},
      {{"--fps", "nan"}, "--fps: expected a number"},  // from_chars reads it; no range holds it
      {{"--seed", "x1"}, "--seed: expected a whole number"},
      {{"--headless=yes"}, "--headless: takes no value"},
      {{"--data-dir="}, "--data-dir: expected a folder"},
      {{"headless"}, "unknown option 'headless'"},
      {{"--size", "720"}, "--size: expected WxH"},
      {{"--size", "10x10"}, "--size: expected WxH"},
      {{"--size", "axb"}, "--size: expected WxH"},
      {{"--tap-rate", "fast"}, "--tap-rate: expected a number from 0"},
      {{"--tap-rate", "-1"}, "--tap-rate: expected a number from 0"},
      {{"--tap-rate", "31"}, "--tap-rate: expected a number from 0"},
  };
  // The rows separate kinds of failure. "--frames" with nothing after it asks for N, while "ten"
  // and "-5" are refused as numbers. "60fps" shows that trailing text spoils a number, and "10x10"
  // that a well-formed size can still be out of range. An option without its dashes is unknown.
  for (const auto& c : cases) {
    auto parsed = ParseCommandLine(c.args);
    EXPECT_THAT(parsed.error, HasSubstr(c.fragment)) << c.args[0];
  }
}

TEST(CommandLineTest, UsageListsEveryOption) {
  const std::string usage = UsageText();
  // The names are listed by hand, so a new option is covered here only once it is added.
  for (const char* name :
       {"--headless", "--frames", "--fps", "--seed", "--data-dir", "--dump-prefs", "--check-content",
        "--autoplay", "--screenshot", "--tap-rate", "--record", "--replay", "--profile"})
    EXPECT_THAT(usage, HasSubstr(name));
}

TEST(CommandLineTest, DataDirFollowsXdgThenHome) {
  const char* savedXdg = std::getenv("XDG_DATA_HOME");
  // Copied into a string because the pointer from getenv may no longer hold the old value after
  // setenv.
  std::string keep = savedXdg ? savedXdg : "";
  setenv("XDG_DATA_HOME", "/srv/data", 1);
  EXPECT_EQ(DefaultDataDir(), std::filesystem::path("/srv/data/sawdash"));
  // With XDG_DATA_HOME gone the folder comes from HOME, with .local/share put before the game's
  // own name.
  unsetenv("XDG_DATA_HOME");
  setenv("HOME", "/home/player", 1);
  EXPECT_EQ(DefaultDataDir(), std::filesystem::path("/home/player/.local/share/sawdash"));
  // Only needed if the variable was there at the start; otherwise the unsetenv above has already
  // left it as it was.
  if (savedXdg) setenv("XDG_DATA_HOME", keep.c_str(), 1);
}

}  // namespace
}  // namespace engine::test
