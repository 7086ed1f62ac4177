/*
 * Turns control points into cubic segments, an arc-length table and a box tree, and answers
 * distance and nearest-point queries from them. Public queries go through Built, which compares
 * the inputs with the copies saved by the last Build and rebuilds when they differ. Build works in
 * world space from the start, so changes to the transform count as changes to the curve. Distances
 * are normalized first, then At maps them through the table to a segment and its parameter, while
 * Nearest goes the other way, from a position to a distance.
 */
#include "engine/spline/SplinePath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace engine {

SAWDASH_REGISTER_COMPONENT(SplinePath);

namespace {

// The arc-length table keeps a sample at most this far apart (world units).
// A chord of 0.25 on a bend of radius 5 strays 0.0016 from the curve, which
// keeps lengths and nearest-point answers well inside a centimetre.
constexpr float kSampleSpacing = 0.25f;
// At a spacing of 0.25 the cap is reached at 1024 units; a longer segment gets wider spacing
// instead of more samples.
constexpr int kMaxSamplesPerSegment = 4096;
// Segments of the sample polyline under one leaf box of the nearest-point
// search tree.
constexpr uint32_t kLeafSegments = 8;
// Consecutive points closer than this are one point (a zero-length segment
// has no direction).
constexpr float kMergeDistance = 1e-4f;

bool IsFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

Vec3 SafeNormalize(const Vec3& v, const Vec3& fallback) {
  const float len2 = glm::dot(v, v);
  return len2 > 1e-12f ? v / std::sqrt(len2) : fallback;
}

// `up` with its component along `tangent` removed; when the two are parallel
// another direction stands in so that the frame is always whole.
Vec3 Orthogonalize(const Vec3& up, const Vec3& tangent) {
  // The test passes once a unit candidate leans more than about 1e-4 radians from the tangent. On
  // a vertical tangent with up equal to kUp the first two candidates vanish and kForward is taken.
  for (const Vec3& candidate : {up, math::kUp, math::kForward}) {
    const Vec3 u = candidate - tangent * glm::dot(candidate, tangent);
    if (glm::dot(u, u) > 1e-8f) return glm::normalize(u);
  }
  // Reached when no candidate passes, as with a NaN tangent, for which every comparison is false.
  return math::kUp;
}

// Bit-wise equality: a NaN the designer typed must not make every query rebuild.
bool SameBits(const std::vector<Vec3>& a, const std::vector<Vec3>& b) {
  // Vectors without elements may have a null data(), which memcmp must not be given. Comparing
  // bits also tells -0 from 0, which costs one extra rebuild and no more.
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Vec3)) == 0);
}

// Squared distance from a point to a box, 0 inside it. Per axis at most one of lo - p and p - hi
// is positive, and that one is the gap.
float DistanceToBox2(const Vec3& p, const Vec3& lo, const Vec3& hi) {
  const Vec3 d = glm::max(glm::max(lo - p, p - hi), Vec3(0.0f));
  return glm::dot(d, d);
}

}  // namespace

// The built form of the path, all in world space. Either segments is empty and fixed answers each
// sample, or there is at least one segment and dist, param and pos run in parallel with two or
// more entries.
struct SplinePath::Curve {
  // One cubic per segment: p(u) = ((a u + b) u + c) u + d, u in 0..1.
  struct Segment {
    Vec3 a, b, c, d;
    Vec3 up0, up1;
    Vec3 Position(float u) const { return ((a * u + b) * u + c) * u + d; }
    Vec3 Derivative(float u) const { return (3.0f * a * u + 2.0f * b) * u + c; }
  };
  // A box tree over the sample polyline: leaves hold kLeafSegments
  // segments, each parent the union of two children; the root is last.
  struct Node {
    Vec3 lo, hi;
    uint32_t first, last;  // polyline segments first..last-1 (leaves)
    // A negative left marks a leaf; parents have both children set.
    int32_t left = -1, right = -1;
  };

