#pragma once
// The library of procedural clips, by name:
//
//   characters: "Idle", "Walk", "Run", "Naruto", "AttackLeft", "AttackRight",
//               "BossAttack", "JumpSpin", "JumpAttack", "Fall", "Die", "Dance",
//               "Yell", "Hit", "HitLeft", "HitRight", "Talk",
//               "ZombieIdle", "ZombieWalk", "ZombieRun"
//   objects:    "PadIdle", "PadJump" (squash and stretch), "PadOpen" (pulse)
//
// Content states name their clip from this list.
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace engine::anim {

class AnimationClips {
 public:
  /// The clip of that name (exact, case-sensitive), or nullptr.
  static const AnimationClip* Find(std::string_view name);
  static std::vector<std::string> Names();
  /// Mirrors a pose left to right (swaps the L and R parts, reflects across the YZ plane).
  static void Mirror(Pose& pose);
};

}  // namespace engine::anim
