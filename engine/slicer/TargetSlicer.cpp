/*
 * Cuts a target in two: its meshes are baked into one, the world plane is brought into the
 * target's local space, and the shared MeshCutter splits the mesh. Each side then goes onto a copy
 * of the target, and the target itself is retired. Slice runs these steps in a fixed order:
 * everything that can refuse the cut comes before the first change to the target, and the copies
 * are made before its components are switched off.
 */
#include "engine/slicer/TargetSlicer.h"

#include <algorithm>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/slicer/MeshBaker.h"
#include "engine/slicer/MeshCutter.h"
#include "engine/slicer/SliceIdSource.h"
#include "engine/slicer/SliceTrigger.h"
#include "engine/slicer/SlicedPart.h"
#include "engine/slicer/SlicerBlade.h"
#include "engine/slicer/SlicerSystem.h"

namespace engine {

namespace {

// The distinct points of a mesh: all a convex hull needs.
std::shared_ptr<MeshData> HullPoints(const MeshData& mesh) {
  auto hull = std::make_shared<MeshData>();
  hull->positions = mesh.positions;
  // Orders by x, then y, then z, so equal points end up next to each other; std::unique removes
  // only neighbouring duplicates.
  auto less = [](const Vec3& a, const Vec3& b) {
    return a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.z < b.z;
  };
  std::sort(hull->positions.begin(), hull->positions.end(), less);
  hull->positions.erase(std::unique(hull->positions.begin(), hull->positions.end()), hull->positions.end());
  return hull;
}

}  // namespace

// The identity is drawn on first request and then kept, so a target nobody asks about uses none
// up.
int TargetSlicer::SliceID() const {
  if (sliceID_ <= 0) sliceID_ = SliceIdSource::Next();
  return sliceID_;
}

void TargetSlicer::SetSliceID(int id) {
  // Zero and negative values are ignored and the present identity stays.
  if (id > 0) sliceID_ = id;
}

void TargetSlicer::Fields(FieldVisitor& v) {
  v("cutMaterial", cutMaterial);
  v("capUvScale", capUvScale);
}

bool TargetSlicer::Slice(const SlicePlane& worldPlane, SlicerBlade* blade) {
  if (cut_ || !IsAlive()) return false;
  GameObject* target = gameObject();
  BakedMesh baked;
  if (!MeshBaker::Bake(*target, baked)) return false;
  const Transform* t = target->transform();
  const SlicePlane local = worldPlane.ToLocal(t->localToWorldMatrix());
  // A transform that flattens the normal to zero length leaves no usable plane, and the target
  // stays whole.
  if (!local.IsUsable()) return false;

  std::vector<std::shared_ptr<Material>> materials = baked.materials;
  // Without a cut material the caps take the first baked material, so the baked list must not be
  // empty in that case.
  const std::shared_ptr<Material> capMaterial = cutMaterial ? cutMaterial.get() : materials.front();
  CutOptions options;
  options.capUvScale = capUvScale;
  // Caps join a sub-mesh that already draws with the cut material (a part cut again).
  const auto same = std::find(materials.begin(), materials.end(), capMaterial);
  // With materials {A, B} and cut material B, the caps go into sub-mesh 1. With C they go into an
  // appended sub-mesh, and C is pushed at index 2 to match it, provided the baked mesh has one
  // sub-mesh per material.
  if (same != materials.end()) {
    options.capSubmesh = static_cast<int>(same - materials.begin());
  } else {
    materials.push_back(capMaterial);
  }

  MeshCut cut;
  // A plane that misses the mesh returns here with cut_ still false, so the target can be offered
  // again.
  if (!Runtime::Current().System<SlicerSystem>().cutter().Cut(baked.mesh, local, cut, options)) return false;
  // Set before the parts and listeners come into play, so a nested call to Slice on this target
  // returns at once.
  cut_ = true;

  SliceResult result;
  // The cap centre is in the target's local space, like the mesh that was cut.
  result.cutPosition = t->TransformPoint(cut.capCenter);
  result.cutNormal = glm::normalize(worldPlane.normal);
  result.blade = blade;
  // MakePart copies the target as it stands, so both parts must exist before Retire disables its
  // components.
  GameObject* negative = MakePart(std::move(cut.negative), materials, baked);
  GameObject* positive = MakePart(std::move(cut.positive), materials, baked);
  OrderParts(negative, positive, result);
  OnPartsMade(result);
  Retire();
  result_ = result;
  onSliceFinished.Invoke(result_);
  return true;
}

GameObject* TargetSlicer::MakePart(MeshData&& mesh, const std::vector<std::shared_ptr<Material>>& materials,
                                   const BakedMesh& baked) {
  GameObject* target = gameObject();
  GameObject* part = Instantiate(target, target->transform()->parent());
  auto shared = std::make_shared<MeshData>(std::move(mesh));
  auto hull = HullPoints(*shared);

  // The copies of the baked renderers draw nothing; the root draws the side.
  const std::vector<Renderer*> renderers = part->GetComponentsInChildren<Renderer>(true);
  // The indices come from baking the target but are applied to the copy, which relies on both
  // listing their renderers in the same order. The root's renderer is skipped because it is set up
  // below.
  for (size_t i : baked.rendererIndices)
    if (i < renderers.size() && renderers[i]->gameObject() != part) renderers[i]->SetEnabled(false);
  // The side's mesh is drawn by the root's MeshRenderer, so a skinned renderer there would draw
  // the uncut shape over it.
  if (auto* skinned = part->GetComponent<SkinnedMeshRenderer>()) skinned->SetEnabled(false);
  auto* filter = part->GetComponent<MeshFilter>();
  if (!filter) filter = part->AddComponent<MeshFilter>();
  filter->SetSharedMesh(shared);
  auto* renderer = part->GetComponent<MeshRenderer>();
  if (!renderer) renderer = part->AddComponent<MeshRenderer>();
  renderer->SetSharedMaterials(materials);
  renderer->SetEnabled(true);

  // Removed immediately, so the old shapes are gone before the hull collider is added and the loop
  // cannot catch the new one.
  for (Collider* c : part->GetComponentsInChildren<Collider>(true)) DestroyImmediate(c);
  part->AddComponent<MeshCollider>()->SetMesh(hull);
  for (SliceTrigger* s : part->GetComponentsInChildren<SliceTrigger>(true)) s->SetEnabled(false);
  // The copy's slicer starts out as already cut, so Slice refuses the part while this flag is set.
  if (auto* slicer = part->GetComponent<TargetSlicer>()) slicer->cut_ = true;
  // The same mesh objects serve the filter, the collider and SlicedPart; none is duplicated here.
  part->AddComponent<SlicedPart>()->Set(shared, hull);
  return part;
}

// Switches off drawing, collision, bodies and triggers first, inactive children included, so the
// target does not overlap its parts even if Destroy takes effect later.
void TargetSlicer::Retire() {
  GameObject* target = gameObject();
  for (Renderer* r : target->GetComponentsInChildren<Renderer>(true)) r->SetEnabled(false);
  for (Collider* c : target->GetComponentsInChildren<Collider>(true)) c->SetEnabled(false);
  for (Rigidbody* b : target->GetComponentsInChildren<Rigidbody>(true)) b->SetEnabled(false);
  for (SliceTrigger* s : target->GetComponentsInChildren<SliceTrigger>(true)) s->SetEnabled(false);
  Destroy(target);
}

}  // namespace engine
