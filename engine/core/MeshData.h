#pragma once
// MeshData: triangle mesh data shared by the renderer, the physics (convex
// hulls) and the slicer. Plain data: positions with matching normals and UVs,
// and one index list per sub-mesh (sub-mesh i is drawn with material i).
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct Bounds {
  Vec3 min{0.0f};
  Vec3 max{0.0f};
  Vec3 center() const { return (min + max) * 0.5f; }
  Vec3 size() const { return max - min; }
  Vec3 extents() const { return (max - min) * 0.5f; }
  void Encapsulate(const Vec3& p) {
    min = glm::min(min, p);
    max = glm::max(max, p);
  }
};

struct MeshData {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Vec2> uvs;
  std::vector<std::vector<uint32_t>> submeshes;  ///< triangle lists into the vertex arrays

  size_t VertexCount() const { return positions.size(); }
  size_t TriangleCount() const {
    size_t n = 0;
    for (auto& s : submeshes) n += s.size() / 3;
    return n;
  }
  Bounds ComputeBounds() const {
    Bounds b;
    if (positions.empty()) return b;
    b.min = b.max = positions[0];
    for (auto& p : positions) b.Encapsulate(p);
    return b;
  }
};

}  // namespace engine
