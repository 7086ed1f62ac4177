/*
 * Reads the window's picture back from GL into a top-first RGBA image and writes it out as PNG.
 * Failure travels as an empty image: Capture returns one when there is no context or no area, and
 * WritePng then refuses it with a warning.
 */
#include "engine/render/Screenshot.h"

#include <epoxy/gl.h>
#include <stb/stb_image_write.h>

#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/GraphicsContext.h"

namespace engine {

std::array<uint8_t, 4> Image::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
  // Four bytes per pixel: in an image 10 wide, (3, 2) starts at (2 * 10 + 3) * 4 = 92.
  const size_t i = (static_cast<size_t>(y) * width + x) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

Image Screenshot::Capture() {
  Image img;
  GraphicsContext* ctx = GraphicsContext::Current();
  if (!ctx) return img;
  int w = 0, h = 0;
  ctx->DrawableSize(w, h);
  if (w <= 0 || h <= 0) return img;
  std::vector<uint8_t> raw(static_cast<size_t>(w) * h * 4);
  // Selects the default framebuffer and leaves it bound afterwards.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // Rows must be packed without padding, since raw has room for exactly w * h * 4 bytes.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  // GL rows start at the bottom.
  img.width = w;
  img.height = h;
  img.rgba.resize(raw.size());
  const size_t row = static_cast<size_t>(w) * 4;
  // Flips the rows: with h = 3, output row 0 comes from raw row 2.
  for (int y = 0; y < h; ++y) std::memcpy(&img.rgba[y * row], &raw[(h - 1 - y) * row], row);
  for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;  // the picture is opaque
  return img;
}

bool Screenshot::WritePng(const Image& image, const std::filesystem::path& file) {
  if (image.width <= 0 || image.height <= 0) {
    Log::Warningf("screenshot: nothing to write to {} (no picture)", file.string());
    return false;
  }
  std::error_code ec;
  // An error here is not reported by itself; the write below then fails and gives the warning.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (!stbi_write_png(file.string().c_str(), image.width, image.height, 4, image.rgba.data(),
                      image.width * 4)) {
    Log::Warningf("screenshot: cannot write {}", file.string());
    return false;
  }
  return true;
}

bool Screenshot::CaptureToFile(const std::filesystem::path& file) { return WritePng(Capture(), file); }

}  // namespace engine
