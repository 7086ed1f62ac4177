#pragma once
// GateLook: tells a gate that adds from one that takes away by shape, not
// only by the red and blue of its panel (about one player in twelve cannot
// tell red from green). Above a gate that raises the count (adds, or
// multiplies by 1 or more) stands an arrow pointing up; above one that
// lowers it (subtracts, divides, multiplies by less than 1) an arrow pointing
// down, and a row of spikes runs along its panel's top edge. The label keeps
// its sign ("+8", "-4", "x2"). Built once, before the first frame, from the
// gate's operation and value.
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"

class GateLook : public engine::Behaviour {
  SAWDASH_COMPONENT(GateLook)
 public:
  static constexpr const char* kParts = "GateLook";

  /// Whether the gate on this object raises the count.
  bool Raises() const;
  /// Builds the arrow (and the spikes) unless they are there.
  void Build();

  void Start() override;
  void Fields(engine::FieldVisitor& v) override;
};
