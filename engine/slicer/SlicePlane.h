#pragma once
// SlicePlane: an oriented plane, the set of points p with dot(normal, p) == distance.
// The "positive" side is the one the normal points to.
#include <cmath>

#include "engine/core/Math.h"

namespace engine {

struct SlicePlane {
  Vec3 normal{0, 1, 0};  ///< unit length for a usable plane
  float distance = 0.0f;

  /// The plane through `point` with the given normal (normalised here; a zero normal stays zero).
  static SlicePlane FromPointNormal(const Vec3& point, const Vec3& normal) {
    const float len = glm::length(normal);
    SlicePlane p;
    p.normal = len > 0.0f ? normal / len : Vec3{0.0f};
    p.distance = glm::dot(p.normal, point);
    return p;
  }
  float SignedDistance(const Vec3& p) const { return glm::dot(normal, p) - distance; }
  /// False for a zero or non-finite normal or a non-finite distance.
  bool IsUsable() const {
    const float len = glm::length(normal);
    return std::isfinite(len) && std::isfinite(distance) && std::fabs(len - 1.0f) < 1e-3f;
  }
  /// The same plane in the local space of a transform: `localToWorld` maps local points to world.
  SlicePlane ToLocal(const Mat4& localToWorld) const {
    // n·(M x + t) = d  ⇔  (Mᵀ n)·x = d − n·t, exact for any affine map.
    const glm::mat3 m(localToWorld);
    const Vec3 t(localToWorld[3]);
    Vec3 n = glm::transpose(m) * normal;
    float d = distance - glm::dot(normal, t);
    const float len = glm::length(n);
    SlicePlane p;
    if (!(len > 0.0f) || !std::isfinite(len)) {
      p.normal = Vec3{0.0f};
      p.distance = 0.0f;
      return p;
    }
    p.normal = n / len;
    p.distance = d / len;
    return p;
  }
};

}  // namespace engine
