#include "engine/slicer/CapTriangulator.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

double Cross(double ax, double ay, double bx, double by, double cx, double cy) {
  return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

// Inside or on the boundary of triangle abc, whatever its orientation.
bool InTriangle(double ax, double ay, double bx, double by, double cx, double cy, double px, double py) {
  const double d1 = Cross(ax, ay, bx, by, px, py);
  const double d2 = Cross(bx, by, cx, cy, px, py);
  const double d3 = Cross(cx, cy, ax, ay, px, py);
  const bool hasNeg = d1 < 0 || d2 < 0 || d3 < 0;
  const bool hasPos = d1 > 0 || d2 > 0 || d3 > 0;
  return !(hasNeg && hasPos);
}

}  // namespace

double CapTriangulator::SignedArea2(std::span<const glm::dvec2> points, const std::vector<uint32_t>& loop) {
  double a = 0;
  const size_t n = loop.size();
  for (size_t i = 0; i < n; ++i) {
    const glm::dvec2& p = points[loop[i]];
    const glm::dvec2& q = points[loop[(i + 1) % n]];
    a += p.x * q.y - q.x * p.y;
  }
  return a;
}

int32_t CapTriangulator::AddLoop(std::span<const glm::dvec2> points, const std::vector<uint32_t>& loop) {
  const int32_t first = static_cast<int32_t>(nodes_.size());
  const int32_t n = static_cast<int32_t>(loop.size());
  for (int32_t i = 0; i < n; ++i) {
    const glm::dvec2& p = points[loop[static_cast<size_t>(i)]];
    nodes_.push_back(
        Node{loop[static_cast<size_t>(i)], p.x, p.y, first + (i + n - 1) % n, first + (i + 1) % n});
  }
  return first;
}

bool CapTriangulator::InsidePolygon(int32_t ring, double x, double y) const {
  bool inside = false;
  int32_t p = ring;
  do {
    const Node& a = nodes_[static_cast<size_t>(p)];
    const Node& b = nodes_[static_cast<size_t>(a.next)];
    if ((a.y > y) != (b.y > y)) {
      const double xi = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (x < xi) inside = !inside;
    }
    p = a.next;
  } while (p != ring);
  return inside;
}

// Whether the direction from node a towards (x, y) points into the polygon's
// interior at a (counter-clockwise ring).
static bool LocallyInside(double px, double py, double ax, double ay, double nx, double ny, double x,
                          double y) {
  const double ex = nx - ax, ey = ny - ay;  // to next
  const double fx = px - ax, fy = py - ay;  // to prev
  const double dx = x - ax, dy = y - ay;
  const double turn = ex * fy - ey * fx;
  const double c1 = ex * dy - ey * dx;     // d left of e
  const double c2 = dx * fy - dy * fx;     // f left of d
  if (turn >= 0) return c1 > 0 && c2 > 0;  // convex corner: the wedge from e round to f
  return c1 >= 0 || c2 >= 0;               // reflex corner
}

