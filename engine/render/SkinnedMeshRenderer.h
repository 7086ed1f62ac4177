#pragma once
// SkinnedMeshRenderer: a mesh with blend shapes. Each blend shape moves the
// vertices by its offsets times its weight / 100 (weights 0..100). The
// deformed mesh is rebuilt only when a weight changes.
//
// Content: {"type": "SkinnedMeshRenderer", "mesh": "Box", "materials": ["Fill"],
//           "preset": "Battery", "weights": [0]}
// The "Battery" preset gives blend shape 0 "Empty": at 100 the top of the box
// drops to its bottom (a battery bar that drains).
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"

namespace engine {

struct BlendShape {
  std::string name;
  std::vector<Vec3> deltas;  ///< one offset per vertex of the base mesh
};

class SkinnedMeshRenderer final : public Renderer {
  SAWDASH_COMPONENT(SkinnedMeshRenderer)
 public:
  const std::shared_ptr<MeshData>& sharedMesh() const { return base_; }
  /// Sets the base mesh (blend shapes whose size no longer matches are dropped).
  void SetSharedMesh(std::shared_ptr<MeshData> mesh);
  /// Adds a blend shape; returns its index, or −1 when the offsets do not match the mesh.
  int AddBlendShape(std::string name, std::vector<Vec3> deltas);
  int blendShapeCount() const { return static_cast<int>(shapes_.size()); }
  /// Index of a blend shape by name, or −1.
  int GetBlendShapeIndex(const std::string& name) const;
  /// The weight of shape `index` (0 for an unknown index).
  float GetBlendShapeWeight(int index) const;
  /// Sets the weight of shape `index`, clamped to 0..100; unknown indices are ignored.
  void SetBlendShapeWeight(int index, float weight);
  /// The mesh as drawn now (base plus weighted shapes).
  const std::shared_ptr<MeshData>& deformedMesh();

  Bounds worldBounds() const override;
  void Collect(RenderQueue& queue) override;
  void Fields(FieldVisitor& v) override;

 private:
  void ApplyPreset();
  std::shared_ptr<MeshData> base_;
  std::shared_ptr<MeshData> deformed_;
  std::vector<BlendShape> shapes_;
  std::vector<float> weights_;
  std::string preset_;
  bool dirty_ = true;
  uint64_t revision_ = 1;
  Bounds bounds_;
};

}  // namespace engine
