// The same kind of picture through the game executable: `sawdash --screenshot`
// renders a content scene holding a canvas with a button, a slider and a
// rich-text label, and the PNG is checked at a few pixels.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace engine::ui::test {

namespace fs = std::filesystem;

class AppScreenshotTest : public ::testing::Test {
 protected:
  struct Picture {
    int w = 0, h = 0;
    unsigned char* px = nullptr;
    ~Picture() { stbi_image_free(px); }
    std::array<int, 3> At(float canvasX, float canvasY) const {
      // 540×960 window: half the 1080×1920 reference, canvas origin at the centre, y up.
      const int x = static_cast<int>(270 + canvasX * 0.5f), y = static_cast<int>(480 - canvasY * 0.5f);
      const unsigned char* p = px + (static_cast<size_t>(y) * w + x) * 4;
      return {p[0], p[1], p[2]};
    }
  };
  static bool Near(std::array<int, 3> c, int r, int g, int b, int tol = 24) {
    return std::abs(c[0] - r) <= tol && std::abs(c[1] - g) <= tol && std::abs(c[2] - b) <= tol;
  }
};

TEST_F(AppScreenshotTest, ShowcaseSceneThroughTheGameExecutable) {
  // The executable is built beside this test binary.
  std::error_code ec;
  const fs::path bin = fs::read_symlink("/proc/self/exe", ec).parent_path();
  const char* root = std::getenv("SAWDASH_ROOT");
  if (ec || !root || !fs::exists(bin / "sawdash")) GTEST_SKIP() << "the sawdash executable is not built";
  const fs::path dir = fs::temp_directory_path() / ("sawdash_ui_shot_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path png = dir / "showcase.png";
  const std::string cmd = "SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} ALSOFT_DRIVERS=null '" +
                          (bin / "sawdash").string() + "' --screenshot '" + png.string() + "' --content '" +
                          (fs::path(root) / "tests/engine/ui/showcase").string() + "' --data-dir '" +
                          dir.string() + "' --frame 3 --size 540x960 > '" + (dir / "log.txt").string() +
                          "' 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

  Picture pic;
  int channels = 0;
  pic.px = stbi_load(png.string().c_str(), &pic.w, &pic.h, &channels, 4);
  ASSERT_NE(pic.px, nullptr);
  ASSERT_EQ(pic.w, 540);
  ASSERT_EQ(pic.h, 960);
  EXPECT_TRUE(Near(pic.At(-500, 900), 0x1a, 0x26, 0x59));  // background
  EXPECT_TRUE(Near(pic.At(-280, 560), 0x33, 0xcc, 0x4d));  // the button beside its label
  EXPECT_TRUE(Near(pic.At(-300, 0), 0xff, 0x8c, 0x1a));    // slider fill, value 0.6 (ends at x = 80)
  EXPECT_TRUE(Near(pic.At(300, 0), 0x80, 0x80, 0x80));     // the rest of the track
  int white = 0;                                           // the "PLAY" label's glyphs
  for (float x = -250; x < 250; x += 2)
    for (float y = 450; y < 550; y += 2) white += Near(pic.At(x, y), 255, 255, 255, 30) ? 1 : 0;
  EXPECT_GT(white, 500);
  int gold = 0;  // the coin icon after "10" on the label's second line
  for (float x = 0; x < 300; x += 2)
    for (float y = -520; y < -380; y += 2) {
      const auto c = pic.At(x, y);
      gold += c[0] > 200 && c[1] > 140 && c[1] < 235 && c[2] < 120 ? 1 : 0;
    }
  EXPECT_GT(gold, 300);
  fs::remove_all(dir);
}

}  // namespace engine::ui::test
