/*
 * Cuts a triangle mesh along a plane into two meshes and caps the openings. Cut sorts the vertices
 * by signed distance, hands whole triangles to their side and splits the crossing ones, while
 * triangle edges in the plane are noted as pairs of point ids. BuildCap keeps the edges that no
 * reverse edge cancels, ChainLoops joins them into loops, and the triangulator fills these. Point
 * ids stand for positions, so vertices that differ only in normal or UV still meet. The helpers
 * share scratch members that Cut resets, so one object handles one cut at a time.
 */
#include "engine/slicer/MeshCutter.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr int kNegative = 0;
constexpr int kPositive = 1;
// Points closer to the plane than this fraction of the mesh's largest coordinate are on it.
constexpr double kPlaneTolerance = 1e-6;
constexpr uint32_t kNone = 0xffffffffu;

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// The clamp keeps the cast within int32 range and leaves room for PointOf to step one cell either
// way, as 2e9 is below 2147483647.
int32_t CellOf(double v, double inv) {
  return static_cast<int32_t>(std::clamp(std::floor(v * inv), -2e9, 2e9));
}

// The order of the ids is kept, so 3 to 7 and 7 to 3 are different keys: plane edges need the
// direction. Callers that want an undirected edge put the smaller id first.
uint64_t PairKey(uint32_t a, uint32_t b) { return (static_cast<uint64_t>(a) << 32) | b; }
uint32_t KeyFrom(uint64_t k) { return static_cast<uint32_t>(k >> 32); }
uint32_t KeyTo(uint64_t k) { return static_cast<uint32_t>(k); }

glm::dvec3 D(const Vec3& v) { return glm::dvec3(v); }

Vec3 SafeNormalize(const Vec3& v, const Vec3& fallback) {
  const float len = glm::length(v);
  return len > 1e-20f && std::isfinite(len) ? v / len : fallback;
}

}  // namespace

size_t MeshCutter::PointKeyHash::operator()(const PointKey& k) const {
  // Going through uint32_t first stops a negative y from sign-extending over the bits of x. z is
  // mixed on its own because three 32-bit values do not fit in one 64-bit key.
  const auto ux = static_cast<uint32_t>(k.x), uy = static_cast<uint32_t>(k.y),
             uz = static_cast<uint32_t>(k.z);
  return static_cast<size_t>(MixHash((static_cast<uint64_t>(ux) << 32 | uy) ^ MixHash(uz)));
}

MeshCut MeshCutter::CutMesh(const MeshData& mesh, const SlicePlane& plane, const CutOptions& options) {
  MeshCutter cutter;
  MeshCut out;
  cutter.Cut(mesh, plane, out, options);
  return out;
}

// Must run after Cut has filled `class_`, as triangles with a class 2 corner are left out. Missing
// normals are summed from face cross products, whose length is twice the area, so large faces
// weigh more. The sums are per vertex index, so copies at one position keep separate normals.
void MeshCutter::PrepareNormals(const MeshData& mesh) {
  const size_t n = mesh.positions.size();
  if (mesh.normals.size() == n) {
    normals_ = &mesh.normals;
    return;
  }
  smoothNormals_.assign(n, Vec3{0.0f});
  for (const auto& sub : mesh.submeshes) {
    for (size_t t = 0; t + 2 < sub.size(); t += 3) {
      const uint32_t a = sub[t], b = sub[t + 1], c = sub[t + 2];
      if (a >= n || b >= n || c >= n || class_[a] > 1 || class_[b] > 1 || class_[c] > 1) continue;
      const Vec3 fn =
          glm::cross(mesh.positions[b] - mesh.positions[a], mesh.positions[c] - mesh.positions[a]);
      if (!Finite(fn)) continue;
      smoothNormals_[a] += fn;
      smoothNormals_[b] += fn;
      smoothNormals_[c] += fn;
    }
  }
  for (auto& v : smoothNormals_) v = SafeNormalize(v, Vec3{0.0f});
  normals_ = &smoothNormals_;
}

