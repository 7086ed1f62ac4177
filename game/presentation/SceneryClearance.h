#pragma once
// SceneryClearance: keeps the level's scenery out of the road and out of the
// camera's view of the runner. The scenery sets are laid out once for every
// level, but each level's track bends its own way, so a building can stand
// on the road or between the camera and the runner on a bend (the screen
// then shows nothing but its wall). Once the level's track exists, every
// piece of every scenery set under this object (a direct child of a set:
// a building, a dune, a pine) that rises above the road and comes within
// `roadMargin` of the road or `sightMargin` of a line of sight is moved
// straight away from the track until it is clear, or hidden when no place
// within `maxShift` is. The sets' ground is stretched to reach under the
// whole track.
//
// Lines of sight: at every `step` units along the track, from the camera at
// each of `cameraOffsets` (and at the camera's own pose in the scene)
// relative to the runner's camera follow point, to the runner's chest with
// its body at the middle and both steering limits of the road.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"
#include "engine/core/MeshData.h"

namespace engine {
class SplinePath;
class GameObject;
}  // namespace engine

class SceneryClearance : public engine::Behaviour {
  SAWDASH_COMPONENT(SceneryClearance)
 public:
  /// Free space kept beside the road's edges, units.
  float roadMargin = 1.5f;
  /// Free space kept around each line of sight, units.
  float sightMargin = 1.2f;
  /// Spacing of the lines of sight along the track, units.
  float step = 1.0f;
  /// How far a piece may move before it is hidden instead, units.
  float maxShift = 40.0f;
  /// Pieces whose top stays this low above the track are ground, not walls.
  float groundHeight = 0.3f;
  /// Ground reaches this far beyond the track on every side, units.
  float groundMargin = 120.0f;
  /// Camera positions relative to the follow point besides the scene's own
  /// (the menu view and the side view of the finish, by default).
  std::vector<engine::Vec3> cameraOffsets{{0.0f, 6.0f, -10.0f}, {2.6f, 6.71f, -6.57f}};

  /// Pieces moved and hidden by the last Clear.
  int moved = 0;
  int hidden = 0;

  /// Clears the scenery for `track`; road width `roadWidth`.
  void Clear(const engine::SplinePath& track, float roadWidth);
  /// Whether Clear has run for this scene's track.
  bool Cleared() const { return cleared_; }

  void Start() override;
  void LateUpdate() override;
  void Fields(engine::FieldVisitor& v) override;

 private:
  struct Segment {
    engine::Vec3 a, b;
    engine::Bounds box;  ///< of the segment, for a quick rejection
  };
  void TryClear();
  std::vector<Segment> SightLines(const engine::SplinePath& track, float roadWidth) const;
  bool Blocks(const engine::Bounds& piece, const std::vector<Segment>& lines) const;
  void FitGround(engine::GameObject* ground, const engine::Bounds& trackBounds) const;
  bool cleared_ = false;
};
