#pragma once
// Image: a coloured rectangle, optionally showing a sprite. A panel is an
// Image (or a bare RectTransform) with children. The colour's alpha fades it;
// the behaviour's enabled flag switches its drawing and hit testing only, so
// its children and its object stay active.
#include <memory>
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

class Sprite;

class Image final : public Graphic {
  SAWDASH_COMPONENT(Image)
 public:
  enum class Type { Simple, Sliced };
  /// Sliced: the sprite's border corners keep their size (scaled by
  /// `pixelsPerUnit`), the middle stretches — rounded panels of any size.
  Type type = Type::Simple;
  /// Sprite pixels per canvas unit for sliced borders (2 halves the corners).
  float pixelsPerUnit = 1.0f;
  /// Keeps the sprite's proportions inside the rectangle (centred; simple images).
  bool preserveAspect = false;

  /// The sprite shown, or nullptr for a plain colour.
  std::shared_ptr<Sprite> sprite() const;
  void SetSprite(std::shared_ptr<Sprite> sprite);
  /// By registered name (Sprite::Find); an unknown name shows a plain colour.
  void SetSprite(const std::string& name);
  const std::string& spriteName() const { return spriteName_; }

  void Build(UiMeshBuilder& out, const Rect& rect, const Color& color) override;
  void Fields(FieldVisitor& v) override;

 private:
  void BuildSliced(UiMeshBuilder& out, const Rect& rect, const Color& color, const Sprite& sprite) const;
  std::string spriteName_;
  mutable std::shared_ptr<Sprite> sprite_;  // resolved from spriteName_ on use
};

}  // namespace engine::ui
