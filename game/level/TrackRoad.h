#pragma once
// TrackRoad: the road along the level's track spline (the SplinePath on the
// same object). It builds a road surface following the curve and, under each
// stretch of road, static ground on the ground layer made from the same strip
// (one convex piece per piece of road), so that the runner's ground test finds
// ground exactly where road is drawn, on bends too. Stretches
// are pairs of distances along the track; between them the runner falls
// unless it jumps.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"
#include "engine/render/MaterialField.h"

class TrackRoad : public engine::Behaviour {
  SAWDASH_COMPONENT(TrackRoad)
 public:
  /// Physics layer of the ground colliders (the scene's ground mask must include it).
  static constexpr int kGroundLayer = 9;

  /// Full width of the road.
  float width = 9.0f;
  /// Depth of the ground colliders below the road surface.
  float thickness = 1.0f;
  /// Length of one piece of road along the curve.
  float segmentLength = 4.0f;
  int groundLayer = kGroundLayer;
  /// Stretches of road as (from, to) distances along the track; empty: the whole track.
  std::vector<engine::Vec2> ground;
  engine::MaterialField roadMaterial;
  /// World units of road per repeat of the road texture.
  float textureLength = 10.0f;

  /// Builds (or rebuilds) the road surface and the ground colliders.
  void Build();
  /// The stretches actually built, clamped to the track.
  const std::vector<engine::Vec2>& Stretches() const { return stretches_; }
  /// Whether a distance along the track lies on a stretch of road.
  bool HasGroundAt(float distance) const;

  void Awake() override;
  void Fields(engine::FieldVisitor& v) override;

 private:
  std::vector<engine::Vec2> stretches_;
};
