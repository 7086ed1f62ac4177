#pragma once
// GpuMesh: a MeshData uploaded to GL (one interleaved vertex buffer, one index
// buffer holding every sub-mesh). Internal to engine/render.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

struct MeshData;

class GpuMesh {
 public:
  struct Range {
    uint32_t first;  ///< index offset
    uint32_t count;
  };
  /// Uploads `mesh` to the current context.
  explicit GpuMesh(const MeshData& mesh);
  ~GpuMesh();
  GpuMesh(const GpuMesh&) = delete;
  GpuMesh& operator=(const GpuMesh&) = delete;

  /// Replaces the vertex data (same vertex count keeps the buffers).
  void Update(const MeshData& mesh);
  void Bind() const;
  const std::vector<Range>& submeshes() const { return ranges_; }

 private:
  unsigned vao_ = 0;
  unsigned vbo_ = 0;
  unsigned ibo_ = 0;
  size_t vertexCount_ = 0;
  size_t indexCount_ = 0;
  std::vector<Range> ranges_;
};

}  // namespace engine
