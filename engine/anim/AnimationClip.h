#pragma once
// AnimationClip: a procedural clip, a function from the phase of the clip to a
// rig pose. Clips live in the AnimationClips library and are shared.
#include <string>

#include "engine/anim/Pose.h"

namespace engine::anim {

struct AnimationClip {
  /// Writes the pose at `phase` (0..1 over the clip) into `out`, which starts at rest.
  using SampleFn = void (*)(float phase, Pose& out);

  std::string name;
  float length = 1;  ///< seconds at speed 1
  bool loop = true;  ///< the clip's own preference; a state may override it
  /// Object clips move the animator's own object (squash of a pad); character
  /// clips leave it alone, so game code can move the character freely.
  bool animatesSelf = false;
  SampleFn sample = nullptr;

  /// The pose at `normalizedTime` (clip lengths since the start): wraps when
  /// looping, holds the last pose otherwise.
  Pose Sample(float normalizedTime, bool looping) const;
};

}  // namespace engine::anim
