// The executable's report modes on a copy of the content that ships two
// levels: `--level-report` prints a line per level and the summary and exits
// 0; `--economy N --report-doc FILE` writes its table between the markers of
// FILE and leaves the rest of it as written.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/content/ContentLoader.h"
#include "tests/support/GameProcess.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

using Output = sawdash::test::GameOutput;

// Runs the built executable as a child program and checks its exit status, printed text and
// written file. The fixture prepares a private content tree first, each test passes that tree with
// `--content`, and the helpers below pick the lines of one kind out of the captured text or read a
// file back whole. Expected counts and ratios follow from the two-level list the fixture writes,
// so the list and the numbers must change together.
Output Sawdash(const std::string& args) { return sawdash::test::RunSawdash(args); }

// `rfind(prefix, 0)` can match only at position 0, so "level=" skips a line such as "load=0
// level=0 kind=run", which merely contains it.
std::vector<std::string> Lines(const std::string& text, const std::string& prefix) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    if (l.rfind(prefix, 0) == 0) lines.push_back(l);
  return lines;
}

std::string Read(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Each test works in a folder named after itself, so tests of this fixture don't touch each
// other's files.
class Reports : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("sawdash-e2e-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an earlier run may have left if it ended before TearDown.
    fs::remove_all(dir);
    fs::create_directories(dir);
    content = dir / "content";
    fs::copy(engine::ContentLoader::Root(), content, fs::copy_options::recursive);
    // Replaces the level list in the copy only, leaving the source content as it was. The stream
    // is a temporary, closed at the end of the statement, so the file is complete before a test
    // starts the executable.
    std::ofstream(content / "templates" / "LevelManagerData.json")
        << R"({"name": "LevelManagerData", "components": [{"type": "LevelManagerData",
              "bossFightLevel": {"template": "BossLevel"},
              "CPIbossFightLevel": {"template": "BossLevel"},
              "levelTemplates": [{"template": "Level1"}, {"template": "Level2"}]}]})";
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir, content;
};

TEST_F(Reports, TheLevelReportPrintsALinePerLevelAndTheSummary) {
  const Output out = Sawdash("--level-report --jobs 4 --content " + content.string());
  EXPECT_EQ(out.status, 0) << out.text;
  const auto levels = Lines(out.text, "level=");
  // An assertion that stops the test, because the loop below indexes both lines.
  ASSERT_EQ(levels.size(), 2u) << out.text;
  for (int i = 0; i < 2; ++i) {
    const std::string& l = levels[static_cast<size_t>(i)];
    EXPECT_EQ(l.rfind("level=" + std::to_string(i) + " env=EnvCity wins=5/5 nosteer_wins=", 0), 0u) << l;
    for (const char* field : {" coins=", " peak=", " multiplier=", " arena=", " seconds="})
      EXPECT_NE(l.find(field), std::string::npos) << field << " in " << l;
  }
  const auto summary = Lines(out.text, "summary: ");
  ASSERT_EQ(summary.size(), 3u) << out.text;
  EXPECT_NE(summary[0].find("levels=2 won_every_seed=2/2"), std::string::npos) << summary[0];
  EXPECT_NE(summary[2].find("runs_without_result=0"), std::string::npos) << summary[2];
  EXPECT_TRUE(Lines(out.text, "run: ").empty()) << "runs are listed only when asked for";
}

TEST_F(Reports, TheEconomyRunWritesItsSectionAndKeepsTheRest) {
  const fs::path doc = dir / "levels.md";
  std::ofstream(doc)
      << "# Notes\n\nwritten by hand\n\n<!-- economy:begin -->\nstale numbers\n<!-- economy:end -->\n"
         "\nafter the table\n";
  const Output out = Sawdash("--economy 2 --report-doc " + doc.string() + " --content " + content.string());
  EXPECT_EQ(out.status, 0) << out.text;
  const auto loads = Lines(out.text, "load=");
  ASSERT_EQ(loads.size(), 2u) << out.text;
  EXPECT_EQ(loads[0].rfind("load=0 level=0 kind=run earned=", 0), 0u) << loads[0];
  const auto summary = Lines(out.text, "economy: ");
  ASSERT_EQ(summary.size(), 1u) << out.text;
  EXPECT_NE(summary[0].find("levels_won=2 loads=2"), std::string::npos) << summary[0];
  const std::string text = Read(doc);
  // Matching from position 0 pins the hand-written head, the begin marker and the new text right
  // after it in one check.
  EXPECT_EQ(text.rfind("# Notes\n\nwritten by hand\n\n<!-- economy:begin -->\nNormal levels won: 2;", 0), 0u)
      << text;
  EXPECT_EQ(text.find("stale numbers"), std::string::npos) << text;
  EXPECT_NE(text.find("| 1 | 1 | run |"), std::string::npos) << text;
  // The end marker must survive along with the text after it.
  EXPECT_NE(text.find("<!-- economy:end -->\n\nafter the table\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace e2e
