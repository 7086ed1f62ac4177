/*
 * Turns quads into triangles, six vertices each, in one shared vertex list. The transform and
 * texture set last apply to every quad added after them, so set both before calling Quad.
 */
#include "engine/ui/UiMeshBuilder.h"

namespace engine::ui {

void UiMeshBuilder::SetTransform(const Mat4& localToCanvas, Vec2 screenSize, float scaleFactor) {
  matrix_ = localToCanvas;
  screenSize_ = screenSize;
  scale_ = scaleFactor;
}

void UiMeshBuilder::SetTexture(const Texture* texture) { texture_ = texture; }

// Canvas y points up from the screen centre while screen y grows downwards: at height 200 and
// scale 2, y 10 lands on 80.
Vec2 UiMeshBuilder::ToScreen(Vec2 local) const {
  const Vec4 c = matrix_ * Vec4(local, 0.0f, 1.0f);
  return Vec2(screenSize_.x * 0.5f + c.x * scale_, screenSize_.y * 0.5f - c.y * scale_);
}

void UiMeshBuilder::Quad(Vec2 min, Vec2 max, Vec2 uv0, Vec2 uv1, const Color& color) {
  if (color.w <= 0.0f) return;
  // Only the newest command can grow, so textures A, A, B, A give three commands and the drawing
  // order is kept.
  if (commands_.empty() || commands_.back().texture != texture_)
    commands_.push_back(UiDrawCommand{texture_, static_cast<uint32_t>(vertices_.size()), 0});
  const Vertex2D tl{ToScreen({min.x, max.y}), {uv0.x, uv0.y}, color};
  const Vertex2D tr{ToScreen({max.x, max.y}), {uv1.x, uv0.y}, color};
  const Vertex2D br{ToScreen({max.x, min.y}), {uv1.x, uv1.y}, color};
  const Vertex2D bl{ToScreen({min.x, min.y}), {uv0.x, uv1.y}, color};
  vertices_.insert(vertices_.end(), {tl, tr, br, tl, br, bl});
  commands_.back().count += 6;
}

void UiMeshBuilder::Clear() {
  vertices_.clear();
  commands_.clear();
  texture_ = nullptr;
}

}  // namespace engine::ui