uint32_t MeshCutter::PointOf(const Vec3& p) {
  // Points closer than the tolerance (in every axis) are one point: the
  // first one seen. The grid cell is the tolerance, so a match lies in the
  // point's own cell or a neighbour.
  const double inv = 1.0 / weldTolerance_;
  const PointKey cell{CellOf(p.x, inv), CellOf(p.y, inv), CellOf(p.z, inv)};
  auto near = [&](uint32_t id) {
    const Vec3& q = points_[id];
    return std::fabs(double(q.x) - p.x) <= weldTolerance_ && std::fabs(double(q.y) - p.y) <= weldTolerance_ &&
           std::fabs(double(q.z) - p.z) <= weldTolerance_;
  };
  auto search = [&](const PointKey& c) -> int64_t {
    const uint32_t* head = pointCells_.Find(c);
    for (uint32_t id = head ? *head : kNone; id != kNone; id = pointNext_[id])
      if (near(id)) return id;
    return -1;
  };
  if (const int64_t id = search(cell); id >= 0) return static_cast<uint32_t>(id);
  for (int dz = -1; dz <= 1; ++dz)
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        if (dx == 0 && dy == 0 && dz == 0) continue;
        if (const int64_t id = search(PointKey{cell.x + dx, cell.y + dy, cell.z + dz}); id >= 0)
          return static_cast<uint32_t>(id);
      }
  const auto id = static_cast<uint32_t>(points_.size());
  bool inserted = false;
  // The new id becomes the head of its cell's chain and links to the old head, or to kNone in a
  // new cell. With ids 4 and then 9 in one cell, the chain reads 9, 4, kNone. `pointNext_` must
  // grow in step with `points_`, since both are indexed by id.
  uint32_t& head = pointCells_.Insert(cell, kNone, inserted);
  pointNext_.push_back(head);
  head = id;
  points_.push_back(p);
  return id;
}

// Welding happens on first request and is cached in `weld_`, so only vertices on the plane or at
// the ends of crossing edges enter the grid.
uint32_t MeshCutter::WeldOf(const MeshData& mesh, uint32_t i) {
  if (weld_[i] < 0) weld_[i] = static_cast<int32_t>(PointOf(mesh.positions[i]));
  return static_cast<uint32_t>(weld_[i]);
}

// Copies a source vertex to a side on first use and reuses that copy afterwards; -1 in `remap_`
// means not copied yet. A vertex on the plane can end up in both parts, once in each.
uint32_t MeshCutter::SideVertex(const MeshData& mesh, int side, uint32_t i) {
  int32_t& r = remap_[side][i];
  if (r < 0) {
    MeshData& m = *sides_[side];
    r = static_cast<int32_t>(m.positions.size());
    // A point on the plane takes its welded position, which the caps use too.
    m.positions.push_back(class_[i] == 0 ? points_[WeldOf(mesh, i)] : mesh.positions[i]);
    const Vec3& n = (*normals_)[i];
    m.normals.push_back(Finite(n) ? n : Vec3{0.0f});
    const Vec2 uv = uvs_ ? (*uvs_)[i] : Vec2{0.0f};
    m.uvs.push_back(Finite(uv) ? uv : Vec2{0.0f});
  }
  return static_cast<uint32_t>(r);
}

// Two lookups work together here. `cutVertexIds_` is keyed by vertex indices, so triangles that
// share an edge by index share the cut vertex. `edgePoints_` is keyed by welded ids, so copies of
// the edge along a UV or normal seam get their own vertices but one point. The returned reference
// may dangle once another cut vertex is added.
const MeshCutter::CutVertex& MeshCutter::CutVertexOf(const MeshData& mesh, uint32_t i, uint32_t j) {
  bool inserted = false;
  uint32_t& slot = cutVertexIds_.Insert(PairKey(std::min(i, j), std::max(i, j)),
                                        static_cast<uint32_t>(cutVertices_.size()), inserted);
  if (!inserted) return cutVertices_[slot];
  // Interpolate from the endpoint with the lower point id, so that every
  // triangle beside this edge (whatever its own vertex copies) gets the same point.
  const uint32_t wi = WeldOf(mesh, i), wj = WeldOf(mesh, j);
  const uint32_t lo = wi < wj ? i : j;
  const uint32_t hi = wi < wj ? j : i;
  // With distances 1 at `lo` and -3 at `hi`, t is 1 / 4 = 0.25, a quarter of the way from `lo`.
  const double t = dist_[lo] / (dist_[lo] - dist_[hi]);  // classes differ: the denominator is not 0
  bool newPoint = false;
  uint32_t& pointSlot = edgePoints_.Insert(PairKey(std::min(wi, wj), std::max(wi, wj)), 0, newPoint);
  if (newPoint) {
    // Cut points are not welded: one may lie within the tolerance of a
    // corner off the plane, and must not be moved onto it.
    const glm::dvec3 p = D(mesh.positions[lo]) + t * (D(mesh.positions[hi]) - D(mesh.positions[lo]));
    pointSlot = static_cast<uint32_t>(points_.size());
    points_.push_back(Vec3(p));
    pointNext_.push_back(kNone);
  }
  const uint32_t point = pointSlot;
  const float tf = static_cast<float>(t);
  const Vec3& nlo = (*normals_)[lo];
  const Vec3& nhi = (*normals_)[hi];
  Vec3 normal = SafeNormalize(nlo + (nhi - nlo) * tf, Finite(nlo) ? nlo : Vec3{0.0f});
  if (!Finite(normal)) normal = Vec3{0.0f};
  Vec2 uv{0.0f};
  if (uvs_) {
    uv = (*uvs_)[lo] + ((*uvs_)[hi] - (*uvs_)[lo]) * tf;
    if (!Finite(uv)) uv = Vec2{0.0f};
  }
  CutVertex cv;
  cv.point = point;
  for (int s = 0; s < 2; ++s) {
    MeshData& m = *sides_[s];
    cv.out[s] = static_cast<uint32_t>(m.positions.size());
    m.positions.push_back(points_[point]);
    m.normals.push_back(normal);
    m.uvs.push_back(uv);
  }
  cutVertices_.push_back(cv);
  return cutVertices_.back();  // `slot` already holds its index
}

