#pragma once
// Small helpers of the tests that play the game frame by frame.
//
//   ASSERT_TRUE(sawdash::test::FramesUntil([&] { return Player(); }, 10.0f / kFrame, [&] { Frame(); }));
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace sawdash::test {

/// Runs `frame` until `done` holds, at most `frames` times: whether it came to hold.
template <class Done, class Frame>
bool FramesUntil(Done&& done, float frames, Frame&& frame) {
  for (int i = 0; i < static_cast<int>(frames); ++i) {
    if (done()) return true;
    frame();
  }
  return done();
}

/// The lines of a text file (none when it cannot be read).
inline std::vector<std::string> ReadLines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace sawdash::test
