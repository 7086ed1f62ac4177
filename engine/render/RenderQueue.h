#pragma once
// RenderQueue: what the renderers of one frame hand to the SceneRenderer —
// lit mesh draws (batched into instanced draw calls by mesh, sub-mesh and
// material) and unlit streamed triangles in world space (particles, trails,
// text), batched by texture. Internal to engine/render.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/MeshData.h"
#include "engine/render/GpuResources.h"

namespace engine {

class Material;
class Texture;

/// The camera's matrices and axes for one frame.
struct CameraView {
  Mat4 view{1.0f};
  Mat4 projection{1.0f};
  Mat4 viewProjection{1.0f};
  Vec3 position{0.0f};
  Vec3 forward{0, 0, 1};
  Vec3 right{1, 0, 0};
  Vec3 up{0, 1, 0};
  int pixelWidth = 1;
  int pixelHeight = 1;
};

struct MeshDraw {
  const std::shared_ptr<MeshData>* mesh;  ///< owned by the renderer, alive for the frame
  uint64_t revision;
  uint32_t submesh;
  const Material* material;
  Mat4 model;
  Color color;  ///< material colour × renderer tint
  float depth;  ///< distance along the view direction (transparent sorting)
};

struct StreamBatch {
  const Texture* texture;
  std::vector<StreamVertex> vertices;
};

class RenderQueue {
 public:
  explicit RenderQueue(const CameraView& view) : view_(view) {}
  const CameraView& view() const { return view_; }

  /// Queues every sub-mesh of `mesh` with the renderer's material slots.
  void AddMesh(const std::shared_ptr<MeshData>& mesh, uint64_t revision, const Bounds& localBounds,
               const Mat4& model, const std::vector<std::shared_ptr<Material>>& materials, const Color& tint);
  /// Room for `count` more unlit vertices drawn with `texture` (nullptr: white).
  StreamVertex* AddStream(const Texture* texture, size_t count);
  /// True when a world-space sphere can be seen.
  bool Visible(const Vec3& centre, float radius) const;

  std::vector<MeshDraw>& opaque() { return opaque_; }
  std::vector<MeshDraw>& transparent() { return transparent_; }
  std::vector<StreamBatch>& streams() { return streams_; }
  size_t culled() const { return culled_; }

  void Reset(const CameraView& view);

 private:
  CameraView view_;
  Vec4 planes_[6];
  std::vector<MeshDraw> opaque_, transparent_;
  std::vector<StreamBatch> streams_;
  size_t culled_ = 0;
  void ComputePlanes();
};

}  // namespace engine
