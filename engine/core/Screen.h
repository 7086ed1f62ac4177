#pragma once
// The screen (window drawable or headless frame) size in pixels. The app sets
// it; input, cameras and the canvas read it.
namespace engine {

class Screen {
 public:
  static int width();
  static int height();
  static float dpiScale();
  static void Set(int width, int height, float dpiScale = 1.0f);
};

}  // namespace engine