void MeshCutter::EmitRaw(int side, size_t submesh, uint32_t a, uint32_t b, uint32_t c) {
  auto& list = sides_[side]->submeshes[submesh];
  list.push_back(a);
  list.push_back(b);
  list.push_back(c);
  ++triangles_[side];
}

void MeshCutter::PlaneEdge(int side, uint32_t from, uint32_t to) {
  if (from != to) planeEdges_[side].push_back(PairKey(from, to));
}

void MeshCutter::Emit(const MeshData& mesh, int side, size_t submesh, const uint32_t idx[3],
                      const int8_t cls[3]) {
  EmitRaw(side, submesh, SideVertex(mesh, side, idx[0]), SideVertex(mesh, side, idx[1]),
          SideVertex(mesh, side, idx[2]));
  // Edges are recorded in the triangle's own winding, so two neighbours on the same side list a
  // shared edge in opposite directions and it cancels in BuildCap.
  for (int e = 0; e < 3; ++e) {
    const int f = (e + 1) % 3;
    if (cls[e] == 0 && cls[f] == 0) PlaneEdge(side, WeldOf(mesh, idx[e]), WeldOf(mesh, idx[f]));
  }
}

void MeshCutter::Split(const MeshData& mesh, size_t submesh, const uint32_t idx[3], const int8_t cls[3]) {
  auto sideOf = [](int8_t c) { return c > 0 ? kPositive : kNegative; };
  int zero = -1;
  for (int k = 0; k < 3; ++k)
    if (cls[k] == 0) zero = k;
  if (zero >= 0) {
    // One corner on the plane, the others on opposite sides: two triangles.
    const uint32_t z = idx[zero], a = idx[(zero + 1) % 3], b = idx[(zero + 2) % 3];
    // Counting on from the corner in the plane keeps the cyclic order, and so the winding. For
    // classes {1, 0, -1}, z is corner 1, a is corner 2 on the negative side and b is corner 0 on
    // the positive side.
    const int sa = sideOf(cls[(zero + 1) % 3]), sb = 1 - sa;
    const CutVertex c = CutVertexOf(mesh, a, b);
    const uint32_t zp = WeldOf(mesh, z);
    EmitRaw(sa, submesh, SideVertex(mesh, sa, z), SideVertex(mesh, sa, a), c.out[sa]);
    PlaneEdge(sa, c.point, zp);
    EmitRaw(sb, submesh, SideVertex(mesh, sb, z), c.out[sb], SideVertex(mesh, sb, b));
    PlaneEdge(sb, zp, c.point);
    return;
  }
  // One corner alone on its side: a triangle there, a quad on the other side.
  int lone = 0;
  // When neither test holds, corner 0 is the lone one. Classes {1, 1, -1} give 2, so x is corner
  // 2, y is corner 0 and z is corner 1.
  if (cls[1] != cls[0] && cls[1] != cls[2]) lone = 1;
  if (cls[2] != cls[0] && cls[2] != cls[1]) lone = 2;
  const uint32_t x = idx[lone], y = idx[(lone + 1) % 3], z = idx[(lone + 2) % 3];
  const int sx = sideOf(cls[lone]), so = 1 - sx;
  // Both results are copied, because the second call can reallocate `cutVertices_` and invalidate
  // a reference to the first.
  const CutVertex c1 = CutVertexOf(mesh, x, y);
  const CutVertex c2 = CutVertexOf(mesh, x, z);
  EmitRaw(sx, submesh, SideVertex(mesh, sx, x), c1.out[sx], c2.out[sx]);
  PlaneEdge(sx, c1.point, c2.point);
  const uint32_t yo = SideVertex(mesh, so, y), zo = SideVertex(mesh, so, z);
  // Quad c1, y, z, c2: split along the shorter diagonal.
  const Vec3& pc1 = points_[c1.point];
  const Vec3& pc2 = points_[c2.point];
  // `dz` and `dy` are the squared lengths of the diagonals c1-z and c2-y, which order the same way
  // as the lengths themselves.
  const float dz = glm::dot(mesh.positions[z] - pc1, mesh.positions[z] - pc1);
  const float dy = glm::dot(mesh.positions[y] - pc2, mesh.positions[y] - pc2);
  if (dz <= dy) {
    EmitRaw(so, submesh, c1.out[so], yo, zo);
    EmitRaw(so, submesh, c1.out[so], zo, c2.out[so]);
  } else {
    EmitRaw(so, submesh, c1.out[so], yo, c2.out[so]);
    EmitRaw(so, submesh, yo, zo, c2.out[so]);
  }
  PlaneEdge(so, c2.point, c1.point);
}

