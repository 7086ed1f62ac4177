#pragma once
// TargetSlicer: what ObjectSlicer and CharacterSlicer share — the target's
// slice identity, the cut itself, the part objects and the finished-cut
// notification.
//
// The cut rule. A target is cut once: in the first physics step in which
//   - an enabled SlicerBlade (active, enabled, its collider enabled) whose
//     SliceID() equals the target's SliceID()
//   - overlaps the target's enabled SliceTrigger (a trigger contact of that
//     step, entered or staying),
//   - while the trigger's `disableSlicing` is off
//   - and the target's slicer component is enabled,
// and the blade's cutting plane (through the centre of its collider, normal
// = the blade's local up: a blade held flat for a spin cuts horizontally)
// actually crosses the target's drawn mesh. A plane that misses the mesh cuts
// nothing and the rule is tried again in the next step. The rule is judged
// after all the contacts of the step are delivered (SlicerSystem).
//
// The cut. The meshes drawn under the target (its current pose) are baked
// into one mesh, cut by the plane and capped; the cap draws with
// `cutMaterial`. Each side becomes a part: a full copy of the target (every
// component, the game's own included) whose baked renderers are switched
// off, with the side's mesh on a MeshFilter/MeshRenderer at its root, its
// colliders replaced by one solid convex MeshCollider of the side, its slice
// triggers off and its slicer marked cut (parts are never cut again), and a
// SlicedPart. The target itself is switched off at once (its renderers,
// colliders, rigid bodies and slice triggers) and destroyed at the end of
// the frame, so listeners may still read it until then. Finally
// onSliceFinished is raised with the parts in the slicer's order.
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/MeshData.h"
#include "engine/render/MaterialField.h"
#include "engine/slicer/SlicePlane.h"
#include "engine/slicer/SliceResult.h"

namespace engine {

class SlicerBlade;
struct BakedMesh;

class TargetSlicer : public Behaviour {
 public:
  /// Draws the cut faces; empty: the target's first material.
  MaterialField cutMaterial;
  /// Texture coordinates of the cut faces per world unit.
  float capUvScale = 1.0f;

  /// Raised once, after the parts exist.
  Event<const SliceResult&> onSliceFinished;

  /// The target's identity, drawn from SliceIdSource on first use unless set.
  int SliceID() const;
  /// Gives the target an identity of the caller's (ignored unless positive).
  void SetSliceID(int id);
  /// True once the target has been cut, and on every part.
  bool IsCut() const { return cut_; }
  /// The last cut (parts, blood objects, cut position), for listeners that answer later.
  const SliceResult& lastResult() const { return result_; }

  /// Cuts the target now along a world plane, whatever the rule says (the
  /// rule calls it). False when already cut or the plane misses the mesh.
  bool Slice(const SlicePlane& worldPlane, SlicerBlade* blade = nullptr);

  void Fields(FieldVisitor& v) override;

 protected:
  TargetSlicer() = default;
  /// Puts the two parts into result.parts in this slicer's order.
  virtual void OrderParts(GameObject* negative, GameObject* positive, SliceResult& result) = 0;
  /// After the parts exist and before the notification.
  virtual void OnPartsMade(SliceResult& /*result*/) {}

 private:
  GameObject* MakePart(MeshData&& mesh, const std::vector<std::shared_ptr<Material>>& materials,
                       const BakedMesh& baked);
  void Retire();

  mutable int sliceID_ = 0;
  bool cut_ = false;
  SliceResult result_;
};

}  // namespace engine