int32_t CapTriangulator::FindBridge(int32_t holeNode, int32_t outer) const {
  const Node& m = nodes_[static_cast<size_t>(holeNode)];
  const double mx = m.x, my = m.y;
  double bestX = std::numeric_limits<double>::infinity();
  int32_t edge = -1;
  int32_t p = outer;
  do {
    const Node& a = nodes_[static_cast<size_t>(p)];
    const Node& b = nodes_[static_cast<size_t>(a.next)];
    // Leaving the interior to the right means crossing an upward edge.
    if (a.y <= my && my <= b.y && a.y != b.y) {
      const double x = a.x + (my - a.y) * (b.x - a.x) / (b.y - a.y);
      if (x >= mx && x < bestX) {
        bestX = x;
        edge = p;
      }
    }
    p = a.next;
  } while (p != outer);
  if (edge < 0) return -1;
  const Node& ea = nodes_[static_cast<size_t>(edge)];
  const Node& eb = nodes_[static_cast<size_t>(ea.next)];
  if (ea.x == bestX && ea.y == my) return edge;
  if (eb.x == bestX && eb.y == my) return ea.next;
  int32_t cand = ea.x > eb.x ? edge : ea.next;
  const Node& c = nodes_[static_cast<size_t>(cand)];
  // Vertices inside the triangle (M, hit point, candidate) hide the candidate;
  // the one seen at the smallest angle from the ray is visible.
  int32_t best = cand;
  double bestTan = c.x > mx ? std::fabs(c.y - my) / (c.x - mx) : std::numeric_limits<double>::infinity();
  double bestDist = (c.x - mx) * (c.x - mx) + (c.y - my) * (c.y - my);
  p = outer;
  do {
    const Node& r = nodes_[static_cast<size_t>(p)];
    if (p != cand && r.x > mx && InTriangle(mx, my, bestX, my, c.x, c.y, r.x, r.y)) {
      const Node& rp = nodes_[static_cast<size_t>(r.prev)];
      const Node& rn = nodes_[static_cast<size_t>(r.next)];
      if (LocallyInside(rp.x, rp.y, r.x, r.y, rn.x, rn.y, mx, my)) {
        const double tan = std::fabs(r.y - my) / (r.x - mx);
        const double dist = (r.x - mx) * (r.x - mx) + (r.y - my) * (r.y - my);
        if (tan < bestTan || (tan == bestTan && dist < bestDist)) {
          best = p;
          bestTan = tan;
          bestDist = dist;
        }
      }
    }
    p = r.next;
  } while (p != outer);
  // Copies left by earlier bridges share a position: take the copy whose corner admits the bridge.
  const Node& b0 = nodes_[static_cast<size_t>(best)];
  p = outer;
  do {
    const Node& r = nodes_[static_cast<size_t>(p)];
    if (p != best && r.x == b0.x && r.y == b0.y) {
      const Node& rp = nodes_[static_cast<size_t>(r.prev)];
      const Node& rn = nodes_[static_cast<size_t>(r.next)];
      const Node& bp = nodes_[static_cast<size_t>(b0.prev)];
      const Node& bn = nodes_[static_cast<size_t>(b0.next)];
      if (!LocallyInside(bp.x, bp.y, b0.x, b0.y, bn.x, bn.y, mx, my) &&
          LocallyInside(rp.x, rp.y, r.x, r.y, rn.x, rn.y, mx, my))
        return p;
    }
    p = r.next;
  } while (p != outer);
  return best;
}

int32_t CapTriangulator::Split(int32_t a, int32_t b) {
  // a → b … (b's ring) … b.prev → b2 → a2 → a.next: joins the two rings by a doubled edge.
  const int32_t a2 = static_cast<int32_t>(nodes_.size());
  nodes_.push_back(nodes_[static_cast<size_t>(a)]);
  const int32_t b2 = static_cast<int32_t>(nodes_.size());
  nodes_.push_back(nodes_[static_cast<size_t>(b)]);
  const int32_t an = nodes_[static_cast<size_t>(a)].next;
  const int32_t bp = nodes_[static_cast<size_t>(b)].prev;
  nodes_[static_cast<size_t>(a)].next = b;
  nodes_[static_cast<size_t>(b)].prev = a;
  nodes_[static_cast<size_t>(a2)].next = an;
  nodes_[static_cast<size_t>(an)].prev = a2;
  nodes_[static_cast<size_t>(b2)].next = a2;
  nodes_[static_cast<size_t>(a2)].prev = b2;
  nodes_[static_cast<size_t>(bp)].next = b2;
  nodes_[static_cast<size_t>(b2)].prev = bp;
  return b2;
}