bool MeshCutter::Cut(const MeshData& mesh, const SlicePlane& plane, MeshCut& out, const CutOptions& options) {
  const size_t submeshCount = mesh.submeshes.size();
  // A valid index puts the cap in an existing sub-mesh; anything else appends a new one. With 2
  // sub-meshes, 1 keeps the count at 2, while -1 or 5 gives cap sub-mesh 2 and a count of 3.
  const size_t capSubmesh = options.capSubmesh >= 0 && static_cast<size_t>(options.capSubmesh) < submeshCount
                                ? static_cast<size_t>(options.capSubmesh)
                                : submeshCount;
  const size_t outSubmeshes = std::max(submeshCount, capSubmesh + 1);
  out.cut = false;
  out.capSubmesh = static_cast<int>(capSubmesh);
  out.capCenter = Vec3{0.0f};
  out.capLoops = 0;
  out.openEdges = 0;
  // Clearing the vertex arrays lets a reused `out` keep their capacity. `mesh` must not be one of
  // the parts of `out`, since they are emptied before it is read.
  for (MeshData* m : {&out.negative, &out.positive}) {
    m->positions.clear();
    m->normals.clear();
    m->uvs.clear();
    m->submeshes.resize(outSubmeshes);
    for (auto& s : m->submeshes) s.clear();
  }
  auto noCut = [&]() {
    for (MeshData* m : {&out.negative, &out.positive}) {
      m->positions.clear();
      m->normals.clear();
      m->uvs.clear();
      for (auto& s : m->submeshes) s.clear();
    }
    return false;
  };

  const glm::dvec3 n = D(plane.normal);
  const double len = glm::length(n);
  if (!(len > 0.5) || !std::isfinite(len) || !std::isfinite(plane.distance)) return noCut();
  const glm::dvec3 nd = n / len;
  // The distance is scaled with the normal so the plane does not move: normal (0, 2, 0) with
  // distance 6 becomes (0, 1, 0) with 3.
  const double pd = static_cast<double>(plane.distance) / len;
  planeNormal_ = Vec3(nd);

  // Classify the points.
  const size_t vcount = mesh.positions.size();
  dist_.resize(vcount);
  class_.resize(vcount);
  double maxAbs = 0.0;
  for (size_t i = 0; i < vcount; ++i) {
    const Vec3& p = mesh.positions[i];
    if (!Finite(p)) continue;
    maxAbs = std::max({maxAbs, std::fabs(static_cast<double>(p.x)), std::fabs(static_cast<double>(p.y)),
                       std::fabs(static_cast<double>(p.z))});
  }
  // A largest coordinate of 10 gives a tolerance of 1e-5. The floor keeps it above zero, as
  // PointOf divides by the same value.
  const double eps = std::max(kPlaneTolerance * maxAbs, 1e-30);
  bool anyPositive = false, anyNegative = false;
  for (size_t i = 0; i < vcount; ++i) {
    const Vec3& p = mesh.positions[i];
    if (!Finite(p)) {
      // Class 2 lies above the real classes -1, 0 and 1, so the `> 1` tests drop the triangles
      // that touch such a point, and its `dist_` entry is not read.
      class_[i] = 2;  // unusable
      continue;
    }
    const double d = glm::dot(nd, D(p)) - pd;
    dist_[i] = d;
    class_[i] = d > eps ? 1 : d < -eps ? -1 : 0;
    anyPositive |= d > eps;
    anyNegative |= d < -eps;
  }
  if (!anyPositive || !anyNegative) return noCut();

  PrepareNormals(mesh);
  uvs_ = mesh.uvs.size() == vcount ? &mesh.uvs : nullptr;
  sides_[kNegative] = &out.negative;
  sides_[kPositive] = &out.positive;
  triangles_[0] = triangles_[1] = 0;
  weld_.assign(vcount, -1);
  remap_[0].assign(vcount, -1);
  remap_[1].assign(vcount, -1);
  const size_t expectedPoints = 64 + static_cast<size_t>(std::sqrt(static_cast<double>(vcount))) * 8;
  pointCells_.Clear(expectedPoints);
  pointNext_.clear();
  weldTolerance_ = eps;
  edgePoints_.Clear(expectedPoints);
  cutVertexIds_.Clear(expectedPoints);
  points_.clear();
  cutVertices_.clear();
  planeEdges_[0].clear();
  planeEdges_[1].clear();
  for (MeshData* m : {&out.negative, &out.positive}) {
    m->positions.reserve(vcount);
    m->normals.reserve(vcount);
    m->uvs.reserve(vcount);
  }

  // Sort the triangles to their sides, splitting the ones that cross.
  for (size_t s = 0; s < submeshCount; ++s) {
    const auto& list = mesh.submeshes[s];
    for (size_t t = 0; t + 2 < list.size(); t += 3) {
      const uint32_t idx[3] = {list[t], list[t + 1], list[t + 2]};
      if (idx[0] >= vcount || idx[1] >= vcount || idx[2] >= vcount) continue;
      const int8_t cls[3] = {class_[idx[0]], class_[idx[1]], class_[idx[2]]};
      if (cls[0] > 1 || cls[1] > 1 || cls[2] > 1) continue;
      const bool pos = cls[0] > 0 || cls[1] > 0 || cls[2] > 0;
      const bool neg = cls[0] < 0 || cls[1] < 0 || cls[2] < 0;
      if (pos && neg) {
        Split(mesh, s, idx, cls);
      } else if (pos || neg) {
        Emit(mesh, pos ? kPositive : kNegative, s, idx, cls);
      } else {
        // A face in the plane closes the part it looks away from.
        const glm::dvec3 a = D(mesh.positions[idx[0]]);
        const glm::dvec3 fn = glm::cross(D(mesh.positions[idx[1]]) - a, D(mesh.positions[idx[2]]) - a);
        // A face looking against the plane normal goes to the positive part, whose cut face points
        // that way. Its edges cancel those of the walls that meet it in BuildCap, so no second cap
        // is laid over it.
        Emit(mesh, glm::dot(fn, nd) < 0.0 ? kPositive : kNegative, s, idx, cls);
      }
    }
  }
  // Points on both sides are not enough: they may belong to no triangle or only to skipped ones,
  // leaving a side empty.
  if (triangles_[kNegative] == 0 || triangles_[kPositive] == 0) return noCut();

  // In-plane basis, and an origin near the mesh for precise 2D coordinates.
  const Vec3 helper = std::fabs(planeNormal_.x) < 0.9f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
  axisU_ = glm::normalize(glm::cross(helper, planeNormal_));
  axisV_ = glm::cross(planeNormal_, axisU_);
  planeOrigin_ = points_.empty() ? Vec3(nd * pd) : points_[0];

  capUvScale_ = std::isfinite(options.capUvScale) ? options.capUvScale : 1.0f;
  BuildCap(kNegative, capSubmesh, out);
  BuildCap(kPositive, capSubmesh, out);
  out.cut = true;
  return true;
}

