/*
 * Turns collider contacts into offers of a blade to SlicerSystem, which judges them later in the
 * step. Nothing is cut inside a contact callback.
 */
#include "engine/slicer/SliceTrigger.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/slicer/SlicerBlade.h"
#include "engine/slicer/SlicerSystem.h"
#include "engine/slicer/TargetSlicer.h"

namespace engine {

SAWDASH_REGISTER_COMPONENT(SliceTrigger);

void SliceTrigger::Awake() {
  target_ = GetComponentInParent<TargetSlicer>();
  Runtime::Current().System<SlicerSystem>();  // its hook in place before the first contact
}

TargetSlicer* SliceTrigger::Target() const {
  // Looks again whenever the reference is empty, so a slicer that was not there at Awake is still
  // found.
  if (!target_) target_ = GetComponentInParent<TargetSlicer>();
  return target_.get();
}

void SliceTrigger::OnTriggerEnter(Collider* other) { Offer(other); }
// Offering again while the contact lasts lets a blade that gets its identifier after entering
// still cut.
void SliceTrigger::OnTriggerStay(Collider* other) { Offer(other); }

void SliceTrigger::Offer(Collider* other) {
  if (!other) return;
  if (SlicerBlade* blade = other->gameObject()->GetComponent<SlicerBlade>())
    Runtime::Current().System<SlicerSystem>().Offer(this, blade);
}

void SliceTrigger::Fields(FieldVisitor& v) { v("disableSlicing", disableSlicing); }

}  // namespace engine