  std::vector<Segment> segments;
  // Arc-length table: sample i lies at distance dist[i], curve parameter
  // param[i] (segment index + u), world position pos[i].
  std::vector<float> dist;
  std::vector<float> param;
  std::vector<Vec3> pos;
  std::vector<Node> nodes;
  float length = 0;
  bool closed = false;
  // Answer of a curve with fewer than two points.
  SplineSample fixed;

  SplineSample At(float distance) const;
  float Nearest(const Vec3& q) const;
  void ScanLeaf(const Node& n, const Vec3& q, float& best2, uint32_t& bestSeg, float& bestT) const;
};

// Finds the table interval holding d, interpolates the curve parameter across it and evaluates the
// cubic there. The position therefore lies on the curve itself, not on the sample polyline.
SplineSample SplinePath::Curve::At(float d) const {
  if (segments.empty()) return fixed;
  const auto it = std::upper_bound(dist.begin(), dist.end(), d);
  size_t i = it == dist.begin() ? 0 : static_cast<size_t>(it - dist.begin()) - 1;
  // At d equal to the length the search lands on the last sample; stepping back one keeps i + 1
  // valid.
  i = std::min(i, dist.size() - 2);
  const float span = dist[i + 1] - dist[i];
  const float f = span > 0 ? std::clamp((d - dist[i]) / span, 0.0f, 1.0f) : 0.0f;
  const float p = param[i] + (param[i + 1] - param[i]) * f;
  // The whole part of p is the segment and the rest is u, so 2.5 means the middle of segment 2. At
  // the very end p equals the segment count, and the clamp turns that into the last segment with u
  // = 1.
  const size_t s = std::min(static_cast<size_t>(std::max(p, 0.0f)), segments.size() - 1);
  const float u = std::clamp(p - static_cast<float>(s), 0.0f, 1.0f);
  const Segment& seg = segments[s];

  SplineSample out;
  out.position = seg.Position(u);
  // Where the derivative vanishes, the chord between the neighbouring samples supplies the
  // direction.
  out.tangent = SafeNormalize(seg.Derivative(u), SafeNormalize(pos[i + 1] - pos[i], math::kForward));
  // Blending opposite ups passes through zero halfway, where kUp steps in. The result is then
  // squared up against the tangent, because the blend alone need not be perpendicular to it.
  out.up = Orthogonalize(SafeNormalize(seg.up0 + (seg.up1 - seg.up0) * u, math::kUp), out.tangent);
  return out;
}