void MeshCutter::BuildCap(int side, size_t capSubmesh, MeshCut& out) {
  // The open edges of this side in the plane: directed edges not cancelled by a reverse one.
  const auto& edges = planeEdges_[side];
  edgeBalance_.Clear(edges.size());
  for (uint64_t e : edges) {
    const uint64_t rev = PairKey(KeyTo(e), KeyFrom(e));
    // Counts matter, since an edge can occur more than once: a to b twice and b to a once leaves
    // one a to b.
    if (int32_t* r = edgeBalance_.Find(rev); r && *r > 0) {
      --*r;
      continue;
    }
    bool inserted = false;
    ++edgeBalance_.Insert(e, 0, inserted);
  }
  // Cap edges run against the open edges; number their points locally.
  capPointIds_.clear();
  capFrom_.clear();
  capTo_.clear();
  capLocal_.Clear(edges.size());
  auto local = [&](uint32_t point) {
    bool inserted = false;
    uint32_t& l = capLocal_.Insert(point, static_cast<uint32_t>(capPointIds_.size()), inserted);
    if (inserted) capPointIds_.push_back(point);
    return l;
  };
  edgeBalance_.ForEach([&](uint64_t e, int32_t count) {
    for (int32_t k = 0; k < count; ++k) {
      capFrom_.push_back(local(KeyTo(e)));
      capTo_.push_back(local(KeyFrom(e)));
    }
  });
  if (capFrom_.empty()) return;

  // 2D coordinates with the cap's outward normal as the viewing direction:
  // outlines run counter-clockwise, holes clockwise.
  const Vec3 capNormal = side == kNegative ? planeNormal_ : -planeNormal_;
  // Swapping the axes for the positive side mirrors the view, because V cross U is the opposite of
  // the plane normal.
  const glm::dvec3 u = side == kNegative ? D(axisU_) : D(axisV_);
  const glm::dvec3 v = side == kNegative ? D(axisV_) : D(axisU_);
  const glm::dvec3 o = D(planeOrigin_);
  capPoints2d_.resize(capPointIds_.size());
  for (size_t i = 0; i < capPointIds_.size(); ++i) {
    const glm::dvec3 p = D(points_[capPointIds_[i]]) - o;
    capPoints2d_[i] = glm::dvec2(glm::dot(p, u), glm::dot(p, v));
  }
  ChainLoops();
  if (side == kNegative) out.capLoops = loopCount_;
  out.openEdges += openEdges_;

  capTriangles_.clear();
  // `loops_` keeps vectors from earlier calls, so only the first `loopCount_` are passed.
  triangulator_.Triangulate(capPoints2d_, std::span<const std::vector<uint32_t>>(loops_.data(), loopCount_),
                            capTriangles_);

  // Cap vertices: one per point used, facing out, with planar UVs.
  MeshData& m = *sides_[side];
  capVertex_.assign(capPointIds_.size(), -1);
  auto& list = m.submeshes[capSubmesh];
  glm::dvec3 centroid(0.0), pointSum(0.0);
  double area = 0.0;
  for (size_t t = 0; t + 2 < capTriangles_.size(); t += 3) {
    for (int k = 0; k < 3; ++k) {
      const uint32_t l = capTriangles_[t + static_cast<size_t>(k)];
      if (capVertex_[l] < 0) {
        const Vec3& p = points_[capPointIds_[l]];
        capVertex_[l] = static_cast<int32_t>(m.positions.size());
        m.positions.push_back(p);
        m.normals.push_back(capNormal);
        // Both caps use the unswapped axes, so a point has the same UV on either half. At scale
        // 0.5, a point 4 along U gets 2.
        const Vec2 uv = Vec2{glm::dot(p, axisU_), glm::dot(p, axisV_)} * capUvScale_;
        m.uvs.push_back(Finite(uv) ? uv : Vec2{0.0f});
        pointSum += D(p);
      }
      list.push_back(static_cast<uint32_t>(capVertex_[l]));
    }
    if (side == kNegative) {
      const glm::dvec3 a = D(points_[capPointIds_[capTriangles_[t]]]);
      const glm::dvec3 b = D(points_[capPointIds_[capTriangles_[t + 1]]]);
      const glm::dvec3 c = D(points_[capPointIds_[capTriangles_[t + 2]]]);
      // Signed areas weight the triangle centres: areas 1 and 3 with centres at 0 and 4 on one
      // axis give 12 / 4 = 3.
      const double w = glm::dot(glm::cross(b - a, c - a), D(capNormal)) * 0.5;
      area += w;
      centroid += (a + b + c) * (w / 3.0);
    }
  }
  if (side == kNegative) {
    size_t used = 0;
    for (int32_t cv : capVertex_) used += cv >= 0 ? 1 : 0;
    if (area > 1e-30) {
      out.capCenter = Vec3(centroid / area);
    } else if (used > 0) {
      out.capCenter = Vec3(pointSum / static_cast<double>(used));
    }
    if (!Finite(out.capCenter)) out.capCenter = planeOrigin_;
  }
}

