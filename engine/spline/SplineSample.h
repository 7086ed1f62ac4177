#pragma once
#include "engine/core/Math.h"

namespace engine {

/// A point of a spline with its frame, in world space.
struct SplineSample {
  Vec3 position{0.0f};
  Vec3 tangent = math::kForward;  ///< unit direction of travel
  Vec3 up = math::kUp;            ///< unit, perpendicular to the tangent
  /// Unit, perpendicular to both: cross(up, tangent).
  Vec3 Right() const { return glm::cross(up, tangent); }
  /// The frame as a rotation whose forward is the tangent and whose up is `up`.
  Quat Rotation() const { return math::LookRotation(tangent, up); }
};

}  // namespace engine
