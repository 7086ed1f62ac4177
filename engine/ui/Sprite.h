#pragma once
// Sprite: a named picture for images and text icons — a texture and the part
// of it to show. Sprites are found by name, so that content files and copies
// made by Instantiate refer to them as plain texts. A few are drawn by code
// and always exist: "Coin" (the inline coin icon), "Circle" (a white disc),
// "RoundedRect" (a white rounded panel with 9-slice borders for sliced
// images) and "White" (a plain white square).
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace engine {
class Texture;
}

namespace engine::ui {

class Sprite {
 public:
  /// Makes a sprite and registers it under `name` (replacing an older one of
  /// that name). uvMin is the top-left corner of the part shown, uvMax the
  /// bottom right, in texture coordinates (0,0 = top left of the texture).
  static std::shared_ptr<Sprite> Create(std::string name, std::shared_ptr<Texture> texture,
                                        Vec2 uvMin = Vec2(0.0f), Vec2 uvMax = Vec2(1.0f));
  /// The sprite registered under `name`, or nullptr.
  static std::shared_ptr<Sprite> Find(std::string_view name);
  static std::shared_ptr<Sprite> Coin() { return Find("Coin"); }

  const std::string& name() const { return name_; }
  const Texture* texture() const { return texture_.get(); }
  Vec2 uvMin() const { return uvMin_; }
  Vec2 uvMax() const { return uvMax_; }
  /// Width over height of the part shown, in texture pixels.
  float aspect() const;
  /// Size of the part shown, in texture pixels.
  Vec2 pixelSize() const;
  /// 9-slice borders in texture pixels (left, bottom, right, top): a sliced
  /// image keeps the corners at this size and stretches the middle.
  Vec4 border{0.0f};

 private:
  Sprite() = default;
  std::string name_;
  std::shared_ptr<Texture> texture_;
  Vec2 uvMin_{0.0f}, uvMax_{1.0f};
};

}  // namespace engine::ui
