/*
 * Collects the blade offers made during a physics step and judges them together in a hook that
 * runs afterwards. Offer only queues; Resolve takes the queue, tests each pair with MayCut and has
 * the target's slicer cut.
 */
#include "engine/slicer/SlicerSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/slicer/SliceTrigger.h"
#include "engine/slicer/SlicerBlade.h"
#include "engine/slicer/TargetSlicer.h"

namespace engine {

SlicerSystem::SlicerSystem(Runtime& runtime) : runtime_(runtime) {
  hook_ = runtime_.AddHook(FramePhase::Physics, kHookOrder, [this] { Resolve(); });
}

// The hook's lambda captures this, so it must not outlive the system.
SlicerSystem::~SlicerSystem() { runtime_.RemoveHook(hook_); }

void SlicerSystem::Offer(SliceTrigger* trigger, SlicerBlade* blade) { offers_.push_back({trigger, blade}); }

bool SlicerSystem::MayCut(const SliceTrigger& trigger, const SlicerBlade& blade) {
  const TargetSlicer* target = trigger.Target();
  if (!target || target->IsCut() || !target->IsActiveAndEnabled()) return false;
  if (!trigger.IsActiveAndEnabled() || trigger.disableSlicing) return false;
  // Zero is refused on its own, before the identifiers are compared.
  if (!blade.IsActiveAndEnabled() || blade.SliceID() == 0) return false;
  // A blade without a collider passes this test; only a disabled or inactive one stops it.
  if (const Collider* c = blade.BladeCollider(); c && !c->IsActiveAndEnabled()) return false;
  return blade.SliceID() == target->SliceID();
}

void SlicerSystem::Resolve() {
  // Cuts create and destroy objects whose contacts may offer more: those wait for the next step.
  judging_.swap(offers_);
  offers_.clear();
  for (const OfferEntry& o : judging_) {
    SliceTrigger* trigger = o.trigger.get();
    SlicerBlade* blade = o.blade.get();
    // An earlier cut in this loop may have destroyed either object, so both references are checked
    // at their turn. A second offer for a target already cut does nothing.
    if (!trigger || !blade || !MayCut(*trigger, *blade)) continue;
    trigger->Target()->Slice(blade->CuttingPlane(), blade);
  }
  judging_.clear();
}

}  // namespace engine
