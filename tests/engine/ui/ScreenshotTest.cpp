// Renders a canvas with a button, a slider and a rich-text label through the
// real GL path (offscreen, Mesa) and checks the picture at a few pixels.
#include <epoxy/gl.h>

#include <cstdlib>
#include <filesystem>

#include "engine/render/GraphicsContext.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/support/OffscreenContext.h"

namespace engine::ui::test {

namespace {
constexpr int kW = 540, kH = 960;  // half the reference size: one pixel is two canvas units

bool Near(std::array<uint8_t, 4> px, int r, int g, int b, int tol = 24) {
  return std::abs(px[0] - r) <= tol && std::abs(px[1] - g) <= tol && std::abs(px[2] - b) <= tol;
}
std::string Rgb(std::array<uint8_t, 4> px) {
  return std::to_string(px[0]) + "," + std::to_string(px[1]) + "," + std::to_string(px[2]);
}
}  // namespace

class ScreenshotTest : public UiFixture {
 protected:
  void SetUp() override {
    ctx = sawdash::test::OpenOffscreenContext(kW, kH, {.highDpi = false});
    if (!ctx) GTEST_SKIP() << "no GL context on this machine";
  }
  Image* Box(const char* name, Vec2 center, Vec2 size, Color color, Transform* parent = nullptr) {
    auto* img = Element(name, center, size, parent)->AddComponent<Image>();
    img->color = color;
    return img;
  }
  engine::Image Render() {
    for (int i = 0; i < 2; ++i) {
      glViewport(0, 0, Screen::width(), Screen::height());
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      rt_.Frame(1 / 60.f);
    }
    return Screenshot::Capture();
  }
  /// Canvas point → pixel of the 540×960 picture.
  static Vec2 Pic(Vec2 c) { return Vec2(270 + c.x * 0.5f, 480 - c.y * 0.5f); }
  static std::array<uint8_t, 4> At(const engine::Image& img, Vec2 canvasPoint) {
    const Vec2 p = Pic(canvasPoint);
    return img.At(static_cast<int>(p.x), static_cast<int>(p.y));
  }

  std::unique_ptr<GraphicsContext> ctx;
};

TEST_F(ScreenshotTest, CanvasWithButtonSliderAndRichTextLabel) {
  Image* bg = Box("Background", {0, 0}, {0, 0}, Color(0.1f, 0.15f, 0.35f, 1));
  bg->rectTransform()->Stretch();

  Image* playImage = Box("Play", {0, 500}, {600, 180}, Color(0.2f, 0.8f, 0.3f, 1));
  auto* play = playImage->gameObject()->AddComponent<Button>();
  auto* playLabel = Element("Label", {0, 0}, {600, 180}, play->transform())->AddComponent<Text>();
  playLabel->fontSize = 100;
  playLabel->SetText("PLAY");

  Image* offImage = Box("Off", {0, 250}, {600, 180}, Color(0.2f, 0.8f, 0.3f, 1));
  offImage->gameObject()->AddComponent<Button>()->SetInteractable(false);

  Image* track = Box("Slider", {0, 0}, {800, 60}, Color(0.5f, 0.5f, 0.5f, 1));
  Image* fill = Box("Fill", {0, 0}, {0, 0}, Color(1.0f, 0.55f, 0.1f, 1), track->transform());
  auto* slider = track->gameObject()->AddComponent<Slider>();
  slider->fillRect = fill->rectTransform();
  slider->SetInteractable(false);  // a bar: not draggable, and without a handle nothing is greyed
  slider->SetValue(0.6f);

  auto* label = Element("Cash", {0, -400}, {1000, 400})->AddComponent<Text>();
  label->fontSize = 120;
  label->SetText("<size=50%>Lv</size>7\n10<sprite=0>");

  const engine::Image pic = Render();
  ASSERT_EQ(pic.width, kW);
  ASSERT_EQ(pic.height, kH);
  // Kept beside the test binary for a look at what was checked.
  std::error_code ec;
  const std::filesystem::path exeDir = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
  const std::filesystem::path out =
      (ec ? std::filesystem::temp_directory_path() : exeDir) / "ui_screenshot.png";
  EXPECT_TRUE(Screenshot::WritePng(pic, out));

  EXPECT_TRUE(Near(At(pic, {-500, 900}), 26, 38, 89)) << Rgb(At(pic, {-500, 900}));  // background
  EXPECT_TRUE(Near(At(pic, {-280, 560}), 51, 204, 77))
      << Rgb(At(pic, {-280, 560}));  // the button, off its label
  // The non-interactable button is greyed (tinted and half transparent over the background).
  const auto off = At(pic, {-280, 300});
  EXPECT_LT(off[1], 140) << Rgb(off);
  EXPECT_GT(off[1], 60) << Rgb(off);
  EXPECT_TRUE(Near(At(pic, {-300, 0}), 255, 140, 26)) << Rgb(At(pic, {-300, 0}));  // slider fill at 0.6
  EXPECT_TRUE(Near(At(pic, {50, 0}), 255, 140, 26)) << Rgb(At(pic, {50, 0}));      // the fill ends at x = 80
  EXPECT_TRUE(Near(At(pic, {300, 0}), 128, 128, 128)) << Rgb(At(pic, {300, 0}));   // past the fill: the track

  // The button label and the big label draw white glyphs where the layout put them.
  auto whiteIn = [&](Vec2 a, Vec2 b) {
    int n = 0;
    const Vec2 p0 = Pic(a), p1 = Pic(b);
    for (int y = int(p1.y); y < int(p0.y); ++y)
      for (int x = int(p0.x); x < int(p1.x); ++x) n += Near(pic.At(x, y), 255, 255, 255, 30) ? 1 : 0;
    return n;
  };
  EXPECT_GT(whiteIn({-250, 450}, {250, 550}), 500);
  EXPECT_EQ(whiteIn({-500, 600}, {-320, 700}), 0);  // outside the button: no glyphs
  EXPECT_GT(whiteIn({-500, -600}, {500, -200}), 1500);

  // The inline coin icon shows gold at its centre.
  const TextLayout& layout = label->Layout();
  ASSERT_FALSE(layout.quads().empty());
  const TextQuad& coin = layout.quads().back();
  ASSERT_TRUE(coin.sprite);
  const Vec2 coinCenter = (coin.min + coin.max) * 0.5f + Vec2(0, -400);
  const auto gold = At(pic, coinCenter);
  EXPECT_GT(gold[0], 200) << Rgb(gold);
  EXPECT_GT(gold[1], 140) << Rgb(gold);
  EXPECT_LT(gold[2], 120) << Rgb(gold);
  // "Lv" is drawn smaller than "7": the first line's small glyphs stay below the 7's top.
  EXPECT_GT(layout.quads()[2].max.y - layout.quads()[2].min.y,
            1.5f * (layout.quads()[0].max.y - layout.quads()[0].min.y));
}

}  // namespace engine::ui::test
