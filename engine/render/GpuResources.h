#pragma once
// GpuResources: the GL objects shared by every draw of the current context —
// the three programs (lit meshes, sky, unlit vertex-coloured triangles), the
// streaming buffers and the uploaded meshes. Internal to engine/render; rebuilt
// for each new context and released just before a context goes away.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/GpuMesh.h"
#include "engine/render/ShaderProgram.h"

namespace engine {

struct MeshData;

/// Vertex of the unlit stream (particles, trails, world text; 2D uses pos.z = 0).
struct StreamVertex {
  Vec3 pos;
  Vec2 uv;
  Color color;
};

/// One instance of a lit mesh draw: model matrix and colour.
struct InstanceData {
  Mat4 model;
  Color color;
};

class GpuResources {
 public:
  /// The resources of the current context, made on first use; nullptr without a context.
  static GpuResources* Get();
  /// Drops everything (called by GraphicsContext before it deletes the context).
  static void Release();

  ~GpuResources();

  ShaderProgram& lit() { return *lit_; }
  ShaderProgram& sky() { return *sky_; }
  ShaderProgram& unlit() { return *unlit_; }

  /// The uploaded copy of `mesh`; re-uploaded when `revision` is newer than the last upload's.
  GpuMesh* MeshFor(const std::shared_ptr<MeshData>& mesh, uint64_t revision = 0);
  /// Forgets meshes whose data is gone.
  void PurgeMeshes();

  /// Replaces the instance buffer's contents (the old storage is orphaned, not waited for).
  void UploadInstances(const InstanceData* data, size_t count);
  /// Points the bound mesh VAO's instance attributes at instance `first` of the instance buffer.
  void BindInstances(size_t first);

  /// Draws unlit triangles from the stream with the program already set up.
  void DrawStream(const StreamVertex* verts, size_t count);
  /// Draws 2D vertices (pos2, uv2, colour4) with the unlit program already set up.
  void DrawStream2D(const void* verts, size_t count);
  /// Draws the full-screen triangle of the sky pass.
  void DrawFullScreen();

 private:
  GpuResources();
  std::unique_ptr<ShaderProgram> lit_, sky_, unlit_;
  unsigned instanceBuffer_ = 0;
  unsigned streamVao_ = 0, stream2dVao_ = 0, streamBuffer_ = 0, emptyVao_ = 0;
  struct MeshEntry {
    std::weak_ptr<MeshData> data;
    uint64_t revision;
    std::unique_ptr<GpuMesh> gpu;
  };
  std::unordered_map<const MeshData*, MeshEntry> meshes_;
  uint64_t generation_ = 0;
};

}  // namespace engine