bool CapTriangulator::BridgeHole(int32_t hole, int32_t outer) {
  // A hole that touches the outline at a point is spliced in there: the ring
  // then passes that point twice, with no bridge edge.
  int32_t h = hole;
  do {
    const Node& hn = nodes_[static_cast<size_t>(h)];
    int32_t o = outer;
    do {
      const Node& on = nodes_[static_cast<size_t>(o)];
      if (on.point == hn.point || (on.x == hn.x && on.y == hn.y)) {
        const int32_t onext = on.next, hnext = hn.next;
        nodes_[static_cast<size_t>(o)].next = hnext;
        nodes_[static_cast<size_t>(hnext)].prev = o;
        nodes_[static_cast<size_t>(h)].next = onext;
        nodes_[static_cast<size_t>(onext)].prev = h;
        return true;
      }
      o = on.next;
    } while (o != outer);
    h = hn.next;
  } while (h != hole);

  int32_t m = hole;
  int32_t p = hole;
  do {
    const Node& n = nodes_[static_cast<size_t>(p)];
    const Node& best = nodes_[static_cast<size_t>(m)];
    if (n.x > best.x || (n.x == best.x && n.y < best.y)) m = p;
    p = n.next;
  } while (p != hole);
  const int32_t bridge = FindBridge(m, outer);
  if (bridge < 0) return false;
  Split(bridge, m);
  return true;
}

bool CapTriangulator::IsEar(int32_t bi) const {
  const Node& b = nodes_[static_cast<size_t>(bi)];
  const Node& a = nodes_[static_cast<size_t>(b.prev)];
  const Node& c = nodes_[static_cast<size_t>(b.next)];
  if (Cross(a.x, a.y, b.x, b.y, c.x, c.y) * orient_ <= 0) return false;
  if (convex_) return true;  // no reflex corner: nothing can poke into a convex corner's triangle
  const double minX = std::min({a.x, b.x, c.x}), maxX = std::max({a.x, b.x, c.x});
  const double minY = std::min({a.y, b.y, c.y}), maxY = std::max({a.y, b.y, c.y});
  for (int32_t p = c.next; p != b.prev; p = nodes_[static_cast<size_t>(p)].next) {
    const Node& r = nodes_[static_cast<size_t>(p)];
    if (r.x < minX || r.x > maxX || r.y < minY || r.y > maxY) continue;
    if ((r.x == a.x && r.y == a.y) || (r.x == b.x && r.y == b.y) || (r.x == c.x && r.y == c.y)) continue;
    if (InTriangle(a.x, a.y, b.x, b.y, c.x, c.y, r.x, r.y)) return false;
  }
  return true;
}

void CapTriangulator::ClipEars(int32_t start, bool mirrored, std::vector<uint32_t>& out) {
  orient_ = mirrored ? -1.0 : 1.0;
  int32_t n = 0;
  int32_t p = start;
  do {
    ++n;
    p = nodes_[static_cast<size_t>(p)].next;
  } while (p != start);
  if (n < 3) return;
  // A ring without reflex corners stays so while ears are clipped. Corners
  // bent the wrong way by rounding only (points along a straight cut, off
  // their line by float precision) count as straight: clipping across them
  // changes the area by that rounding.
  double minX = std::numeric_limits<double>::infinity(), maxX = -minX, minY = minX, maxY = -minX;
  p = start;
  do {
    const Node& b = nodes_[static_cast<size_t>(p)];
    minX = std::min(minX, b.x), maxX = std::max(maxX, b.x), minY = std::min(minY, b.y),
    maxY = std::max(maxY, b.y);
    p = b.next;
  } while (p != start);
  const double noise = 1e-6 * std::max(maxX - minX, maxY - minY);
  convex_ = true;
  p = start;
  do {
    const Node& b = nodes_[static_cast<size_t>(p)];
    const Node& a = nodes_[static_cast<size_t>(b.prev)];
    const Node& c = nodes_[static_cast<size_t>(b.next)];
    const double turn = Cross(a.x, a.y, b.x, b.y, c.x, c.y) * orient_;  // |ac| × the distance of b from ac
    if (turn < -noise * std::hypot(c.x - a.x, c.y - a.y)) convex_ = false;
    p = b.next;
  } while (p != start && convex_);
  auto emitAndRemove = [&](int32_t bi) {
    Node& b = nodes_[static_cast<size_t>(bi)];
    out.push_back(nodes_[static_cast<size_t>(b.prev)].point);
    out.push_back(b.point);
    out.push_back(nodes_[static_cast<size_t>(b.next)].point);
    nodes_[static_cast<size_t>(b.prev)].next = b.next;
    nodes_[static_cast<size_t>(b.next)].prev = b.prev;
    --n;
    return b.next;
  };
  int32_t ear = start;
  while (n > 3) {
    bool clipped = false;
    int32_t node = ear;
    for (int32_t scanned = 0; scanned < n; ++scanned) {
      if (IsEar(node)) {
        ear = emitAndRemove(node);
        clipped = true;
        break;
      }
      node = nodes_[static_cast<size_t>(node)].next;
    }
    if (clipped) continue;
    // No clean ear (rounding, touching outlines): clip the most convex corner so
    // that the outline is still covered edge for edge.
    int32_t best = ear;
    double bestTurn = -std::numeric_limits<double>::infinity();
    node = ear;
    for (int32_t i = 0; i < n; ++i) {
      const Node& b = nodes_[static_cast<size_t>(node)];
      const Node& a = nodes_[static_cast<size_t>(b.prev)];
      const Node& c = nodes_[static_cast<size_t>(b.next)];
      const double turn = Cross(a.x, a.y, b.x, b.y, c.x, c.y) * orient_;
      if (turn > bestTurn) {
        bestTurn = turn;
        best = node;
      }
      node = b.next;
    }
    ear = emitAndRemove(best);
  }
  emitAndRemove(ear);
}

