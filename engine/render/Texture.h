#pragma once
// Texture: an RGBA8 image. The pixels stay on the CPU side and are uploaded to
// the GL context on first use (and again after a new context), so textures can
// be made and kept in headless runs where nothing is ever drawn.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Texture {
 public:
  /// A texture of `width`×`height` pixels from tightly packed RGBA8 rows, top row first.
  /// Sizes below 1 give a 1×1 white texture.
  static std::shared_ptr<Texture> Create(int width, int height, const uint8_t* rgba, std::string name = {});
  /// A 1×1 texture of one colour (0..255 per channel).
  static std::shared_ptr<Texture> Solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a, std::string name = {});
  /// The shared 1×1 white texture (untextured draws use it).
  static const Texture* White();
  static std::shared_ptr<Texture> WhiteShared();

  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  const std::string& name() const { return name_; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  /// Replaces the image (same rules as Create); re-uploaded on next use.
  void SetPixels(int width, int height, const uint8_t* rgba);
  /// Linear (default) or nearest filtering.
  void SetLinearFilter(bool linear);
  /// Repeat (default) or clamp-to-edge wrapping.
  void SetRepeat(bool repeat);

  /// Binds to texture unit `unit` of the current GL context (uploading first if
  /// needed). Returns the GL name, 0 when there is no context.
  unsigned Bind(int unit) const;

 private:
  Texture() = default;
  void Upload() const;

  int width_ = 1;
  int height_ = 1;
  std::string name_;
  std::vector<uint8_t> pixels_{255, 255, 255, 255};
  bool linear_ = true;
  bool repeat_ = true;
  mutable unsigned glName_ = 0;
  mutable uint64_t glGeneration_ = 0;  // context generation the GL name belongs to
  mutable bool dirty_ = true;
};

}  // namespace engine
