#pragma once
// MeshData: triangle mesh data shared by the renderer, the physics (convex
// hulls) and the slicer. Plain data: positions with matching normals and UVs,
// and one index list per sub-mesh (sub-mesh i is drawn with material i).
#include <cstdint>
#include <utility>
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
  /// Whether the segment a→b touches the box (slab test).
  bool IntersectsSegment(const Vec3& a, const Vec3& b) const {
    float t0 = 0.0f, t1 = 1.0f;
    const Vec3 d = b - a;
    for (int i = 0; i < 3; ++i) {
      if (d[i] > -1e-6f && d[i] < 1e-6f) {
        if (a[i] < min[i] || a[i] > max[i]) return false;
        continue;
      }
      float n = (min[i] - a[i]) / d[i], f = (max[i] - a[i]) / d[i];
      if (n > f) std::swap(n, f);
      t0 = n > t0 ? n : t0;
      t1 = f < t1 ? f : t1;
      if (t0 > t1) return false;
    }
    return true;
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
