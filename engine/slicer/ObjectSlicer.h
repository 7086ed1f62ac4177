#pragma once
// ObjectSlicer: the slicer of a rigid prop. A cut (the rule and the parts are
// described in TargetSlicer.h) hands over two parts, the upper one first: the
// part whose rendered bounds have the higher centre (on a tie, the part on
// the positive side of the plane).
#include "engine/slicer/TargetSlicer.h"

namespace engine {

class ObjectSlicer final : public TargetSlicer {
  SAWDASH_COMPONENT(ObjectSlicer)
 protected:
  void OrderParts(GameObject* negative, GameObject* positive, SliceResult& result) override;
};

}  // namespace engine
