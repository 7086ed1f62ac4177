/*
 * Draws an image as one quad, or as up to nine when it is sliced. The sprite name is the lasting
 * state, and the sprite pointer is a cache that sprite() refreshes when the two disagree. Build
 * picks the path: plain colour without a sprite, sliced when there is a border, otherwise a single
 * quad.
 */
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/core/Fields.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiMeshBuilder.h"

namespace engine::ui {

SAWDASH_REGISTER_COMPONENT(Image);

std::shared_ptr<Sprite> Image::sprite() const {
  if (spriteName_.empty()) return nullptr;
  // A failed lookup is tried again on the next use, and a name changed through Fields replaces the
  // cached sprite here.
  if (!sprite_ || sprite_->name() != spriteName_) sprite_ = Sprite::Find(spriteName_);
  return sprite_;
}

void Image::SetSprite(std::shared_ptr<Sprite> sprite) {
  sprite_ = std::move(sprite);
  spriteName_ = sprite_ ? sprite_->name() : std::string();
}

void Image::SetSprite(const std::string& name) {
  spriteName_ = name;
  // Dropping the cache forces a fresh lookup, even if the name is the same as before.
  sprite_ = nullptr;
}

void Image::Build(UiMeshBuilder& out, const Rect& rect, const Color& color) {
  const std::shared_ptr<Sprite> s = sprite();
  if (!s) {
    out.SetTexture(nullptr);
    out.Quad(rect.min, rect.max(), color);
    return;
  }
  out.SetTexture(s->texture());
  if (type == Type::Sliced && s->border != Vec4(0.0f)) {
    BuildSliced(out, rect, color, *s);
    return;
  }
  Vec2 min = rect.min, max = rect.max();
  if (preserveAspect && rect.size.x > 0 && rect.size.y > 0) {
    const float aspect = s->aspect();
    Vec2 size = rect.size;
    // A 200×100 rectangle with a square sprite has ratio 2 > 1, so the width shrinks to 100 and
    // the quad sits centred with 50 units free on each side.
    if (size.x / size.y > aspect)
      size.x = size.y * aspect;
    else
      size.y = size.x / aspect;
    min = rect.center() - size * 0.5f;
    max = min + size;
  }
  out.Quad(min, max, s->uvMin(), s->uvMax(), color);
}

void Image::BuildSliced(UiMeshBuilder& out, const Rect& rect, const Color& color, const Sprite& s) const {
  const float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : 1.0f;
  // Borders in canvas units, shrunk together when the rectangle is smaller than both.
  Vec2 lo(s.border.x / ppu, s.border.y / ppu), hi(s.border.z / ppu, s.border.w / ppu);
  for (int a = 0; a < 2; ++a) {
    const float total = lo[a] + hi[a];
    if (total > rect.size[a] && total > 0) {
      // Borders of 30 and 30 in a width of 40 get k = 40 / 60 and become 20 each, so the corners
      // meet without overlapping.
      const float k = std::max(0.0f, rect.size[a]) / total;
      lo[a] *= k;
      hi[a] *= k;
    }
  }
  const Vec2 px = s.pixelSize();
  const Vec2 uvSpan = s.uvMax() - s.uvMin();
  // Three columns and rows of positions (y up) and texture coordinates (v down).
  const float xs[4] = {rect.min.x, rect.min.x + lo.x, rect.max().x - hi.x, rect.max().x};
  const float ys[4] = {rect.min.y, rect.min.y + lo.y, rect.max().y - hi.y, rect.max().y};
  // Texture cuts use the unshrunk borders in sprite pixels, so squeezed corners still show their
  // whole artwork.
  const float us[4] = {s.uvMin().x, s.uvMin().x + uvSpan.x * s.border.x / px.x,
                       s.uvMax().x - uvSpan.x * s.border.z / px.x, s.uvMax().x};
  const float vs[4] = {s.uvMax().y, s.uvMax().y - uvSpan.y * s.border.y / px.y,
                       s.uvMin().y + uvSpan.y * s.border.w / px.y, s.uvMin().y};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      // Skips empty columns and rows, such as a side without a border or a middle squeezed to
      // nothing.
      if (xs[col + 1] <= xs[col] || ys[row + 1] <= ys[row]) continue;
      out.Quad(Vec2(xs[col], ys[row]), Vec2(xs[col + 1], ys[row + 1]), Vec2(us[col], vs[row + 1]),
               Vec2(us[col + 1], vs[row]), color);
    }
}

void Image::Fields(FieldVisitor& v) {
  Graphic::Fields(v);
  v("sprite", spriteName_);
  v("imageType", type);  // "type" names the component in content files
  v("pixelsPerUnit", pixelsPerUnit);
  v("preserveAspect", preserveAspect);
}

}  // namespace engine::ui
