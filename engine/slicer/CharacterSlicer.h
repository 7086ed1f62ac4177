#pragma once
// CharacterSlicer: the slicer of a character (a zombie, the boss's body). A
// cut (the rule and the parts are described in TargetSlicer.h) bakes the
// character's rig in its current pose into one mesh, so each part shows the
// pose it was cut in. The parts come in plane order: the part on the
// negative side of the cutting plane first. Each part gets a copy of
// `bloodTemplate` (when set) at the cut position, parented to the part and
// facing out of its cut face; the result lists them in part order, with the
// world position of the cut.
#include "engine/core/Ref.h"
#include "engine/slicer/TargetSlicer.h"

namespace engine {

class CharacterSlicer final : public TargetSlicer {
  SAWDASH_COMPONENT(CharacterSlicer)
 public:
  /// Spawned on each part at the cut (its +Z along the cut face's outward normal).
  Ref<GameObject> bloodTemplate;

  void Fields(FieldVisitor& v) override;

 protected:
  void OrderParts(GameObject* negative, GameObject* positive, SliceResult& result) override;
  void OnPartsMade(SliceResult& result) override;
};

}  // namespace engine
