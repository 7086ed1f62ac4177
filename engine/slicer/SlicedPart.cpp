/*
 * Keeps a cut part's drawn mesh and hull points together, and passes both through the field list
 * as library names so that copies can find them again.
 */
#include "engine/slicer/SlicedPart.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/MeshLibrary.h"

namespace engine {

SAWDASH_REGISTER_COMPONENT(SlicedPart);

namespace {
// Meshes travel through the field list by the mesh library's handle names.
void VisitMesh(FieldVisitor& v, const char* name, std::shared_ptr<MeshData>& mesh) {
  std::string handle = MeshLibrary::NameOf(mesh);
  const std::string before = handle;
  v(name, handle);
  // Resolves only when the visitor changed the name, so a visitor that merely reads leaves the
  // pointer alone.
  if (handle != before) mesh = MeshLibrary::Resolve(handle);
}
}  // namespace

void SlicedPart::Set(std::shared_ptr<MeshData> mesh, std::shared_ptr<MeshData> hull) {
  mesh_ = std::move(mesh);
  hull_ = std::move(hull);
}

void SlicedPart::Awake() {
  // The hull is empty until Set or the field list fills it; a collider that already has a mesh
  // keeps it.
  if (!hull_) return;
  if (auto* c = gameObject()->GetComponent<MeshCollider>(); c && !c->mesh()) c->SetMesh(hull_);
}

void SlicedPart::Fields(FieldVisitor& v) {
  VisitMesh(v, "mesh", mesh_);
  VisitMesh(v, "hull", hull_);
}

}  // namespace engine
