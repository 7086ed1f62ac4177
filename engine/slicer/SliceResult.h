#pragma once
// SliceResult: what one finished cut produced, as handed to the listeners of
// a slicer's onSliceFinished.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class SlicerBlade;

struct SliceResult {
  /// The part objects in the slicer's order (ObjectSlicer: upper part first;
  /// CharacterSlicer: the part on the negative side of the plane first).
  std::vector<Ref<GameObject>> parts;
  /// Blood objects spawned on the parts (CharacterSlicer), one per part, in part order.
  std::vector<Ref<GameObject>> bloodObjects;
  /// World position of the cut: the centre of the cut face.
  Vec3 cutPosition{0.0f};
  /// World normal of the cutting plane (the blade's up).
  Vec3 cutNormal{0, 1, 0};
  /// The blade that cut, when a blade did.
  Ref<SlicerBlade> blade;
};

}  // namespace engine
