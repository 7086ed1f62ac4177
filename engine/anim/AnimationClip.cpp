/*
 * Turns a clip time into a phase and has the clip's function write over a rest pose.
 */
#include "engine/anim/AnimationClip.h"

#include <cmath>

namespace engine::anim {

Pose AnimationClip::Sample(float normalizedTime, bool looping) const {
  Pose pose;
  if (!sample) return pose;
  float phase = 0;
  if (looping) {
    // Negative times wrap too: -0.25 becomes 0.75.
    phase = normalizedTime - std::floor(normalizedTime);
  } else {
    phase = math::Clamp01(normalizedTime);
  }
  sample(phase, pose);
  return pose;
}

}  // namespace engine::anim
