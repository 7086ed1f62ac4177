/*
 * Keeps a process-wide registry of sprites by name and paints the built-in ones pixel by pixel in
 * memory. Create and Find both make sure the built-ins are registered before they touch the
 * registry. Callers share ownership with the registry, so replacing a name leaves sprites already
 * handed out intact.
 */
#include "engine/ui/Sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "engine/render/Texture.h"

namespace engine::ui {

namespace {

using Registry = std::map<std::string, std::shared_ptr<Sprite>, std::less<>>;

// The transparent std::less<> of the map lets Find look up a string_view without building a
// std::string.
Registry& Sprites() {
  static Registry registry;
  return registry;
}

// Coverage of a disc of radius r centred in a size×size image at pixel (x, y), antialiased over one pixel.
float Disc(int x, int y, int size, float r) {
  const float c = size * 0.5f;
  const float d = std::hypot(x + 0.5f - c, y + 0.5f - c);
  // Coverage is 1 up to r - 0.5, one half at exactly r and 0 from r + 0.5, measured from the
  // pixel's centre.
  return std::clamp(r - d + 0.5f, 0.0f, 1.0f);
}

std::shared_ptr<Texture> DrawCoin() {
  constexpr int kSize = 64;
  std::vector<uint8_t> px(kSize * kSize * 4);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const float outer = Disc(x, y, kSize, 31.0f);
      const float inner = Disc(x, y, kSize, 23.0f);
      // A lighter upper-left half gives the face some relief.
      const float light = std::clamp(1.0f - (x + y) / float(2 * kSize), 0.0f, 1.0f);
      const float rimR = 214, rimG = 140, rimB = 20;
      // At the centre, pixel (32, 32), light is 0.5, so the face is (255, 216, 70). Where inner is
      // 0 the rim colour remains, even under transparent pixels, so filtered edges do not darken.
      const float faceR = 255, faceG = 196 + 40 * light, faceB = 40 + 60 * light;
      uint8_t* p = &px[(y * kSize + x) * 4];
      p[0] = static_cast<uint8_t>(rimR + (faceR - rimR) * inner);
      p[1] = static_cast<uint8_t>(rimG + (faceG - rimG) * inner);
      p[2] = static_cast<uint8_t>(rimB + (faceB - rimB) * inner);
      p[3] = static_cast<uint8_t>(255 * outer);
    }
  }
  return Texture::Create(kSize, kSize, px.data(), "Coin");
}

std::shared_ptr<Texture> DrawCircle() {
  constexpr int kSize = 128;
  std::vector<uint8_t> px(kSize * kSize * 4, 255);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      px[(y * kSize + x) * 4 + 3] = static_cast<uint8_t>(255 * Disc(x, y, kSize, 63.0f));
  return Texture::Create(kSize, kSize, px.data(), "Circle");
}

std::shared_ptr<Texture> DrawRoundedRect() {
  constexpr int kSize = 64;
  constexpr float kRadius = 24.0f;
  std::vector<uint8_t> px(kSize * kSize * 4, 255);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // Distance outside the inner square whose corners are rounded by the radius.
      const float cx = std::clamp(x + 0.5f, kRadius, kSize - kRadius);
      const float cy = std::clamp(y + 0.5f, kRadius, kSize - kRadius);
      const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
      px[(y * kSize + x) * 4 + 3] = static_cast<uint8_t>(255 * std::clamp(kRadius - d + 0.5f, 0.0f, 1.0f));
    }
  }
  return Texture::Create(kSize, kSize, px.data(), "RoundedRect");
}

void RegisterBuiltIns() {
  static bool done = false;
  if (done) return;
  // Must be set before the calls below, because Create calls this function again and would recurse
  // without end.
  done = true;
  Sprite::Create("Coin", DrawCoin());
  Sprite::Create("Circle", DrawCircle());
  // The border of 26 covers the 24-pixel corner curve, so only fully opaque pixels are stretched.
  Sprite::Create("RoundedRect", DrawRoundedRect())->border = Vec4(26.0f);
  Sprite::Create("White", Texture::WhiteShared());
}

}  // namespace

std::shared_ptr<Sprite> Sprite::Create(std::string name, std::shared_ptr<Texture> texture, Vec2 uvMin,
                                       Vec2 uvMax) {
  // Runs first so that a caller's own "Coin" replaces the built-in one instead of being
  // overwritten by it later.
  RegisterBuiltIns();
  auto s = std::shared_ptr<Sprite>(new Sprite());
  s->name_ = std::move(name);
  s->texture_ = texture ? std::move(texture) : Texture::WhiteShared();
  s->uvMin_ = uvMin;
  s->uvMax_ = uvMax;
  // A sprite without a name is not registered and lives only as long as its holders.
  if (!s->name_.empty()) Sprites()[s->name_] = s;
  return s;
}

std::shared_ptr<Sprite> Sprite::Find(std::string_view name) {
  RegisterBuiltIns();
  auto& reg = Sprites();
  auto it = reg.find(name);
  return it == reg.end() ? nullptr : it->second;
}

Vec2 Sprite::pixelSize() const {
  // The absolute value keeps the size positive when uvMin and uvMax are swapped to mirror the
  // picture.
  return Vec2(std::abs(uvMax_.x - uvMin_.x) * texture_->width(),
              std::abs(uvMax_.y - uvMin_.y) * texture_->height());
}

float Sprite::aspect() const {
  const float w = std::abs(uvMax_.x - uvMin_.x) * texture_->width();
  const float h = std::abs(uvMax_.y - uvMin_.y) * texture_->height();
  return h > 0 ? w / h : 1.0f;
}

}  // namespace engine::ui