void MeshCutter::ChainLoops() {
  // Group the edges by start point (counting sort).
  const size_t pointCount = capPointIds_.size();
  const size_t edgeCount = capFrom_.size();
  // `outStart_[p]` to `outStart_[p + 1]` becomes the range of `outEdges_` that leaves point p. For
  // `capFrom_` = {1, 0, 1}, the counts {0, 1, 2} add up to {0, 1, 3} and `outEdges_` ends as {1,
  // 0, 2}.
  outStart_.assign(pointCount + 1, 0);
  for (uint32_t f : capFrom_) ++outStart_[f + 1];
  for (size_t i = 0; i < pointCount; ++i) outStart_[i + 1] += outStart_[i];
  outEdges_.resize(edgeCount);
  fill_.assign(outStart_.begin(), outStart_.end() - 1);
  for (uint32_t e = 0; e < edgeCount; ++e) outEdges_[fill_[capFrom_[e]]++] = e;
  capEdgeUsed_.assign(edgeCount, 0);

  loopCount_ = 0;
  openEdges_ = 0;
  for (uint32_t first = 0; first < edgeCount; ++first) {
    if (capEdgeUsed_[first]) continue;
    if (loops_.size() <= loopCount_) loops_.emplace_back();
    auto& loop = loops_[loopCount_];
    loop.clear();
    const uint32_t start = capFrom_[first];
    uint32_t edge = first;
    bool closed = false;
    for (size_t steps = 0; steps < edgeCount; ++steps) {
      capEdgeUsed_[edge] = 1;
      loop.push_back(capFrom_[edge]);
      const uint32_t at = capTo_[edge];
      // Where outlines touch, take the sharpest left turn: it keeps to the
      // boundary of one region of the cap (an outline and a hole that touch
      // become one loop through the shared point). Back at the start, the
      // first edge competes too; the loop closes when it wins.
      const glm::dvec2 back = capPoints2d_[capFrom_[edge]] - capPoints2d_[at];
      int64_t best = -1;
      double bestAngle = 0.0;
      auto consider = [&](uint32_t cand) {
        const glm::dvec2 w = capPoints2d_[capTo_[cand]] - capPoints2d_[at];
        double angle = std::atan2(w.x * back.y - w.y * back.x, glm::dot(w, back));  // clockwise from back
        // Going east, `back` points west: a left turn north gives 90 degrees, straight on 180 and
        // a right turn south 270. Turning straight back gives 0 and is raised to 360, so it is the
        // last choice.
        if (angle <= 0.0) angle += 2.0 * 3.14159265358979323846;
        if (best < 0 || angle < bestAngle) {
          best = cand;
          bestAngle = angle;
        }
      };
      const uint32_t begin = outStart_[at], end = outStart_[at + 1];
      uint32_t open = 0, only = 0;
      for (uint32_t k = begin; k < end; ++k)
        if (!capEdgeUsed_[outEdges_[k]]) {
          ++open;
          only = outEdges_[k];
        }
      if (at == start && open == 0) {
        closed = true;
        break;
      }
      if (at != start && open == 1) {  // the usual case: one way on
        edge = only;
        continue;
      }
      if (at == start) consider(first);
      for (uint32_t k = begin; k < end; ++k)
        if (!capEdgeUsed_[outEdges_[k]]) consider(outEdges_[k]);
      if (best < 0) break;
      if (static_cast<uint32_t>(best) == first) {
        closed = true;
        break;
      }
      edge = static_cast<uint32_t>(best);
    }
    // Two edges running there and back close too, but enclose nothing, so they are counted as open
    // along with the broken chains.
    if (closed && loop.size() >= 3) {
      ++loopCount_;
    } else {
      openEdges_ += loop.size();
    }
  }
}

}  // namespace engine
