#pragma once
// MeshCutter: cuts a closed triangle mesh by a plane into two closed meshes.
//
// Triangles that cross the plane are split exactly at it, with normals and UVs
// interpolated at the cut; points are identified by position, so UV and normal
// seams do not open cracks. The outline of each side (its boundary edges in the
// plane) is chained into loops and capped: concave outlines, several outlines
// and outlines with holes are filled, cap normals face out of the part, cap UVs
// are planar. Caps go into one extra sub-mesh (by default appended after the
// mesh's own, so it draws with the next material: the cut material).
//
// Degenerate input is handled soundly: points within a small tolerance of the
// plane count as on it; faces lying in the plane stay with the part they bound;
// a plane that leaves everything on one side is no cut; non-finite data, a
// zero normal and out-of-range indices never produce NaN (the cut is refused or
// the bad triangles are skipped).
#include <cstdint>
#include <vector>

#include "engine/core/MeshData.h"
#include "engine/slicer/CapTriangulator.h"
#include "engine/slicer/SlicePlane.h"

namespace engine {

struct CutOptions {
  /// Sub-mesh that receives the caps; out of range (the default -1) appends one after the mesh's own.
  int capSubmesh = -1;
  /// Cap texture coordinates per unit of length in the plane.
  float capUvScale = 1.0f;
};

struct MeshCut {
  bool cut = false;  ///< false when the plane leaves the whole mesh on one side (the sides are then empty)
  MeshData positive;  ///< the part on the side the plane's normal points to; its cap faces −normal
  MeshData negative;  ///< the other part; its cap faces +normal
  int capSubmesh = -1;   ///< the sub-mesh index holding each side's cap
  Vec3 capCenter{0.0f};  ///< centre of the cut outline (or the mesh centre on the plane when no outline)
  size_t capLoops = 0;   ///< outlines closed on the negative side
};

class MeshCutter {
public:
  /// Cuts `mesh` by `plane` into `out` (its buffers are reused). Returns out.cut.
  bool Cut(const MeshData& mesh, const SlicePlane& plane, MeshCut& out, const CutOptions& options = {});
  /// One-off convenience.
  static MeshCut CutMesh(const MeshData& mesh, const SlicePlane& plane, const CutOptions& options = {});

private:
  struct CutVertex {
    uint32_t a, b;  // original vertex indices
    float t;        // from a to b
    uint32_t planePoint;
  };
  struct Side;
  void Weld(const MeshData& mesh);
  uint32_t CutVertexOf(const MeshData& mesh, uint32_t i, uint32_t j);
  void BuildCap(int side, const SlicePlane& plane, const CutOptions& options, MeshData& out, int capSubmesh);

  // Scratch, kept between calls to avoid allocations.
  std::vector<float> dist_;
  std::vector<int8_t> class_;
  std::vector<uint32_t> weld_;         // vertex → welded id
  std::vector<uint32_t> weldRep_;      // welded id → first vertex
  std::vector<int32_t> weldPlanePoint_;  // welded id → plane point or −1
  std::vector<uint32_t> weldTable_;
  std::vector<uint64_t> edgeKeys_;
  std::vector<uint32_t> edgeValues_;
  std::vector<uint64_t> pointKeys_;
  std::vector<uint32_t> pointValues_;
  std::vector<CutVertex> cutVertices_;
  std::vector<Vec3> planePoints_;
  std::vector<int32_t> remap_[2];
  std::vector<int32_t> cutRemap_[2];
  std::vector<uint64_t> sideEdges_[2];  // plane-point pairs (from << 32 | to) of triangles in the plane
  std::vector<std::pair<uint32_t, uint32_t>> capEdges_;
  std::vector<uint8_t> capEdgeUsed_;
  std::vector<std::vector<uint32_t>> loops_;
  std::vector<Vec2> loopPoints2d_;
  std::vector<int32_t> capVertexOf_;
  std::vector<uint32_t> capTriangles_;
  CapTriangulator triangulator_;
  Vec3 axisU_{1, 0, 0}, axisV_{0, 0, 1};
  size_t lastLoops_ = 0;
};

}  // namespace engine
