#include "engine/render/MeshFilter.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/render/MeshLibrary.h"

#include <atomic>

namespace engine {

SAWDASH_REGISTER_COMPONENT(MeshFilter);

namespace {
// One counter for every filter: the GPU copy of a shared mesh is refreshed
// when any holder reports a newer edit, and never ping-pongs between holders.
std::atomic<uint64_t> g_meshEdits{0};
}  // namespace

void MeshFilter::SetSharedMesh(std::shared_ptr<MeshData> mesh) {
  mesh_ = std::move(mesh);
  revision_ = 0;
  bounds_ = mesh_ ? mesh_->ComputeBounds() : Bounds{};
}

void MeshFilter::MarkMeshChanged() {
  revision_ = ++g_meshEdits;
  bounds_ = mesh_ ? mesh_->ComputeBounds() : Bounds{};
}

void MeshFilter::Fields(FieldVisitor& v) {
  std::string name = MeshLibrary::NameOf(mesh_);
  const std::string before = name;
  v("mesh", name);
  if (name != before) SetSharedMesh(MeshLibrary::Resolve(name));
}

}  // namespace engine
