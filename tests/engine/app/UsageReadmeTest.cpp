// The README's table of options and `sawdash --help` list the same options
// with the same defaults, word for word.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "engine/app/CommandLine.h"

namespace engine::test {
namespace {

/// The parenthesis that names a default ("(default 60)", "(headless default: 300)"),
/// nested parentheses included; "" when none.
std::string DefaultOf(const std::string& text) {
  const size_t word = text.find("default");
  if (word == std::string::npos) return "";
  const size_t start = text.rfind('(', word);
  if (start == std::string::npos) return text.substr(word);
  int depth = 0;
  for (size_t i = start; i < text.size(); ++i) {
    depth += text[i] == '(' ? 1 : text[i] == ')' ? -1 : 0;
    if (depth == 0) return text.substr(start, i - start + 1);
  }
  return text.substr(start);
}

/// The option's name in "--ads=ready|none" or "--frames N": "--ads", "--frames".
std::string NameOf(const std::string& usage) { return usage.substr(0, usage.find_first_of(" =")); }

std::string WithoutBackticks(std::string s) {
  std::erase(s, '`');
  return s;
}

std::map<std::string, std::string> HelpDefaults() {
  std::map<std::string, std::string> out;
  std::istringstream in(UsageText());
  std::string line;
  std::getline(in, line);  // "usage: ..."
  while (std::getline(in, line)) {
    const size_t at = line.find("--");
    if (at == std::string::npos) continue;
    out[NameOf(line.substr(at))] = DefaultOf(line);
  }
  return out;
}

std::map<std::string, std::string> ReadmeDefaults() {
  const char* root = std::getenv("SAWDASH_ROOT");
  std::ifstream in(std::filesystem::path(root ? root : ".") / "README.md");
  std::map<std::string, std::string> out;
  std::string line;
  while (std::getline(in, line)) {
    // | `--frames N` | run N frames, then quit (...) |
    if (!line.starts_with("| `--")) continue;
    const size_t split = line.find(" | ");
    if (split == std::string::npos) continue;
    const std::string option = line.substr(3, line.find('`', 3) - 3);
    out[NameOf(option)] = DefaultOf(WithoutBackticks(line.substr(split + 3)));
  }
  return out;
}

TEST(UsageReadmeTest, EveryOptionHasTheSameDefaultInBoth) {
  const auto help = HelpDefaults();
  const auto readme = ReadmeDefaults();
  ASSERT_GE(help.size(), 15u) << UsageText();
  for (const auto& [name, def] : help) {
    SCOPED_TRACE(name);
    auto it = readme.find(name);
    ASSERT_NE(it, readme.end()) << "not in the README's table";
    EXPECT_EQ(it->second, def);
  }
  for (const auto& [name, def] : readme) EXPECT_TRUE(help.count(name)) << name << " is not in --help";
}

TEST(UsageReadmeTest, TheHeadlessFrameDefaultsAreTheOnesUsed) {
  // The texts name the numbers the loops use.
  EXPECT_THAT(HelpDefaults()["--frames"],
              ::testing::HasSubstr(std::to_string(AppOptions::kDefaultHeadlessFrames)));
  EXPECT_THAT(HelpDefaults()["--fps"], ::testing::HasSubstr("60"));
  EXPECT_EQ(AppOptions{}.fps, 60.0f);
}

}  // namespace
}  // namespace engine::test
