/*
 * Collects one frame's draws and culls meshes against the camera frustum. Reset must run before
 * the first AddMesh or Visible, because the constructor stores the view but does not compute the
 * planes. AddMesh then sorts sub-meshes into opaque and transparent lists, while AddStream hands
 * out vertex space per texture.
 */
#include "engine/render/RenderQueue.h"

#include <algorithm>

#include "engine/render/Material.h"

namespace engine {

void RenderQueue::Reset(const CameraView& view) {
  view_ = view;
  opaque_.clear();
  transparent_.clear();
  // Batches stay with their capacity for reuse, so readers of streams() can meet empty ones.
  for (auto& s : streams_) s.vertices.clear();
  culled_ = 0;
  ComputePlanes();
}

void RenderQueue::ComputePlanes() {
  // Rows of the view-projection give the clip planes (x, y and z within ±w).
  const Mat4& m = view_.viewProjection;
  auto row = [&](int r) { return Vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
  const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  planes_[0] = r3 + r0;
  planes_[1] = r3 - r0;
  planes_[2] = r3 + r1;
  planes_[3] = r3 - r1;
  planes_[4] = r3 + r2;
  planes_[5] = r3 - r2;
  // Unit normals make the plane value a true distance, which Visible compares with a radius.
  for (auto& p : planes_) {
    const float len = glm::length(Vec3(p));
    if (len > 1e-12f) p /= len;
  }
}

// Conservative: a sphere is rejected only when wholly behind one plane. With radius 2, a distance
// of -1.5 passes and -2.5 fails.
bool RenderQueue::Visible(const Vec3& c, float radius) const {
  for (const auto& p : planes_)
    if (glm::dot(Vec3(p), c) + p.w < -radius) return false;
  return true;
}

void RenderQueue::AddMesh(const std::shared_ptr<MeshData>& mesh, uint64_t revision, const Bounds& localBounds,
                          const Mat4& model, const std::vector<std::shared_ptr<Material>>& materials,
                          const Color& tint) {
  if (!mesh || materials.empty() || mesh->submeshes.empty()) return;
  const Vec3 centre = Vec3(model * Vec4(localBounds.center(), 1.0f));
  // The largest axis scale keeps the sphere enclosing: scale (1, 3, 1) triples the radius.
  const float scale =
      std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
  const float radius = glm::length(localBounds.extents()) * scale;
  if (!Visible(centre, radius)) {
    ++culled_;
    return;
  }
  const float depth = glm::dot(centre - view_.position, view_.forward);
  for (size_t i = 0; i < mesh->submeshes.size(); ++i) {
    if (mesh->submeshes[i].empty()) continue;
    const Material* mat = materials[std::min(i, materials.size() - 1)].get();
    if (!mat) continue;
    MeshDraw d{&mesh, revision, static_cast<uint32_t>(i), mat, model, mat->color() * tint, depth};
    // A tint alpha below 0.999 moves even an opaque material to the transparent list.
    if (mat->IsBlended() || d.color.w < 0.999f)
      transparent_.push_back(d);
    else
      opaque_.push_back(d);
  }
}

// Fill the returned space before the next call, which may reallocate it.
StreamVertex* RenderQueue::AddStream(const Texture* texture, size_t count) {
  StreamBatch* batch = nullptr;
  for (auto& s : streams_)
    if (s.texture == texture) batch = &s;
  if (!batch) {
    streams_.push_back({texture, {}});
    batch = &streams_.back();
  }
  const size_t first = batch->vertices.size();
  batch->vertices.resize(first + count);
  return batch->vertices.data() + first;
}

}  // namespace engine
