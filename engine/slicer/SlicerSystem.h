#pragma once
// SlicerSystem: applies the cut rule once per physics step. Slice triggers
// offer the blades they touch while the step's contacts are delivered; after
// all of them (Physics hook order kHookOrder) each offer is judged and the
// first one that passes cuts its target. Judging after the delivery makes
// the rule independent of the order of the contacts: a blade handed its
// identifier by a contact of the same step cuts in that step.
#include <vector>

#include "engine/core/Ref.h"
#include "engine/slicer/MeshCutter.h"

namespace engine {

class Runtime;
class SliceTrigger;
class SlicerBlade;

class SlicerSystem {
 public:
  /// After the physics step and its contacts (order 0).
  static constexpr int kHookOrder = 100;

  explicit SlicerSystem(Runtime& runtime);
  ~SlicerSystem();
  SlicerSystem(const SlicerSystem&) = delete;
  SlicerSystem& operator=(const SlicerSystem&) = delete;

  /// A blade touches a slice trigger in this step.
  void Offer(SliceTrigger* trigger, SlicerBlade* blade);
  /// Judges the offers of this step and cuts (the hook calls it).
  void Resolve();
  /// Whether the rule lets `blade` cut through `trigger` now.
  static bool MayCut(const SliceTrigger& trigger, const SlicerBlade& blade);
  /// The runtime's cutter (its scratch tables are reused by every cut).
  MeshCutter& cutter() { return cutter_; }

 private:
  struct OfferEntry {
    Ref<SliceTrigger> trigger;
    Ref<SlicerBlade> blade;
  };
  Runtime& runtime_;
  int hook_ = 0;
  std::vector<OfferEntry> offers_, judging_;
  MeshCutter cutter_;
};

}  // namespace engine
