#pragma once
// CapTriangulator: fills planar outlines with triangles — concave outlines,
// several separate outlines and outlines with holes. Holes are bridged into
// their outline (a hole that touches it at a point is joined there), then the
// polygon is ear-clipped; a ring with no reflex corner skips the ear tests.
// Where rounding leaves no clean ear, the most convex corner is clipped, so
// the fill always ends and always covers the outline. Every outline edge is used by
// exactly one triangle, in the outline's own direction, so a cap closes the
// surface it is cut from without cracks; collinear points are kept.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class CapTriangulator {
 public:
  /// Appends index triples (into `points`) for the region bounded by `loops` to `out`.
  /// Outlines run counter-clockwise, holes clockwise; the triangles come out counter-clockwise.
  /// A hole that lies in no outline, or an inverted outline, is still filled (its triangles
  /// follow its own direction) so that the result stays closed.
  void Triangulate(std::span<const glm::dvec2> points, std::span<const std::vector<uint32_t>> loops,
                   std::vector<uint32_t>& out);

  /// Twice the signed area of a loop (positive when counter-clockwise).
  static double SignedArea2(std::span<const glm::dvec2> points, const std::vector<uint32_t>& loop);

 private:
  struct Node {
    uint32_t point;  // index into the caller's points
    double x, y;
    int32_t prev, next;
  };
  int32_t AddLoop(std::span<const glm::dvec2> points, const std::vector<uint32_t>& loop);
  bool BridgeHole(int32_t hole, int32_t outer);
  int32_t FindBridge(int32_t holeNode, int32_t outer) const;
  void ClipEars(int32_t start, bool mirrored, std::vector<uint32_t>& out);
  bool IsEar(int32_t b) const;
  int32_t Split(int32_t a, int32_t b);
  bool InsidePolygon(int32_t ring, double x, double y) const;

  std::vector<Node> nodes_;
  std::vector<int32_t> outers_, holes_;
  std::vector<double> outerAreas_;
  double orient_ = 1.0;
  bool convex_ = false;
};

}  // namespace engine
