#include "engine/ui/Image.h"

#include "engine/core/Fields.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiMeshBuilder.h"

namespace engine::ui {

SAWDASH_REGISTER_COMPONENT(Image);

std::shared_ptr<Sprite> Image::sprite() const {
  if (spriteName_.empty()) return nullptr;
  if (!sprite_ || sprite_->name() != spriteName_) sprite_ = Sprite::Find(spriteName_);
  return sprite_;
}

void Image::SetSprite(std::shared_ptr<Sprite> sprite) {
  sprite_ = std::move(sprite);
  spriteName_ = sprite_ ? sprite_->name() : std::string();
}

void Image::SetSprite(const std::string& name) {
  spriteName_ = name;
  sprite_ = nullptr;
}

void Image::Build(UiMeshBuilder& out, const Rect& rect, const Color& color) {
  const std::shared_ptr<Sprite> s = sprite();
  if (!s) {
    out.SetTexture(nullptr);
    out.Quad(rect.min, rect.max(), color);
    return;
  }
  Vec2 min = rect.min, max = rect.max();
  if (preserveAspect && rect.size.x > 0 && rect.size.y > 0) {
    const float aspect = s->aspect();
    Vec2 size = rect.size;
    if (size.x / size.y > aspect)
      size.x = size.y * aspect;
    else
      size.y = size.x / aspect;
    min = rect.center() - size * 0.5f;
    max = min + size;
  }
  out.SetTexture(s->texture());
  out.Quad(min, max, s->uvMin(), s->uvMax(), color);
}

void Image::Fields(FieldVisitor& v) {
  Graphic::Fields(v);
  v("sprite", spriteName_);
  v("preserveAspect", preserveAspect);
}

}  // namespace engine::ui
