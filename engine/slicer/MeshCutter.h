#pragma once
// MeshCutter: cuts a closed triangle mesh by a plane into two closed meshes.
//
// Triangles that cross the plane are split exactly at it, with normals and UVs
// interpolated at the cut. Points are identified by position (corners closer
// than the tolerance below are one point), so UV and normal seams, and the
// hairline cracks of seams computed twice, do not open cracks: the triangles
// beside a seam edge get cut points at bit-identical positions. The outline of
// each side (its open edges lying in the plane) is chained into loops (where
// outlines touch, by the sharpest left turn) and capped: concave outlines, several
// outlines and outlines with holes are filled, cap normals face out of the part
// (+normal on the negative side, −normal on the positive side), cap UVs are the
// plane coordinates times CutOptions::capUvScale. Caps go into one extra
// sub-mesh (by default appended after the mesh's own, so that it draws with the
// next material: the target's cut material).
//
// Degenerate input is handled soundly:
// - points within a small tolerance of the plane (1e-6 of the mesh's largest
//   coordinate) count as on it and take one welded position, so no sliver
//   thinner than that is made;
// - a face lying in the plane stays with the part it bounds (a face looking
//   along +normal closes the negative part, one looking along −normal the
//   positive part);
// - a plane that leaves every point on one side, or on the plane, is no cut;
// - triangles with an out-of-range index or a non-finite point are dropped,
//   non-finite normals and UVs become zero, missing normals (a normal list of
//   the wrong length) are computed as smooth area-weighted normals, missing UVs
//   are zero; a zero or non-finite plane normal is no cut. Nothing makes NaN.
// Open input meshes are cut too; only their outline edges in the plane are capped.
// A part that touches itself along an edge in the plane (a plane through a
// concave edge) is closed with that edge shared by four faces.
//
// The cutter keeps scratch tables between calls: reuse one object to cut
// without allocating. Not thread-safe (one cutter per thread).
#include <cstdint>
#include <vector>

#include "engine/core/MeshData.h"
#include "engine/slicer/CapTriangulator.h"
#include "engine/slicer/FlatHashMap.h"
#include "engine/slicer/SlicePlane.h"

namespace engine {

struct CutOptions {
  /// Sub-mesh that receives the caps; out of range (the default -1) appends one after the mesh's own.
  int capSubmesh = -1;
  /// Cap texture coordinates per unit of length in the plane.
  float capUvScale = 1.0f;
};

struct MeshCut {
  bool cut = false;     ///< false when the plane leaves the whole mesh on one side (the sides are then empty)
  MeshData positive;    ///< the part on the side the plane's normal points to; its cap faces −normal
  MeshData negative;    ///< the other part; its cap faces +normal
  int capSubmesh = -1;  ///< the sub-mesh index holding each side's cap
  Vec3 capCenter{0.0f};  ///< area centre of the negative side's cap (mean outline point if it has no area)
  size_t capLoops = 0;   ///< outlines capped on the negative side
  size_t openEdges = 0;  ///< outline edges in the plane left uncapped (open input); 0 for closed meshes
};

class MeshCutter {
 public:
  /// Cuts `mesh` by `plane` into `out` (its buffers are reused). Returns out.cut.
  bool Cut(const MeshData& mesh, const SlicePlane& plane, MeshCut& out, const CutOptions& options = {});
  /// One-off convenience.
  static MeshCut CutMesh(const MeshData& mesh, const SlicePlane& plane, const CutOptions& options = {});

 private:
  struct PointKey {  // a cell of the welding grid
    int32_t x = 0, y = 0, z = 0;
    bool operator==(const PointKey&) const = default;
  };
  struct PointKeyHash {
    size_t operator()(const PointKey& k) const;
  };
  struct CutVertex {
    uint32_t out[2];  // output vertex on the negative [0] and positive [1] side
    uint32_t point;   // plane point id
  };

  void PrepareNormals(const MeshData& mesh);
  uint32_t PointOf(const Vec3& p);
  uint32_t WeldOf(const MeshData& mesh, uint32_t i);
  uint32_t SideVertex(const MeshData& mesh, int side, uint32_t i);
  const CutVertex& CutVertexOf(const MeshData& mesh, uint32_t i, uint32_t j);
  void Emit(const MeshData& mesh, int side, size_t submesh, const uint32_t idx[3], const int8_t cls[3]);
  void EmitRaw(int side, size_t submesh, uint32_t a, uint32_t b, uint32_t c);
  void PlaneEdge(int side, uint32_t from, uint32_t to);
  void Split(const MeshData& mesh, size_t submesh, const uint32_t idx[3], const int8_t cls[3]);
  void BuildCap(int side, size_t capSubmesh, MeshCut& out);
  void ChainLoops();

  // Per cut
  Vec3 planeNormal_{0, 1, 0};
  Vec3 axisU_{1, 0, 0}, axisV_{0, 0, 1};  // in-plane basis, axisU_ × axisV_ = planeNormal_
  Vec3 planeOrigin_{0.0f};
  MeshData* sides_[2] = {nullptr, nullptr};  // [0] negative, [1] positive
  const std::vector<Vec3>* normals_ = nullptr;
  const std::vector<Vec2>* uvs_ = nullptr;
  size_t triangles_[2] = {0, 0};
  float capUvScale_ = 1.0f;

  // Scratch, kept between calls to avoid allocations.
  std::vector<double> dist_;
  std::vector<int8_t> class_;
  std::vector<Vec3> smoothNormals_;
  std::vector<int32_t> weld_;                                 // vertex → point id, −1 until needed
  std::vector<int32_t> remap_[2];                             // vertex → output vertex per side
  FlatHashMap<PointKey, uint32_t, PointKeyHash> pointCells_;  // grid cell → first point in it
  std::vector<uint32_t> pointNext_;                           // point id → next point in its cell, or kNone
  std::vector<Vec3> points_;                                  // point id → position
  double weldTolerance_ = 0.0;
  FlatHashMap<uint64_t, uint32_t, U64Hash> edgePoints_;    // point pair → cut point id
  FlatHashMap<uint64_t, uint32_t, U64Hash> cutVertexIds_;  // vertex pair → index in cutVertices_
  std::vector<CutVertex> cutVertices_;
  std::vector<uint64_t> planeEdges_[2];  // directed point pairs (from << 32 | to) in the plane, per side
  FlatHashMap<uint64_t, int32_t, U64Hash> edgeBalance_;
  std::vector<uint32_t> capFrom_, capTo_;             // directed cap edges in local cap points
  std::vector<uint32_t> outStart_, outEdges_, fill_;  // cap edges grouped by start point
  std::vector<uint8_t> capEdgeUsed_;
  std::vector<std::vector<uint32_t>> loops_;  // loops of local cap point indices
  size_t loopCount_ = 0;
  size_t openEdges_ = 0;
  std::vector<uint32_t> capPointIds_;                  // local cap point → point id
  FlatHashMap<uint64_t, uint32_t, U64Hash> capLocal_;  // point id → local cap point
  std::vector<glm::dvec2> capPoints2d_;
  std::vector<int32_t> capVertex_;  // local cap point → output vertex
  std::vector<uint32_t> capTriangles_;
  CapTriangulator triangulator_;
};

}  // namespace engine
