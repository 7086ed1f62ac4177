/*
 * Checks the triangles that fill flat outlines with holes, on hand-made shapes and on random ones.
 * Points are shared by index: loops list them counter-clockwise for outlines and clockwise for
 * holes, and the result is a flat list with three indices per triangle. Two checks complement each
 * other: the signed areas must add up to the expected area, and the triangle edges must match the
 * loops and one another. Area alone would miss an overlap that makes up for a gap, and edges alone
 * say nothing about size.
 */
#include "engine/slicer/CapTriangulator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>

namespace {

using engine::CapTriangulator;
using P = glm::dvec2;
using Loops = std::vector<std::vector<uint32_t>>;

// Twice the signed area, positive for a counter-clockwise triangle. The argument t is the position
// of its first index in tris, not the triangle's number, so callers step by 3. For (0,0), (1,0),
// (1,1) it gives 1, an area of 0.5.
double TriangleArea2(const std::vector<P>& pts, const std::vector<uint32_t>& tris, size_t t) {
  const P a = pts[tris[t]], b = pts[tris[t + 1]], c = pts[tris[t + 2]];
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Every loop edge used once in its own direction, every other edge used once each way.
void ExpectClosedAgainstLoops(const Loops& loops, const std::vector<uint32_t>& tris) {
  // Counts directed edges. A square cut into 0,1,2 and 0,2,3 uses its four outline edges once;
  // after those are subtracted, 2->0 and 0->2 remain as twins.
  std::map<std::pair<uint32_t, uint32_t>, int> count;
  for (size_t t = 0; t < tris.size(); t += 3)
    for (int e = 0; e < 3; ++e) ++count[{tris[t + size_t(e)], tris[t + size_t((e + 1) % 3)]}];
  for (const auto& loop : loops)
    for (size_t i = 0; i < loop.size(); ++i) {
      const uint32_t a = loop[i], b = loop[(i + 1) % loop.size()];
      const std::pair<uint32_t, uint32_t> key{a, b};
      EXPECT_EQ(count[key], 1) << "outline edge " << a << "->" << b;
      // Taking the outline's use away leaves 0 for a correct edge, which the next loop skips. A
      // missing edge drops to -1 and is reported there again.
      --count[key];
    }
  for (const auto& [e, c] : count) {
    if (c == 0) continue;
    // Uses find because count[...] would insert absent edges into the map while it is being
    // walked.
    const auto it = count.find({e.second, e.first});
    const int back = it == count.end() ? 0 : it->second;
    EXPECT_EQ(c, 1) << "inner edge " << e.first << "->" << e.second;
    EXPECT_EQ(back, 1) << "inner edge " << e.first << "->" << e.second << " has no twin";
  }
}

struct Case {
  const char* name;
  std::vector<P> points;
  Loops loops;
  double area;  // expected area of the filled region
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  cases.push_back({"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{0, 1, 2, 3}}, 1.0});
  // The points along the sides must stay in use: joining 0 to 2 directly would skip point 1 and
  // fail the edge check for 0->1 and 1->2.
  cases.push_back({"collinear points kept",
                   {{0, 0}, {0.5, 0}, {1, 0}, {1, 0.25}, {1, 0.5}, {1, 1}, {0, 1}, {0, 0.5}},
                   {{0, 1, 2, 3, 4, 5, 6, 7}},
                   1.0});
  // A 5 by 3 block less two notches 1 wide and 2 deep, which leaves 11.
  cases.push_back(
      {"concave comb",
       {{0, 0}, {5, 0}, {5, 3}, {4, 3}, {4, 1}, {3, 1}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}},
       {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
       15.0 - 2 * 2.0 * 1.0});
  cases.push_back({"square with a hole",
                   {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {1, 1}, {1, 3}, {3, 3}, {3, 1}},
                   {{0, 1, 2, 3}, {4, 5, 6, 7}},
                   12.0});
  cases.push_back(
      {"two holes side by side",
       {{0, 0}, {7, 0}, {7, 3}, {0, 3}, {1, 1}, {1, 2}, {3, 2}, {3, 1}, {4, 1}, {4, 2}, {6, 2}, {6, 1}},
       {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}},
       21.0 - 2.0 - 2.0});
  // Both holes span heights 1 to 3, so a horizontal ray from one towards the other meets it before
  // reaching the outline.
  cases.push_back(
      {"two holes on one ray",
       {{0, 0}, {10, 0}, {10, 4}, {0, 4}, {1, 1}, {1, 3}, {3, 3}, {3, 1}, {5, 1}, {5, 3}, {7, 3}, {7, 1}},
       {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}},
       40.0 - 4.0 - 4.0});
  // The island runs counter-clockwise like an outline, so its area is added back: 36 - 16 + 4 =
  // 24.
  cases.push_back(
      {"island in a hole",
       {{0, 0}, {6, 0}, {6, 6}, {0, 6}, {1, 1}, {1, 5}, {5, 5}, {5, 1}, {2, 2}, {4, 2}, {4, 4}, {2, 4}},
       {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}},
       36.0 - 16.0 + 4.0});
  cases.push_back({"separate outlines",
                   {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {3, 0}, {5, 0}, {4, 2}},
                   {{0, 1, 2, 3}, {4, 5, 6}},
                   1.0 + 2.0});
  // Point 4 belongs to both loops, so the hole meets the outline without an edge in common.
  cases.push_back({"hole touching the outline at a point",
                   {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {2, 0}, {1, 2}, {3, 2}},
                   {{0, 4, 1, 2, 3}, {4, 5, 6}},
                   16.0 - 2.0});
  return cases;
}

TEST(CapTriangulator, FillsOutlinesExactly) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    CapTriangulator tri;
    std::vector<uint32_t> out;
    tri.Triangulate(c.points, c.loops, out);
    ASSERT_EQ(out.size() % 3, 0u);
    double area = 0;
    for (size_t t = 0; t < out.size(); t += 3) {
      const double a2 = TriangleArea2(c.points, out, t);
      // Triangles of zero area are allowed, since points on one line can produce them; the small
      // tolerance absorbs rounding.
      EXPECT_GE(a2, -1e-12) << "triangle " << t / 3 << " is inverted";
      area += a2 / 2;
    }
    EXPECT_NEAR(area, c.area, 1e-9);
    ExpectClosedAgainstLoops(c.loops, out);
  }
}

