#pragma once
// MeshBuilder: the procedural primitives the art is made of. Sizes match the
// usual unit primitives: Box 1×1×1, Sphere diameter 1, Cylinder diameter 1 and
// height 2, Capsule diameter 1 and height 2, Plane 10×10 facing up, Quad 1×1
// facing −Z, Disc diameter 1 facing up, Cone diameter 1 and height 1 (tip up).
// All are centred on the origin (the Cone's base at y = 0).
//
// Triangles wind so that cross(b − a, c − a) points out of the surface.
#include <memory>
#include <string_view>

#include "engine/core/MeshData.h"

namespace engine {

class MeshBuilder {
 public:
  static MeshData Box(Vec3 size = Vec3(1.0f));
  // Segment counts stay low: the software renderer shades vertices on one thread.
  static MeshData Sphere(float radius = 0.5f, int segments = 12, int rings = 8);
  static MeshData Cylinder(float radius = 0.5f, float height = 2.0f, int segments = 12);
  static MeshData Capsule(float radius = 0.5f, float height = 2.0f, int segments = 12, int capRings = 3);
  static MeshData Plane(float size = 10.0f, int cells = 1);
  static MeshData Quad(float size = 1.0f);
  static MeshData Disc(float radius = 0.5f, int segments = 24);
  static MeshData Cone(float radius = 0.5f, float height = 1.0f, int segments = 16);
  /// A primitive by name ("Box"/"Cube", "Sphere", "Cylinder", "Capsule",
  /// "Plane", "Quad", "Disc", "Cone"); false when the name is unknown.
  static bool ByName(std::string_view name, MeshData& out);
  /// Recomputes smooth normals from the triangles (area weighted).
  static void RecalculateNormals(MeshData& mesh);
};

}  // namespace engine
