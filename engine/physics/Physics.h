#pragma once
// Physics: the queries and settings of the current runtime's physics world.
//
//   RaycastHit hit;
//   if (Physics::Raycast(origin, -up, hit, 3.0f, groundLayer)) ...
//   for (Collider* c : Physics::OverlapSphere(centre, 10.0f, checkCloseLayer)) ...
//
// Queries see every enabled collider, triggers included, whose object's layer
// is in the mask. They see colliders created, enabled, disabled or destroyed
// earlier in the same frame at once; objects moved by code are seen at their
// new place from the next frame or physics step on (SyncTransforms makes
// them current at once). A ray that starts inside a collider does not hit
// that collider.
#include <limits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

class Collider;

class Physics {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();
  /// Every layer.
  static constexpr int kAllLayers = ~0;
  /// The mask bit of a layer 0..31 (0 outside that range).
  static constexpr int LayerBit(int layer) {
    return layer >= 0 && layer < 32 ? static_cast<int>(1u << static_cast<unsigned>(layer)) : 0;
  }
  static constexpr bool InMask(int mask, int layer) { return (mask & LayerBit(layer)) != 0; }

  /// Closest hit of a ray from `origin` along `direction` (need not be unit)
  /// within `maxDistance` (kInfinity: no limit). False for no hit, a zero
  /// direction or a distance that is not positive.
  static bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                      float maxDistance = kInfinity, int layerMask = kAllLayers);
  static bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
                      int layerMask = kAllLayers);

  /// Colliders that touch or lie inside the sphere, in their creation order.
  static std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, int layerMask = kAllLayers);
  /// The same into `results` (cleared first); returns the count.
  static size_t OverlapSphere(const Vec3& center, float radius, std::vector<Collider*>& results,
                              int layerMask = kAllLayers);

  /// World gravity, default (0, -9.81, 0).
  static Vec3 gravity();
  static void SetGravity(const Vec3& g);
  /// Makes the queries see transforms changed this frame.
  static void SyncTransforms();
};

}  // namespace engine