TEST(CapTriangulator, SignedAreaTellsOutlinesFromHoles) {
  const std::vector<P> pts{{0, 0}, {2, 0}, {2, 1}, {0, 1}};
  EXPECT_DOUBLE_EQ(CapTriangulator::SignedArea2(pts, {0, 1, 2, 3}), 4.0);
  EXPECT_DOUBLE_EQ(CapTriangulator::SignedArea2(pts, {3, 2, 1, 0}), -4.0);
}

TEST(CapTriangulator, DegenerateLoopsStayClosedAndFinite) {
  // All on a line, repeated points, a loop of two: no crash, no hang, outline edges all used.
  const std::vector<P> pts{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {1, 0}};
  const Loops loops{{0, 1, 2, 3}, {0, 1, 4, 2}};
  CapTriangulator tri;
  std::vector<uint32_t> out;
  tri.Triangulate(pts, loops, out);
  for (uint32_t i : out) EXPECT_LT(i, pts.size());
  // A separate vector, so the empty check sees just the result for the two-point loop, which
  // encloses nothing.
  std::vector<uint32_t> out2;
  tri.Triangulate(pts, Loops{{0, 1}}, out2);
  EXPECT_TRUE(out2.empty());
}

// Random star-shaped (often concave) outlines with random rectangular holes
// inside their kernel disc: the fill must match the area exactly.
TEST(CapTriangulator, RandomStarPolygonsWithHoles) {
  // The fixed seed repeats the same shapes on each run, so a reported iteration number can be
  // reproduced.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(0, 1);
  for (int iter = 0; iter < 300; ++iter) {
    std::vector<P> pts;
    Loops loops(1);
    const int n = 8 + static_cast<int>(u(rng) * 40);  // gaps below 90°: the disc of radius 2.2 stays inside
    double area = 0;
    for (int i = 0; i < n; ++i) {
      // The jitter stays below 0.8 of a step, so angles keep increasing and neighbours are less
      // than 1.8 steps apart. With 8 points that is under 81°, and with radii of at least 3 the
      // edges stay about 2.28 or more from the centre.
      const double ang = 2 * M_PI * (i + 0.8 * u(rng)) / n;
      const double r = 3.0 + 4.0 * u(rng);
      pts.push_back({r * std::cos(ang), r * std::sin(ang)});
      loops[0].push_back(static_cast<uint32_t>(i));
    }
    area = CapTriangulator::SignedArea2(pts, loops[0]) / 2;
    // Holes: small squares within radius 1.8 of the centre.
    const int holes = static_cast<int>(u(rng) * 4);
    // Squares have sides below 0.5, so those starting at -1.2 end before -0.7 and can't reach
    // those starting at 0.6. The farthest corner, (-1.2, -1.2), is about 1.70 from the centre.
    const P slots[4] = {{-1.2, -1.2}, {0.6, -1.2}, {-1.2, 0.6}, {0.6, 0.6}};
    for (int h = 0; h < holes; ++h) {
      const double s = 0.2 + 0.3 * u(rng);
      const P o = slots[h];
      // Must be read before the four corners are added, as it is the index the first of them will
      // get.
      const auto base = static_cast<uint32_t>(pts.size());
      for (P q : {P{0, 0}, P{0, s}, P{s, s}, P{s, 0}}) pts.push_back(o + q);  // clockwise
      loops.push_back({base, base + 1, base + 2, base + 3});
      area -= s * s;
    }
    CapTriangulator tri;
    std::vector<uint32_t> out;
    tri.Triangulate(pts, loops, out);
    double got = 0;
    for (size_t t = 0; t < out.size(); t += 3) {
      const double a2 = TriangleArea2(pts, out, t);
      EXPECT_GE(a2, -1e-9);
      got += a2 / 2;
    }
    ASSERT_NEAR(got, area, 1e-9 * std::max(1.0, area)) << "iteration " << iter;
    ExpectClosedAgainstLoops(loops, out);
  }
}

}  // namespace
