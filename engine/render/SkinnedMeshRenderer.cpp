/*
 * Deforms a base mesh on the CPU by adding weighted blend-shape offsets, and queues the result for
 * drawing. Changes to mesh, shapes or weights only set dirty_; the next deformedMesh call does the
 * rebuild and raises revision_, which tells the GPU side to upload again. shapes_ and weights_ run
 * in parallel and must grow and shrink together.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Quoted.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/RenderQueue.h"

namespace engine {

SAWDASH_REGISTER_COMPONENT(SkinnedMeshRenderer);

void SkinnedMeshRenderer::SetSharedMesh(std::shared_ptr<MeshData> mesh) {
  base_ = std::move(mesh);
  const size_t n = base_ ? base_->positions.size() : 0;
  for (size_t i = 0; i < shapes_.size();) {
    // Removing an entry slides the next one into place i, so i advances only when the shape is
    // kept. Without a mesh n is 0, and shapes that have offsets are dropped.
    if (shapes_[i].deltas.size() != n) {
      shapes_.erase(shapes_.begin() + static_cast<long>(i));
      weights_.erase(weights_.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
  bounds_ = base_ ? base_->ComputeBounds() : Bounds{};
  dirty_ = true;
}

// Needs the base mesh first, as the offsets are matched to its vertices. A new shape starts at
// weight 0 and changes nothing visible yet. Names are not checked for duplicates;
// GetBlendShapeIndex finds the first.
int SkinnedMeshRenderer::AddBlendShape(std::string name, std::vector<Vec3> deltas) {
  if (!base_ || deltas.size() != base_->positions.size()) return -1;
  shapes_.push_back({std::move(name), std::move(deltas)});
  weights_.push_back(0.0f);
  // The bounds cover every shape at full weight so culling never clips a deformed mesh.
  for (size_t i = 0; i < base_->positions.size(); ++i)
    bounds_.Encapsulate(base_->positions[i] + shapes_.back().deltas[i]);
  dirty_ = true;
  return static_cast<int>(shapes_.size()) - 1;
}

int SkinnedMeshRenderer::GetBlendShapeIndex(const std::string& name) const {
  for (size_t i = 0; i < shapes_.size(); ++i)
    if (shapes_[i].name == name) return static_cast<int>(i);
  return -1;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
  return index >= 0 && static_cast<size_t>(index) < weights_.size() ? weights_[static_cast<size_t>(index)]
                                                                    : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
  if (index < 0 || static_cast<size_t>(index) >= weights_.size()) return;
  weight = math::Clamp(weight, 0.0f, 100.0f);
  // A NaN would spread into the vertex positions, and since it never equals itself, the check
  // below could not stop repeated rebuilds.
  if (weight != weight) weight = 0.0f;  // NaN
  if (weights_[static_cast<size_t>(index)] == weight) return;
  weights_[static_cast<size_t>(index)] = weight;
  dirty_ = true;
}

// Each rebuild starts from a fresh copy of the base, so offsets never pile up: an offset of -1 at
// weight 50 always gives -0.5. Only positions move; the rest stays as in the base. The MeshData
// object is reused, so its address alone does not show a change.
const std::shared_ptr<MeshData>& SkinnedMeshRenderer::deformedMesh() {
  if (!base_) return base_;
  if (!dirty_ && deformed_) return deformed_;
  if (!deformed_) deformed_ = std::make_shared<MeshData>();
  *deformed_ = *base_;
  for (size_t s = 0; s < shapes_.size(); ++s) {
    const float w = weights_[s] / 100.0f;
    if (w == 0.0f) continue;
    for (size_t i = 0; i < deformed_->positions.size(); ++i)
      deformed_->positions[i] += shapes_[s].deltas[i] * w;
  }
  dirty_ = false;
  ++revision_;
  return deformed_;
}

Bounds SkinnedMeshRenderer::worldBounds() const {
  const Mat4& m = transform()->localToWorldMatrix();
  Bounds out;
  out.min = out.max = Vec3(m * Vec4(bounds_.min, 1.0f));
  out.Encapsulate(Vec3(m * Vec4(bounds_.max, 1.0f)));
  return out;
}

void SkinnedMeshRenderer::Collect(RenderQueue& queue) {
  if (!base_ || materials_.empty()) return;
  // Must run before revision_ is read below, because a rebuild raises it.
  const auto& mesh = deformedMesh();
  queue.AddMesh(mesh, revision_, bounds_, transform()->localToWorldMatrix(), materials_, color);
}

void SkinnedMeshRenderer::ApplyPreset() {
  if (preset_.empty()) return;
  if (preset_ == "Battery") {
    if (!base_) SetSharedMesh(MeshLibrary::Get("Box"));
    // The shape is added once only; applying the preset again leaves it alone.
    if (!base_ || GetBlendShapeIndex("Empty") >= 0) return;
    const Bounds b = base_->ComputeBounds();
    const float height = b.size().y;
    std::vector<Vec3> deltas(base_->positions.size(), Vec3(0.0f));
    // Vertices above the middle drop by 98% of the height. In a box from -0.5 to 0.5 the top lands
    // at -0.48, so a thin slab remains instead of two faces in one plane.
    for (size_t i = 0; i < deltas.size(); ++i)
      if (base_->positions[i].y > b.center().y) deltas[i].y = -height * 0.98f;
    AddBlendShape("Empty", std::move(deltas));
    return;
  }
  Log::Warningf("render: unknown blend-shape preset {} on {}", Quoted(preset_), name());
  preset_.clear();
}

// The visitor may read or replace each value, so a before-and-after comparison detects a change.
// The order counts: the mesh sizes the preset's offsets, and the preset creates the shapes that
// the weights refer to.
void SkinnedMeshRenderer::Fields(FieldVisitor& v) {
  Renderer::Fields(v);
  std::string meshName = MeshLibrary::NameOf(base_);
  const std::string beforeMesh = meshName;
  v("mesh", meshName);
  if (meshName != beforeMesh) SetSharedMesh(MeshLibrary::Resolve(meshName));
  const std::string beforePreset = preset_;
  v("preset", preset_);
  if (preset_ != beforePreset) ApplyPreset();
  // Works on a copy so that new values pass through the setter, which clamps them, marks the mesh
  // dirty and ignores surplus entries.
  std::vector<float> w = weights_;
  v("weights", w);
  for (size_t i = 0; i < w.size(); ++i) SetBlendShapeWeight(static_cast<int>(i), w[i]);
}

}  // namespace engine
