/*
 * Blends two poses by running the single-part Blend on each rig part and on self, all with the
 * same t, which is passed on unclamped.
 */
#include "engine/anim/Pose.h"

namespace engine::anim {

PartPose Blend(const PartPose& a, const PartPose& b, float t) {
  PartPose out;
  out.position = glm::mix(a.position, b.position, t);
  out.rotation = math::Slerp(a.rotation, b.rotation, t);
  out.scale = glm::mix(a.scale, b.scale, t);
  return out;
}

Pose Blend(const Pose& a, const Pose& b, float t) {
  Pose out;
  for (int i = 0; i < kRigPartCount; ++i) out.parts[i] = Blend(a.parts[i], b.parts[i], t);
  out.self = Blend(a.self, b.self, t);
  return out;
}

}  // namespace engine::anim
