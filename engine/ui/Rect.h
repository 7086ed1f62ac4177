#pragma once
// Rect: an axis-aligned rectangle in canvas units (y up), as a min corner and a size.
#include "engine/core/Math.h"

namespace engine::ui {

struct Rect {
  Vec2 min{0.0f};
  Vec2 size{0.0f};

  Vec2 max() const { return min + size; }
  Vec2 center() const { return min + size * 0.5f; }
  /// Edges count as inside, so a point on the border of two touching buttons hits both.
  bool Contains(Vec2 p) const {
    return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
  }
  /// The point at normalised coordinates (0,0 = bottom left, 1,1 = top right).
  Vec2 PointAt(Vec2 normalized) const { return min + size * normalized; }
};

}  // namespace engine::ui
