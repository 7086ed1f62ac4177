#pragma once
// SlicerBlade: the cutting blade. It sits on the object of the blade's
// cutting collider and carries the slice identifier of the one target it may
// cut now (handed over by game code when the blade touches a target). Its
// cutting plane is the blade's flat plane: through the centre of its
// collider, with the blade's local up as the normal, so a blade held flat
// cuts horizontally.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/slicer/SlicePlane.h"

namespace engine {

class Collider;

class SlicerBlade final : public Behaviour {
  SAWDASH_COMPONENT(SlicerBlade)
 public:
  /// The identifier of the target this blade may cut; 0 (the start) cuts nothing.
  int SliceID() const { return sliceID_; }
  void SetSliceID(int id) { sliceID_ = id; }

  /// The collider on this object (the first one), or nullptr.
  Collider* BladeCollider() const;
  /// The cutting plane in world space.
  SlicePlane CuttingPlane() const;

  void Awake() override;

 private:
  int sliceID_ = 0;
  mutable Ref<Collider> collider_;
};

}  // namespace engine