void SplinePath::Curve::ScanLeaf(const Node& c, const Vec3& q, float& best2, uint32_t& bestSeg,
                                 float& bestT) const {
  for (uint32_t s = c.first; s < c.last; ++s) {
    const Vec3 a = pos[s];
    const Vec3 ab = pos[s + 1] - a;
    const float len2 = glm::dot(ab, ab);
    // Projects q onto the chord and clamps to its ends; a zero-length chord counts as its start
    // point.
    const float t = len2 > 0 ? std::clamp(glm::dot(q - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    const Vec3 off = a + ab * t - q;
    const float d2 = glm::dot(off, off);
    if (d2 < best2) {
      best2 = d2;
      bestSeg = s;
      bestT = t;
    }
  }
}

// Returns the distance of the closest point on the sample polyline, so the answer is as fine as
// the sampling. The last node must be the root, as Build leaves it.
float SplinePath::Curve::Nearest(const Vec3& q) const {
  if (segments.empty() || nodes.empty()) return 0;
  // Depth first, nearer child first, skipping boxes farther than the best so far.
  float best2 = std::numeric_limits<float>::max();
  uint32_t bestSeg = 0;
  float bestT = 0;
  // Each visit pops one entry and pushes at most two, so the stack grows by at most one per tree
  // level. Levels halve in size, which keeps the depth far below 64.
  int32_t stack[64];
  int top = 0;
  stack[top++] = static_cast<int32_t>(nodes.size()) - 1;
  while (top > 0) {
    const Node& n = nodes[static_cast<size_t>(stack[--top])];
    // Tested on popping rather than pushing, because best2 may have shrunk while the box waited on
    // the stack.
    if (DistanceToBox2(q, n.lo, n.hi) >= best2) continue;
    if (n.left < 0) {
      ScanLeaf(n, q, best2, bestSeg, bestT);
      continue;
    }
    const Node& l = nodes[static_cast<size_t>(n.left)];
    const Node& r = nodes[static_cast<size_t>(n.right)];
    const bool leftFirst = DistanceToBox2(q, l.lo, l.hi) <= DistanceToBox2(q, r.lo, r.hi);
    // The nearer child is pushed last so that it is popped first and tightens best2 early.
    stack[top++] = leftFirst ? n.right : n.left;
    stack[top++] = leftFirst ? n.left : n.right;
  }
  return dist[bestSeg] + (dist[bestSeg + 1] - dist[bestSeg]) * bestT;
}

SplinePath::SplinePath() = default;
SplinePath::~SplinePath() = default;

void SplinePath::SetPoints(std::vector<Vec3> newPoints, std::vector<Vec3> newUps) {
  points = std::move(newPoints);
  ups = std::move(newUps);
  built_ = false;
}

// Refreshes the cache when an input changed and returns it. The reference shows new contents after
// the next rebuild, so don't hold on to it across edits. Without a game object the version is 0
// and the points are taken as world positions.
const SplinePath::Curve& SplinePath::Built() const {
  const Transform* t = gameObject() ? transform() : nullptr;
  const uint64_t version = t ? t->Version() : 0;
  if (!built_ || !curve_ || version != builtTransformVersion_ || closed != builtClosed_ ||
      !SameBits(points, builtPoints_) || !SameBits(ups, builtUps_)) {
    Build();
  }
  return *curve_;
}

void SplinePath::Build() const {
  const Transform* t = gameObject() ? transform() : nullptr;
  builtPoints_ = points;
  builtUps_ = ups;
  builtClosed_ = closed;
  builtTransformVersion_ = t ? t->Version() : 0;
  // Set before the early return below, so a path with too few points is cached too and its
  // warnings are logged once per change, not on every query.
  built_ = true;
  if (!curve_) curve_ = std::make_unique<Curve>();
  Curve& c = *curve_;
  c = Curve{};

  const std::string who =
      gameObject() ? "SplinePath '" + gameObject()->name() + "'" : std::string("SplinePath");
  const Mat4 toWorld = t ? t->localToWorldMatrix() : Mat4(1.0f);
  // The 3x3 part drops the translation, which must not affect directions. It may still scale them,
  // hence the normalizing of each up.
  const glm::mat3 toWorldDir(toWorld);
  if (!ups.empty() && ups.size() != points.size()) {
    Log::Warningf("{}: ups has {} entries for {} points; the others use world up", who, ups.size(),
                  points.size());
  }

  std::vector<Vec3> wp;
  std::vector<Vec3> wu;
  wp.reserve(points.size());
  wu.reserve(points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    if (!IsFinite(points[i])) {
      Log::Warningf("{}: points[{}] is not a finite vector; skipped", who, i);
      continue;
    }
    Vec3 up = math::kUp;
    if (i < ups.size()) {
      if (IsFinite(ups[i]) && glm::dot(ups[i], ups[i]) > 1e-12f) {
        up = SafeNormalize(toWorldDir * ups[i], math::kUp);
      } else {
        Log::Warningf("{}: ups[{}] is not a usable direction; world up used", who, i);
      }
    }
    const Vec3 p = Vec3(toWorld * Vec4(points[i], 1.0f));
    // Compared with the last point kept, not the last one read. A dropped point loses its up as
    // well, which keeps wp and wu in step, while ups is still read by the original index.
    if (!wp.empty() && glm::distance(wp.back(), p) < kMergeDistance) continue;
    wp.push_back(p);
    wu.push_back(up);
  }
  bool loop = closed;
  // A loop whose last point repeats the first would get a zero-length closing segment. A, B, C, A
  // becomes three points and three segments.
  if (loop && wp.size() > 1 && glm::distance(wp.front(), wp.back()) < kMergeDistance) {
    wp.pop_back();
    wu.pop_back();
  }
  if (loop && wp.size() < 3) {
    if (wp.size() > 1)
      Log::Warningf("{}: closed needs at least 3 points, has {}; treated as open", who, wp.size());
    loop = false;
  }
  c.closed = loop;

  const size_t n = wp.size();
  // Too few points for a direction: every query gets this one sample, taken from the single point
  // or the object's origin, and the length stays 0.
  if (n < 2) {
    c.fixed.position = n == 1 ? wp[0] : Vec3(toWorld * Vec4(0, 0, 0, 1));
    c.fixed.tangent = SafeNormalize(toWorldDir * math::kForward, math::kForward);
    c.fixed.up = Orthogonalize(n == 1 ? wu[0] : math::kUp, c.fixed.tangent);
    return;
  }

  // Four points make four segments when closed and three when open.
  const size_t segCount = loop ? n : n - 1;
  c.segments.reserve(segCount);
  for (size_t i = 0; i < segCount; ++i) {
    const Vec3 p1 = wp[i];
    const Vec3 p2 = wp[(i + 1) % n];
    // Adding n before subtracting 1 keeps the unsigned index from going below zero. With three
    // open points, segment 0 mirrors its start neighbour and segment 1 its end neighbour.
    const Vec3 p0 = (!loop && i == 0) ? 2.0f * p1 - p2 : wp[(i + n - 1) % n];
    const Vec3 p3 = (!loop && i + 2 >= n) ? 2.0f * p2 - p1 : wp[(i + 2) % n];
    // Centripetal knot spacing: the square root of each chord length.
    auto knot = [](const Vec3& a, const Vec3& b) { return std::max(std::sqrt(glm::distance(a, b)), 1e-4f); };
    const float t01 = knot(p0, p1), t12 = knot(p1, p2), t23 = knot(p2, p3);
    // Tangents of the non-uniform spline, rescaled to the segment's 0..1 range.
    const Vec3 m1 = t12 * ((p1 - p0) / t01 - (p2 - p0) / (t01 + t12) + (p2 - p1) / t12);
    const Vec3 m2 = t12 * ((p2 - p1) / t12 - (p3 - p1) / (t12 + t23) + (p3 - p2) / t23);
    Curve::Segment s;
    // Hermite form expanded into powers of u: the cubic is p1 with slope m1 at u = 0 and p2 with
    // slope m2 at u = 1.
    s.a = 2.0f * p1 - 2.0f * p2 + m1 + m2;
    s.b = -3.0f * p1 + 3.0f * p2 - 2.0f * m1 - m2;
    s.c = m1;
    s.d = p1;
    s.up0 = wu[i];
    s.up1 = wu[(i + 1) % n];
    c.segments.push_back(s);
  }

  float total = 0;
  // Adds the chord from the previous sample before storing, so the first sample sits at 0 and dist
  // never decreases.
  auto push = [&](float param, const Vec3& p) {
    if (!c.pos.empty()) total += glm::distance(c.pos.back(), p);
    c.dist.push_back(total);
    c.param.push_back(param);
    c.pos.push_back(p);
  };
  for (size_t s = 0; s < segCount; ++s) {
    const Curve::Segment& seg = c.segments[s];
    float approx = 0;
    Vec3 prev = seg.Position(0);
    for (int j = 1; j <= 16; ++j) {
      const Vec3 p = seg.Position(static_cast<float>(j) / 16.0f);
      approx += glm::distance(prev, p);
      prev = p;
    }
    // A 16-chord estimate of 3.1 units gives ceil(12.4) = 13 steps. At least one step is taken, so
    // each segment contributes a sample.
    const int k = std::clamp(static_cast<int>(std::ceil(approx / kSampleSpacing)), 1, kMaxSamplesPerSegment);
    // Stops short of u = 1, since that point is the start of the next segment; the push after the
    // loop adds the end of the last one.
    for (int j = 0; j < k; ++j) {
      const float u = static_cast<float>(j) / static_cast<float>(k);
      push(static_cast<float>(s) + u, seg.Position(u));
    }
  }
  push(static_cast<float>(segCount), c.segments.back().Position(1.0f));
  c.length = total;

  const uint32_t polySegments = static_cast<uint32_t>(c.pos.size() - 1);
  std::vector<int32_t> level;
  for (uint32_t first = 0; first < polySegments; first += kLeafSegments) {
    Curve::Node leaf;
    leaf.first = first;
    leaf.last = std::min(first + kLeafSegments, polySegments);
    leaf.lo = leaf.hi = c.pos[first];
    // Runs through leaf.last inclusive because segment last - 1 ends at that point. Twenty
    // polyline segments give leaves 0..8, 8..16 and 16..20.
    for (uint32_t i = first + 1; i <= leaf.last; ++i) {
      leaf.lo = glm::min(leaf.lo, c.pos[i]);
      leaf.hi = glm::max(leaf.hi, c.pos[i]);
    }
    level.push_back(static_cast<int32_t>(c.nodes.size()));
    c.nodes.push_back(leaf);
  }
  // Pairs up nodes level by level, carrying an odd one upwards unchanged. Three leaves 0, 1, 2
  // give parent 3 over 0 and 1, then root 4 over 3 and 2.
  while (level.size() > 1) {
    std::vector<int32_t> up;
    for (size_t i = 0; i < level.size(); i += 2) {
      if (i + 1 == level.size()) {
        up.push_back(level[i]);
        continue;
      }
      Curve::Node parent;
      // These references end their use before the push_back below, which may move the nodes.
      const Curve::Node& l = c.nodes[static_cast<size_t>(level[i])];
      const Curve::Node& r = c.nodes[static_cast<size_t>(level[i + 1])];
      parent.lo = glm::min(l.lo, r.lo);
      parent.hi = glm::max(l.hi, r.hi);
      parent.first = l.first;
      parent.last = r.last;
      parent.left = level[i];
      parent.right = level[i + 1];
      up.push_back(static_cast<int32_t>(c.nodes.size()));
      c.nodes.push_back(parent);
    }
    level.swap(up);
  }
}

float SplinePath::Length() const { return Built().length; }

float SplinePath::NormalizeDistance(float distance) const {
  const Curve& c = Built();
  if (c.length <= 0 || !std::isfinite(distance)) return 0;
  if (c.closed) {
    // fmod keeps the sign: on a loop of length 10, -1 stays -1 and becomes 9. A tiny negative
    // value can round up to the full length when it is added, so that case is folded back to 0.
    float d = std::fmod(distance, c.length);
    if (d < 0) d += c.length;
    return d >= c.length ? 0.0f : d;
  }
  return std::clamp(distance, 0.0f, c.length);
}

float SplinePath::DistanceToRelative(float distance) const {
  const float len = Length();
  return len > 0 ? NormalizeDistance(distance) / len : 0.0f;
}

// On a loop 1 wraps to 0, the same point; on an open curve it gives the full length.
float SplinePath::RelativeToDistance(float relative) const {
  const Curve& c = Built();
  if (!std::isfinite(relative)) return 0;
  return c.closed ? NormalizeDistance(relative * c.length) : std::clamp(relative, 0.0f, 1.0f) * c.length;
}

SplineSample SplinePath::SampleAtDistance(float distance) const {
  return Built().At(NormalizeDistance(distance));
}

float SplinePath::NearestDistance(const Vec3& worldPoint) const {
  if (!IsFinite(worldPoint)) return 0;
  const Curve& c = Built();
  // On a loop the end of the last chord is the start point, so a hit there is reported as 0
  // instead of the length.
  return c.closed ? NormalizeDistance(c.Nearest(worldPoint)) : c.Nearest(worldPoint);
}

size_t SplinePath::SampleCount() const { return Built().pos.size(); }

// Needs no invalidation after loading, since Built compares the fields themselves.
void SplinePath::Fields(FieldVisitor& v) {
  v("points", points);
  v("ups", ups);
  v("closed", closed);
}

}  // namespace engine
