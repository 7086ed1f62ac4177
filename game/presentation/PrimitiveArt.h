#pragma once
// PrimitiveArt: the one helper the procedural looks share — a coloured
// primitive part (a mesh of MeshLibrary on the shared "Solid" material,
// tinted) made under a parent, in the parent's local space.
#include <string>

#include "engine/core/Math.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

class PrimitiveArt {
 public:
  /// A part named `name` under `parent`: `mesh` ("Box", "Sphere", "Cylinder",
  /// "Capsule", "Cone", "Quad", "Disc") at `position`, turned by `euler`
  /// degrees, scaled by `scale`, tinted `color` ("#rrggbb" or "#rrggbbaa").
  static engine::GameObject* Part(engine::Transform* parent, const std::string& name, const char* mesh,
                                  const engine::Vec3& position, const engine::Vec3& scale, const char* color,
                                  const engine::Vec3& euler = engine::Vec3(0.0f));
  /// "#rrggbb" or "#rrggbbaa" as a colour; white when it is neither.
  static engine::Color Hex(const char* color);
};
