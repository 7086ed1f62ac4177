#pragma once
// UiMeshBuilder: collects the interface's triangles in screen pixels, split
// into draw commands by texture. Graphics add quads in their own local space;
// the builder maps them through the element's matrix and the canvas scale.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Renderer2D.h"

namespace engine {
class Texture;
}

namespace engine::ui {

struct UiDrawCommand {
  const Texture* texture;  ///< nullptr: untextured (the white texture)
  uint32_t first;
  uint32_t count;
};

class UiMeshBuilder {
 public:
  /// Element-local → canvas units, and the canvas → screen mapping.
  void SetTransform(const Mat4& localToCanvas, Vec2 screenSize, float scaleFactor);
  void SetTexture(const Texture* texture);
  /// A quad from local `min` (bottom left) to `max` (top right); uv0 is the
  /// texture coordinate of the top-left corner, uv1 of the bottom right.
  void Quad(Vec2 min, Vec2 max, Vec2 uv0, Vec2 uv1, const Color& color);
  void Quad(Vec2 min, Vec2 max, const Color& color) { Quad(min, max, Vec2(0.0f), Vec2(1.0f), color); }

  const std::vector<Vertex2D>& vertices() const { return vertices_; }
  const std::vector<UiDrawCommand>& commands() const { return commands_; }
  void Clear();

 private:
  Vec2 ToScreen(Vec2 local) const;

  Mat4 matrix_{1.0f};
  Vec2 screenSize_{0.0f};
  float scale_ = 1.0f;
  const Texture* texture_ = nullptr;
  std::vector<Vertex2D> vertices_;
  std::vector<UiDrawCommand> commands_;
};

}  // namespace engine::ui
