#pragma once
// SliceTrigger: the zone of a slice target in which a blade cuts it. It sits
// on the object of the target's trigger collider (or on the object of its
// rigid body) and passes every blade it touches to the cut rule of the
// target's slicer (TargetSlicer.h), the nearest one on its object or above.
// Contacts with any collider of its object count; the touching collider must
// be on the same object as the blade's SlicerBlade.
//
// Two switches stop cutting: disabling this component (the enabled flag), and
// `disableSlicing`, which game code sets while a target is too strong to cut.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {

class TargetSlicer;

class SliceTrigger final : public Behaviour {
  SAWDASH_COMPONENT(SliceTrigger)
 public:
  /// While set, blades passing through do not cut.
  bool disableSlicing = false;

  /// The slicer this trigger cuts for, or nullptr.
  TargetSlicer* Target() const;

  void Awake() override;
  void OnTriggerEnter(Collider* other) override;
  void OnTriggerStay(Collider* other) override;
  void Fields(FieldVisitor& v) override;

 private:
  void Offer(Collider* other);
  mutable Ref<TargetSlicer> target_;
};

}  // namespace engine
