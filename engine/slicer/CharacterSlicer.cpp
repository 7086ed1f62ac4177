/*
 * Spawns the blood template on the cut face of each half of a sliced character. The list starts
 * with the negative half, and the spawning step reads the side from that position, so both must
 * change together.
 */
#include "engine/slicer/CharacterSlicer.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Transform.h"

namespace engine {

SAWDASH_REGISTER_COMPONENT(CharacterSlicer);

void CharacterSlicer::Fields(FieldVisitor& v) {
  TargetSlicer::Fields(v);
  v("bloodTemplate", bloodTemplate);
}

void CharacterSlicer::OrderParts(GameObject* negative, GameObject* positive, SliceResult& result) {
  result.parts = {negative, positive};
}

void CharacterSlicer::OnPartsMade(SliceResult& result) {
  if (!bloodTemplate) return;
  for (size_t i = 0; i < result.parts.size(); ++i) {
    GameObject* part = result.parts[i].get();
    if (!part) continue;
    // The negative part's cut face looks along the plane normal, the positive part's against it.
    const Vec3 outward = i == 0 ? result.cutNormal : -result.cutNormal;
    // For a unit normal within about 8 degrees of vertical, kUp is almost parallel to it and gives
    // no usable roll, so kForward takes over.
    const Vec3 up = std::fabs(outward.y) < 0.99f ? math::kUp : math::kForward;
    GameObject* blood = Instantiate(bloodTemplate.get(), result.cutPosition, math::LookRotation(outward, up),
                                    part->transform());
    if (blood) result.bloodObjects.emplace_back(blood);
  }
}

}  // namespace engine
