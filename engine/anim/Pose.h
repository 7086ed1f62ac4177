#pragma once
// A pose of the character rig as offsets from each part's rest pose. Clips
// write poses; the animator blends them and applies them to the rig.
//
// Clip conventions (the engine's axes): +Z forward, +Y up, +X the character's
// right. Part origins are joints (hips, neck, shoulders, hip joints), so a
// rotation swings the part about its joint. Position offsets are in units of
// the hips' rest height, so one clip fits rigs of any size.
#include <array>

#include "engine/core/Math.h"

namespace engine::anim {

/// The named parts of a character rig, found by these names under the animator.
enum class RigPart { Hips, Spine, Head, ArmL, ArmR, LegL, LegR };
inline constexpr int kRigPartCount = 7;
inline constexpr std::array<const char*, kRigPartCount> kRigPartNames{"Hips", "Spine", "Head", "ArmL",
                                                                      "ArmR", "LegL",  "LegR"};

/// Offset of one part from its rest pose: added position, rotation applied in
/// the part's own axes, scale multiplied.
struct PartPose {
  Vec3 position{0.0f};
  Quat rotation{1, 0, 0, 0};
  Vec3 scale{1.0f};
};

struct Pose {
  std::array<PartPose, kRigPartCount> parts{};
  /// The animator's own object (object clips: pads); characters leave it at rest.
  PartPose self{};

  PartPose& operator[](RigPart p) { return parts[static_cast<int>(p)]; }
  const PartPose& operator[](RigPart p) const { return parts[static_cast<int>(p)]; }
};

/// Blends two poses: t = 0 gives `a`, t = 1 gives `b`.
PartPose Blend(const PartPose& a, const PartPose& b, float t);
Pose Blend(const Pose& a, const Pose& b, float t);

}  // namespace engine::anim
