#pragma once
// RaycastHit: what a ray test hit. Read it at once: the collider pointer is
// not kept across frames (take a Ref<Collider> for that).
#include "engine/core/Math.h"

namespace engine {

class Collider;

struct RaycastHit {
  Vec3 point{0.0f};    ///< world position of the hit
  Vec3 normal{0.0f};   ///< unit surface normal at the hit, facing the ray
  float distance = 0;  ///< from the ray's origin to the hit
  Collider* collider = nullptr;
};

}  // namespace engine
