#pragma once
// Screenshot: reads the current framebuffer back and writes it as a PNG
// (stb_image_write). Call it after the frame's Render phase and before the
// buffers are swapped.
#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace engine {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  ///< rows top first
  /// The pixel at (x, y) from the top left as RGBA bytes; zeros outside.
  std::array<uint8_t, 4> At(int x, int y) const;
};

class Screenshot {
 public:
  /// The whole drawable of the current context; empty without a context.
  static Image Capture();
  /// Writes an image as PNG; false (with a warning naming the file) on failure.
  static bool WritePng(const Image& image, const std::filesystem::path& file);
  /// Capture() then WritePng().
  static bool CaptureToFile(const std::filesystem::path& file);
};

}  // namespace engine