void CapTriangulator::Triangulate(std::span<const glm::dvec2> points,
                                  std::span<const std::vector<uint32_t>> loops, std::vector<uint32_t>& out) {
  nodes_.clear();
  outers_.clear();
  holes_.clear();
  outerAreas_.clear();
  std::vector<double> holeMaxX;
  for (const auto& loop : loops) {
    if (loop.size() < 3) continue;
    const double area = SignedArea2(points, loop);
    const int32_t ring = AddLoop(points, loop);
    if (area >= 0) {
      outers_.push_back(ring);
      outerAreas_.push_back(area);
    } else {
      holes_.push_back(ring);
    }
  }
  // Each hole goes into the smallest outline that contains it.
  std::vector<std::vector<int32_t>> holesOf(outers_.size());
  std::vector<int32_t> orphans;
  for (int32_t hole : holes_) {
    int32_t m = hole;
    for (int32_t p = nodes_[static_cast<size_t>(hole)].next; p != hole;
         p = nodes_[static_cast<size_t>(p)].next)
      if (nodes_[static_cast<size_t>(p)].x > nodes_[static_cast<size_t>(m)].x) m = p;
    const Node& probe = nodes_[static_cast<size_t>(m)];
    int32_t owner = -1;
    for (size_t o = 0; o < outers_.size(); ++o) {
      if (owner >= 0 && outerAreas_[o] >= outerAreas_[static_cast<size_t>(owner)]) continue;
      if (InsidePolygon(outers_[o], probe.x, probe.y)) owner = static_cast<int32_t>(o);
    }
    if (owner < 0) {
      orphans.push_back(hole);
    } else {
      holesOf[static_cast<size_t>(owner)].push_back(hole);
    }
  }
  for (size_t o = 0; o < outers_.size(); ++o) {
    auto& hs = holesOf[o];
    auto maxX = [&](int32_t ring) {
      double mx = nodes_[static_cast<size_t>(ring)].x;
      for (int32_t p = nodes_[static_cast<size_t>(ring)].next; p != ring;
           p = nodes_[static_cast<size_t>(p)].next)
        mx = std::max(mx, nodes_[static_cast<size_t>(p)].x);
      return mx;
    };
    std::vector<std::pair<double, int32_t>> order;
    for (int32_t h : hs) order.emplace_back(maxX(h), h);
    // Rightmost first: a hole's bridge to the right then never crosses an unbridged hole.
    std::sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first > b.first; });
    for (auto& [x, h] : order) {
      if (!BridgeHole(h, outers_[o])) orphans.push_back(h);
    }
    ClipEars(outers_[o], false, out);
  }
  for (int32_t h : orphans) ClipEars(h, true, out);
}

}  // namespace engine
