/*
 * Cuts generated meshes with planes and checks the two parts that come out. Meshes come from the
 * builders in MeshShapes.h, go through either a reusable MeshCutter or the static CutMesh, and end
 * in shared checks: volume, closedness by exact position, finite values, valid indices.
 * ExpectSoundCut bundles these for closed inputs, while tests on damaged or open meshes pick the
 * checks that still make sense there. Random tests use fixed seeds, skip planes that miss, and
 * then require a minimum number of real cuts so that they cannot pass by cutting nothing.
 */
#include "engine/slicer/MeshCutter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "tests/engine/slicer/MeshShapes.h"

namespace {

using engine::CutOptions;
using engine::MeshCut;
using engine::MeshCutter;
using engine::MeshData;
using engine::SlicePlane;
using engine::Vec2;
using engine::Vec3;
using namespace slicer_test;

// Signed area: a triangle wound against capNormal counts negative, so flipped triangles lower the
// sum instead of hiding in it. capSubmesh must be a real index, since a negative one would turn
// into a huge size_t.
double CapArea(const MeshData& m, int capSubmesh, const Vec3& capNormal) {
  double area = 0;
  const auto& s = m.submeshes[static_cast<size_t>(capSubmesh)];
  for (size_t t = 0; t + 2 < s.size(); t += 3) {
    // Widened to double before subtracting, so small triangles do not lose digits in the cross
    // products.
    const glm::dvec3 a(m.positions[s[t]]), b(m.positions[s[t + 1]]), c(m.positions[s[t + 2]]);
    area += glm::dot(glm::cross(b - a, c - a), glm::dvec3(capNormal)) / 2;
  }
  return area;
}

// Everything a sound cut promises, for one mesh and plane.
void ExpectSoundCut(const MeshData& mesh, const SlicePlane& plane, const MeshCut& cut,
                    bool allowPinch = false) {
  // Must be above zero, because the relative error below divides by it. Volume sums signed
  // tetrahedra from the origin, which gives a true volume only when the mesh is closed and wound
  // outwards.
  const double volume = Volume(mesh);
  const double vp = Volume(cut.positive), vn = Volume(cut.negative);
  // Catches lost slivers that the sum check would let through: 5e-6 off a 2×2×2 box is a volume of
  // 2e-5, while 1e-4 of 8 allows an error of 8e-4.
  EXPECT_GT(vp, 0.0) << "positive part inside out or empty";
  EXPECT_GT(vn, 0.0) << "negative part inside out or empty";
  EXPECT_LE(std::fabs(vp + vn - volume) / volume, 1e-4) << vp << " + " << vn << " vs " << volume;
  EXPECT_EQ(ClosedProblems(cut.positive, allowPinch), "");
  EXPECT_EQ(ClosedProblems(cut.negative, allowPinch), "");
  EXPECT_TRUE(AllFinite(cut.positive));
  EXPECT_TRUE(AllFinite(cut.negative));
  EXPECT_TRUE(IndicesValid(cut.positive));
  EXPECT_TRUE(IndicesValid(cut.negative));
  EXPECT_EQ(cut.openEdges, 0u);
  const engine::Bounds bounds = mesh.ComputeBounds();
  // The tolerance grows with the distance from the origin, as float spacing does. For a box around
  // x = 1000 it is about 0.01; for shapes near the origin it stays between 1e-5 and a few times
  // that.
  const float tol = 1e-5f * std::max({1.0f, glm::length(bounds.min), glm::length(bounds.max)});
  for (const Vec3& p : cut.positive.positions) EXPECT_GE(plane.SignedDistance(p), -tol);
  for (const Vec3& p : cut.negative.positions) EXPECT_LE(plane.SignedDistance(p), tol);
  // Caps: normals along ±normal, triangles facing the same way (away from their part).
  const struct {
    // Points into `cut`, so the parts are not copied. The negative part lies behind the plane,
    // hence its cap looks along the normal and the positive part's cap looks against it.
    const MeshData* part;
    Vec3 out;
  } sides[2] = {{&cut.negative, plane.normal}, {&cut.positive, -plane.normal}};
  for (const auto& side : sides) {
    const auto& cap = side.part->submeshes[static_cast<size_t>(cut.capSubmesh)];
    // ASSERT leaves only this helper, not the test that called it. Loops that should stop at the
    // first bad cut therefore ask HasFailure() themselves.
    ASSERT_FALSE(cap.empty());
    // Compares with a unit length, so plane.normal has to be normalised for this to hold.
    for (uint32_t i : cap) EXPECT_NEAR(glm::dot(side.part->normals[i], side.out), 1.0f, 1e-5f);
    for (size_t t = 0; t + 2 < cap.size(); t += 3) {
      const Vec3 a = side.part->positions[cap[t]], b = side.part->positions[cap[t + 1]],
                 c = side.part->positions[cap[t + 2]];
      // The cross product is not normalised, so the small negative margin lets near-zero-area
      // triangles pass whatever way rounding tips them.
      EXPECT_GE(glm::dot(glm::cross(b - a, c - a), side.out), -1e-6f) << "cap triangle faces into its part";
    }
  }
  // Both caps cover the same area.
  EXPECT_NEAR(CapArea(cut.negative, cut.capSubmesh, plane.normal),
              CapArea(cut.positive, cut.capSubmesh, -plane.normal), 1e-4);
}

// Three Gaussian values give a direction with no preferred axis. The braces fix the order of the
// draws from left to right, which keeps a seed repeatable; parentheses would leave that order to
// the compiler.
SlicePlane RandomPlane(std::mt19937& rng, const MeshData& mesh) {
  std::normal_distribution<float> g;
  Vec3 n{g(rng), g(rng), g(rng)};
  // A vector this short has no dependable direction once normalised, so a fixed one replaces it.
  if (glm::length(n) < 1e-3f) n = Vec3{0, 1, 0};
  const engine::Bounds b = mesh.ComputeBounds();
  // Keeps the point in the middle 80 % of each axis, for example -0.8 to 0.8 for a box from -1 to
  // 1. The plane can still miss: (0.8, 0.8, 0.8) lies outside the unit sphere. Callers must accept
  // a false result from Cut.
  std::uniform_real_distribution<float> u(0.1f, 0.9f);
  const Vec3 p{glm::mix(b.min.x, b.max.x, u(rng)), glm::mix(b.min.y, b.max.y, u(rng)),
               glm::mix(b.min.z, b.max.z, u(rng))};
  return SlicePlane::FromPointNormal(p, n);
}

struct Shape {
  const char* name;
  MeshData mesh;
};

// Covers convex, curved, concave and pierced solids. All are closed, which ExpectSoundCut needs.
std::vector<Shape> Shapes() {
  return {{"box", Box()},
          {"sphere", Sphere(1.0f, 16, 24)},
          {"L-shape", LShape(0.7f)},
          {"torus", Torus(1.0f, 0.35f, 32, 16)},
          {"square tube", SquareTube(1.0f, 0.5f)}};
}

// One cutter and one result serve all shapes, so data left over from an earlier cut would show up
// as a failure here.
TEST(MeshCutter, RandomPlanesGiveClosedPartsThatAddUp) {
  std::mt19937 rng(2024);
  MeshCutter cutter;
  MeshCut cut;
  // The range-for keeps the returned vector alive for the whole loop, so the reference stays
  // valid.
  for (const Shape& shape : Shapes()) {
    int cuts = 0;
    for (int i = 0; i < 120; ++i) {
      const SlicePlane plane = RandomPlane(rng, shape.mesh);
      if (!cutter.Cut(shape.mesh, plane, cut)) continue;
      ++cuts;
      SCOPED_TRACE(std::string(shape.name) + " plane " + std::to_string(i));
      ExpectSoundCut(shape.mesh, plane, cut);
      // Stops at the first bad plane; otherwise one defect could repeat its messages for hundreds
      // of cuts.
      if (HasFailure()) return;
    }
    EXPECT_GT(cuts, 60) << shape.name;
  }
}

TEST(MeshCutter, BoxCutInHalfHasSquareCaps) {
  const MeshData box = Box();
  const SlicePlane plane = SlicePlane::FromPointNormal(Vec3{0.0f, 0.25f, 0.0f}, Vec3{0, 1, 0});
  MeshCut cut = MeshCutter::CutMesh(box, plane);
  ASSERT_TRUE(cut.cut);
  ExpectSoundCut(box, plane, cut);
  // The section is 2 × 2 = 4, and the plane at y = 0.25 leaves heights of 0.75 above and 1.25
  // below, so the parts hold 3 and 5.
  EXPECT_NEAR(Volume(cut.positive), 4.0 * 0.75, 1e-5);
  EXPECT_NEAR(Volume(cut.negative), 4.0 * 1.25, 1e-5);
  // The box has only sub-mesh 0, so by default the caps are appended as sub-mesh 1.
  EXPECT_EQ(cut.capSubmesh, 1);
  EXPECT_EQ(cut.capLoops, 1u);
  EXPECT_NEAR(CapArea(cut.negative, 1, Vec3{0, 1, 0}), 4.0, 1e-5);
  EXPECT_NEAR(cut.capCenter.x, 0.0f, 1e-5f);
  EXPECT_NEAR(cut.capCenter.y, 0.25f, 1e-5f);
  EXPECT_NEAR(cut.capCenter.z, 0.0f, 1e-5f);
}

TEST(MeshCutter, PlanesThatMissOrOnlyTouchDoNotCut) {
  const MeshData box = Box();
  // The last three planes are filled in directly instead of through FromPointNormal, so Cut itself
  // has to reject the bad values. Touching means no volume on one side: x + y = 2 meets this box
  // only along the edge x = y = 1.
  const struct {
    const char* name;
    SlicePlane plane;
  } cases[] = {
      {"above", SlicePlane::FromPointNormal(Vec3{0, 2, 0}, Vec3{0, 1, 0})},
      {"below, tilted", SlicePlane::FromPointNormal(Vec3{0, -3, 0}, Vec3{0.3f, 1, 0.2f})},
      {"on the top face", SlicePlane::FromPointNormal(Vec3{0, 1, 0}, Vec3{0, 1, 0})},
      {"on the bottom face, flipped", SlicePlane::FromPointNormal(Vec3{0, -1, 0}, Vec3{0, 1, 0})},
      {"through one edge only", SlicePlane::FromPointNormal(Vec3{1, 1, 0}, Vec3{1, 1, 0})},
      {"through one corner only", SlicePlane::FromPointNormal(Vec3{1, 1, 1}, Vec3{1, 1, 1})},
      {"within tolerance of the top", SlicePlane::FromPointNormal(Vec3{0, 1 - 2e-7f, 0}, Vec3{0, 1, 0})},
      {"zero normal", SlicePlane{Vec3{0.0f}, 0.0f}},
      {"NaN normal", SlicePlane{Vec3{std::nanf(""), 1, 0}, 0.0f}},
      {"infinite distance", SlicePlane{Vec3{0, 1, 0}, std::numeric_limits<float>::infinity()}},
  };
  MeshCutter cutter;
  MeshCut cut;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A refusal must also leave both parts empty, so a caller that ignores the return value does
    // not pick up stale geometry.
    EXPECT_FALSE(cutter.Cut(box, c.plane, cut));
    EXPECT_FALSE(cut.cut);
    EXPECT_TRUE(cut.positive.positions.empty());
    EXPECT_TRUE(cut.negative.positions.empty());
  }
  EXPECT_FALSE(cutter.Cut(MeshData{}, SlicePlane{}, cut));
}

TEST(MeshCutter, DegeneratePlanesStaySound) {
  // The slivers bound the cutter's tolerance from above: 5e-6 below the top must cut, while the
  // previous test wants 2e-7 to count as touching.
  const struct {
    const char* name;
    MeshData mesh;
    SlicePlane plane;
    // Example: x + y = 2 runs through the L profile at (2,0), (1,1) and (0,2). The positive part
    // is two prisms that meet only along the edge at (1,1), so four triangles share that edge and
    // the strict closedness test would fail.
    bool pinch = false;  // a part touches itself along an edge in the plane
  } cases[] = {
      {"box, plane through two opposite edges", Box(),
       SlicePlane::FromPointNormal(Vec3{0.0f}, Vec3{1, -1, 0})},
      {"box, plane through four corners' diagonal", Box(),
       SlicePlane::FromPointNormal(Vec3{0.0f}, Vec3{1, 1, 1})},
      {"box, plane along face diagonals", Box(), SlicePlane::FromPointNormal(Vec3{0.0f}, Vec3{1, 0, 1})},
      {"box, plane 5e-6 from the top (sliver)", Box(),
       SlicePlane::FromPointNormal(Vec3{0, 1 - 5e-6f, 0}, Vec3{0, 1, 0})},
      {"box, plane 2e-5 from the top", Box(),
       SlicePlane::FromPointNormal(Vec3{0, 1 - 2e-5f, 0}, Vec3{0, 1, 0})},
      {"box, plane nearly along the top face", Box(),
       SlicePlane::FromPointNormal(Vec3{0, 0.999f, 0}, Vec3{1e-3f, 1, 0})},
      {"L-shape, plane through the inner step face", LShape(),
       SlicePlane::FromPointNormal(Vec3{0, 1, 0}, Vec3{0, 1, 0})},
      {"L-shape, step face flipped", LShape(), SlicePlane::FromPointNormal(Vec3{0, 1, 0}, Vec3{0, -1, 0})},
      {"L-shape, plane through the inner corner edge", LShape(),
       SlicePlane::FromPointNormal(Vec3{1, 1, 0}, Vec3{1, 1, 0}), true},
      {"L-shape, plane through the inner corner edge, steep", LShape(),
       SlicePlane::FromPointNormal(Vec3{1, 1, 0}, Vec3{1, 0.5f, 0}), true},
      {"sphere through the poles and the seam", Sphere(1, 12, 16),
       SlicePlane::FromPointNormal(Vec3{0.0f}, Vec3{0, 0, 1})},
      {"sphere through a ring of vertices", Sphere(1, 12, 16),
       SlicePlane::FromPointNormal(Vec3{0.0f}, Vec3{0, 1, 0})},
      {"torus through its middle (cap with a hole)", Torus(1, 0.3f, 24, 12),
       SlicePlane::FromPointNormal(Vec3{0.0f}, Vec3{0, 1, 0})},
      {"torus along its axis (two outlines)", Torus(1, 0.3f, 24, 12),
       SlicePlane::FromPointNormal(Vec3{0.0f}, Vec3{1, 0, 0})},
      {"torus tangent to the inner ring", Torus(1, 0.3f, 24, 12),
       SlicePlane::FromPointNormal(Vec3{0.7f, 0, 0}, Vec3{1, 0, 0})},
      {"tube across (square hole)", SquareTube(1, 0.5f),
       SlicePlane::FromPointNormal(Vec3{0, 0.5f, 0}, Vec3{0, 1, 0})},
      {"tube along an inner wall", SquareTube(1, 0.5f),
       SlicePlane::FromPointNormal(Vec3{0.5f, 0, 0}, Vec3{1, 0, 0})},
  };
  MeshCutter cutter;
  MeshCut cut;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A refusal here is a failure, unlike in the random tests, and it ends the test because the
    // checks below would have nothing to look at.
    ASSERT_TRUE(cutter.Cut(c.mesh, c.plane, cut));
    ExpectSoundCut(c.mesh, c.plane, cut, c.pinch);
  }
}

TEST(MeshCutter, TorusCapsKnowTheirLoops) {
  const MeshData torus = Torus(1, 0.3f, 24, 12);
  MeshCut across = MeshCutter::CutMesh(torus, SlicePlane::FromPointNormal(Vec3{0.0f}, Vec3{0, 1, 0}));
  EXPECT_EQ(across.capLoops, 2u);  // an outline and its hole
  MeshCut along = MeshCutter::CutMesh(torus, SlicePlane::FromPointNormal(Vec3{0.0f}, Vec3{1, 0, 0}));
  EXPECT_EQ(along.capLoops, 2u);  // two separate discs
  // For true circles the ring is π(1.3² − 0.7²) ≈ 3.77 and both discs together are 2π · 0.3² ≈
  // 0.57. The factor of 2 leaves ample room for the polygons' smaller areas, but fails if the hole
  // is not subtracted or a loop is filled wrongly.
  const double hole = CapArea(across.negative, across.capSubmesh, Vec3{0, 1, 0});
  const double discs = CapArea(along.negative, along.capSubmesh, Vec3{1, 0, 0});
  EXPECT_GT(hole, 0.0);
  EXPECT_GT(discs, 0.0);
  // The annulus between the rings' polygons is much bigger than two tube sections.
  EXPECT_GT(hole, 2.0 * discs);
}

TEST(MeshCutter, InterpolatesNormalsAndUvsAtTheCut) {
  // One quad face split in the middle: the cut vertices get the mean of the ends.
  MeshData m = Box();
  // Makes UVs a linear function of position, so the right value at any cut point is known. On an
  // edge from y = -1 to 1 the plane sits at weight 0.75, giving uv.x = -1 + 0.75 · 2 = 0.5.
  for (size_t i = 0; i < m.uvs.size(); ++i) m.uvs[i] = Vec2{m.positions[i].y, m.positions[i].x};
  MeshCut cut = MeshCutter::CutMesh(m, SlicePlane::FromPointNormal(Vec3{0, 0.5f, 0}, Vec3{0, 1, 0}));
  ASSERT_TRUE(cut.cut);
  int seen = 0;
  for (size_t s = 0; s < cut.positive.submeshes.size(); ++s) {
    // Cap vertices lie on the plane too, but carry projected UVs and the plane's normal, so they
    // would fail the checks below.
    if (static_cast<int>(s) == cut.capSubmesh) continue;
    for (uint32_t i : cut.positive.submeshes[s]) {
      const Vec3 p = cut.positive.positions[i];
      if (std::fabs(p.y - 0.5f) > 1e-6f) continue;
      ++seen;
      EXPECT_NEAR(cut.positive.uvs[i].x, 0.5f, 1e-6f);  // uv.x followed y
      EXPECT_NEAR(cut.positive.uvs[i].y, p.x, 1e-6f);
      EXPECT_NEAR(glm::length(cut.positive.normals[i]), 1.0f, 1e-5f);
      EXPECT_NEAR(cut.positive.normals[i].y, 0.0f, 1e-6f);  // side faces keep their flat normals
    }
  }
  // Without this the test would pass if no side vertex lay on the plane.
  EXPECT_GT(seen, 0);
  // Smooth normals: halfway between two unit normals is renormalised.
  MeshData sphere = Sphere(1, 8, 8);
  // Neighbouring normals on the equator are 45° apart, so their plain average has length cos 22.5°
  // ≈ 0.92. The 1e-5 limit notices a missing normalisation.
  MeshCut sc =
      MeshCutter::CutMesh(sphere, SlicePlane::FromPointNormal(Vec3{0, 0.1f, 0}, Vec3{0.2f, 1, 0.1f}));
  ASSERT_TRUE(sc.cut);
  for (size_t i = 0; i < sc.negative.normals.size(); ++i)
    EXPECT_NEAR(glm::length(sc.negative.normals[i]), 1.0f, 1e-5f);
}

TEST(MeshCutter, CapUvsArePlanarAndScaled) {
  const MeshData box = Box();
  CutOptions opt;
  opt.capUvScale = 2.0f;
  const SlicePlane plane = SlicePlane::FromPointNormal(Vec3{0.0f}, Vec3{0, 1, 0});
  MeshCut cut = MeshCutter::CutMesh(box, plane, opt);
  ASSERT_TRUE(cut.cut);
  const auto& cap = cut.negative.submeshes[static_cast<size_t>(cut.capSubmesh)];
  ASSERT_FALSE(cap.empty());
  // UV differences are 2 × the in-plane distances, the same on both caps for a point.
  const Vec3 p0 = cut.negative.positions[cap[0]];
  const Vec2 uv0 = cut.negative.uvs[cap[0]];
  // Measuring from one cap vertex avoids fixing the UV origin or rotation: two corners 2 apart
  // must simply have UVs 4 apart.
  for (uint32_t i : cap) {
    const Vec3 d = cut.negative.positions[i] - p0;
    EXPECT_NEAR(glm::length(cut.negative.uvs[i] - uv0), 2.0f * glm::length(d), 1e-5f);
  }
  // The two caps need not list their vertices in the same order, so they are paired by exact
  // position. That works because both parts should store identical coordinates for a shared cut
  // point.
  const auto& pcap = cut.positive.submeshes[static_cast<size_t>(cut.capSubmesh)];
  for (uint32_t i : pcap)
    for (uint32_t j : cap)
      if (cut.positive.positions[i] == cut.negative.positions[j]) {
        EXPECT_EQ(cut.positive.uvs[i], cut.negative.uvs[j]);
      }
}

TEST(MeshCutter, SubmeshesAreKeptAndCapsGoWhereAsked) {
  const MeshData box = Box(Vec3{-1.0f}, Vec3{1.0f}, /*facePerSubmesh=*/true);
  // On this plane y = -0.3x - 0.2z, which stays within ±0.5 over the box. It crosses the four side
  // faces but never the top or bottom, so sub-meshes 2 and 3 each belong to one part.
  const SlicePlane plane = SlicePlane::FromPointNormal(Vec3{0.0f}, Vec3{0.3f, 1, 0.2f});
  MeshCut appended = MeshCutter::CutMesh(box, plane);
  ASSERT_TRUE(appended.cut);
  EXPECT_EQ(appended.capSubmesh, 6);
  // Emptied sub-meshes keep their slot, so an index means the same in the source and in both
  // parts.
  EXPECT_EQ(appended.positive.submeshes.size(), 7u);
  EXPECT_EQ(appended.negative.submeshes.size(), 7u);
  EXPECT_TRUE(appended.positive.submeshes[2].empty());  // the bottom face stays below
  EXPECT_FALSE(appended.negative.submeshes[2].empty());
  EXPECT_FALSE(appended.positive.submeshes[3].empty());  // the top face stays above
  EXPECT_TRUE(appended.negative.submeshes[3].empty());
  ExpectSoundCut(box, plane, appended);
  CutOptions into2;
  into2.capSubmesh = 2;
  MeshCut merged = MeshCutter::CutMesh(box, plane, into2);
  ASSERT_TRUE(merged.cut);
  EXPECT_EQ(merged.capSubmesh, 2);
  EXPECT_EQ(merged.positive.submeshes.size(), 6u);
  // ExpectSoundCut does not fit here: sub-mesh 2 of the negative part now holds the bottom face as
  // well as the cap, and the bottom's normals would fail the cap direction check.
  EXPECT_EQ(ClosedProblems(merged.positive), "");
  EXPECT_EQ(ClosedProblems(merged.negative), "");
}

TEST(MeshCutter, SeveralBodiesInOneMesh) {
  MeshData two = Box(Vec3{-3, -1, -1}, Vec3{-1, 1, 1});
  Append(two, Box(Vec3{1, -1, -1}, Vec3{3, 1, 1}));
  // Solving for y gives 0.5 to 0.3 over the left box and 0.1 to -0.1 over the right one, so both
  // are crossed and each adds one loop.
  const SlicePlane plane = SlicePlane::FromPointNormal(Vec3{0, 0.2f, 0}, Vec3{0.1f, 1, 0});
  MeshCut cut = MeshCutter::CutMesh(two, plane);
  ASSERT_TRUE(cut.cut);
  EXPECT_EQ(cut.capLoops, 2u);
  ExpectSoundCut(two, plane, cut);
  // Only one body crosses: the other goes whole to its side.
  const SlicePlane side = SlicePlane::FromPointNormal(Vec3{2, 0, 0}, Vec3{1, 0, 0});
  MeshCut c2 = MeshCutter::CutMesh(two, side);
  ASSERT_TRUE(c2.cut);
  EXPECT_EQ(c2.capLoops, 1u);
  ExpectSoundCut(two, side, c2);
  // The left box goes over whole with 8, and x = 2 halves the right one, adding 4.
  EXPECT_NEAR(Volume(c2.negative), 8.0 + 4.0, 1e-5);
}

TEST(MeshCutter, BadDataIsSkippedWithoutNaN) {
  MeshData box = Box();
  // Missing normals and UVs: computed and zero.
  MeshData bare = box;
  bare.normals.clear();
  // Leaves three UVs for 24 positions. AllFinite also compares array sizes, so the parts must come
  // back with a normal and a UV for each position.
  bare.uvs.resize(3);
  const SlicePlane plane = SlicePlane::FromPointNormal(Vec3{0.1f, 0.2f, 0}, Vec3{0.5f, 1, 0.25f});
  MeshCut cut = MeshCutter::CutMesh(bare, plane);
  ASSERT_TRUE(cut.cut);
  ExpectSoundCut(bare, plane, cut);
  // Non-finite attributes become zero; out-of-range indices and NaN points drop their triangles.
  MeshData bad = box;
  bad.normals[0] = Vec3{std::nanf(""), 0, 0};
  bad.uvs[1] = Vec2{std::numeric_limits<float>::infinity(), 0};
  // Box has vertices 0 to 23, so this point becomes index 24, used by the first bad triangle
  // below.
  bad.positions.push_back(Vec3{std::nanf(""), 0, 0});
  bad.normals.push_back(Vec3{0.0f});
  bad.uvs.push_back(Vec2{0.0f});
  bad.submeshes[0].insert(bad.submeshes[0].end(), {0, 1, 24, 0, 1, 999});
  // Has to come last: an odd index placed earlier would shift the grouping into threes for
  // everything behind it.
  bad.submeshes[0].push_back(3);  // a dangling index
  // The closedness checks still apply because dropping the bad triangles leaves the whole box.
  // ExpectSoundCut cannot be used, since Volume would read position 999 of the input.
  MeshCut bc = MeshCutter::CutMesh(bad, plane);
  ASSERT_TRUE(bc.cut);
  EXPECT_TRUE(AllFinite(bc.positive));
  EXPECT_TRUE(AllFinite(bc.negative));
  EXPECT_TRUE(IndicesValid(bc.positive));
  EXPECT_EQ(ClosedProblems(bc.positive), "");
  EXPECT_EQ(ClosedProblems(bc.negative), "");
}

TEST(MeshCutter, OpenMeshesAreCutAndOnlyPlaneOutlinesCapped) {
  // A box without its top: the cut's outline closes, the open rim stays open.
  MeshData open = Box();
  auto& tris = open.submeshes[0];
  // Each face adds two triangles, or six indices, so face 3 occupies indices 18 to 23. Its four
  // vertices remain, unused.
  tris.erase(tris.begin() + 3 * 6, tris.begin() + 3 * 8);  // face 3 is y = +1
  const SlicePlane plane = SlicePlane::FromPointNormal(Vec3{0.0f}, Vec3{0, 1, 0});
  MeshCut cut = MeshCutter::CutMesh(open, plane);
  ASSERT_TRUE(cut.cut);
  EXPECT_EQ(ClosedProblems(cut.negative), "");
  EXPECT_NE(ClosedProblems(cut.positive), "");
  EXPECT_TRUE(AllFinite(cut.positive));
  // A single triangle crossing the plane: its outline is a segment, not a loop.
  MeshData one;
  // Has no normals or UVs. The plane y = 0 meets its sides at (0.5, 0, 0) and (-0.5, 0, 0), which
  // makes one segment with nothing to close it.
  one.positions = {{0, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
  one.submeshes = {{0, 1, 2}};
  MeshCut oc = MeshCutter::CutMesh(one, plane);
  ASSERT_TRUE(oc.cut);
  EXPECT_EQ(oc.capLoops, 0u);
  EXPECT_GT(oc.openEdges, 0u);
  EXPECT_TRUE(AllFinite(oc.positive));
  EXPECT_TRUE(AllFinite(oc.negative));
}

TEST(MeshCutter, ReusedCutterGivesTheSameResult) {
  const MeshData sphere = Sphere(1, 10, 14);
  const SlicePlane plane = SlicePlane::FromPointNormal(Vec3{0.1f, 0.0f, 0.2f}, Vec3{0.3f, 1, -0.4f});
  MeshCutter cutter;
  MeshCut a, b;
  cutter.Cut(sphere, plane, a);
  // Writes to `b` as well, so both the cutter's working data and the old result must be fully
  // replaced by the next call.
  cutter.Cut(Box(), plane, b);  // something else in between
  cutter.Cut(sphere, plane, b);
  // Compared without tolerance: the same input must give the same floats in the same order.
  EXPECT_EQ(a.positive.positions, b.positive.positions);
  EXPECT_EQ(a.negative.submeshes, b.negative.submeshes);
}

// Seams whose two copies were computed separately (cos 2π ≠ cos 0 in floats)
// leave hairline cracks; the cut must still close its caps across them.
TEST(MeshCutter, HairlineSeamCracksStillGetWholeCaps) {
  MeshData sphere = Sphere(1.0f, 12, 16);
  // Each ring has 16 + 1 vertices, so r * 17 + 16 is its last column, the copy of column 0. The
  // shift moves only that copy and opens the seam.
  for (int r = 0; r <= 12; ++r)
    sphere.positions[static_cast<size_t>(r * 17 + 16)] += Vec3{6e-8f, -4e-8f, 5e-8f};
  // Shifts this small can vanish when rounded into a float near 1, so this makes sure that a crack
  // really exists before testing with it.
  ASSERT_NE(ClosedProblems(sphere), "");
  MeshCutter cutter;
  MeshCut cut;
  std::mt19937 rng(11);
  int cuts = 0;
  for (int i = 0; i < 60; ++i) {
    const SlicePlane plane = RandomPlane(rng, sphere);
    if (!cutter.Cut(sphere, plane, cut)) continue;
    ++cuts;
    EXPECT_EQ(cut.openEdges, 0u);
    // The input's own crack survives in the parts, so it is welded first. 1e-6 is well above the
    // shift of at most 6e-8 and far below the sphere's edge lengths.
    EXPECT_EQ(ClosedProblems(Welded(cut.positive, 1e-6f)), "");
    EXPECT_EQ(ClosedProblems(Welded(cut.negative, 1e-6f)), "");
    const double v = Volume(sphere);
    EXPECT_NEAR(Volume(cut.positive) + Volume(cut.negative), v, 1e-4 * v);
  }
  EXPECT_GT(cuts, 30);
  // A plane through the crack itself (the seam meridian lies in z = 0, x > 0).
  ASSERT_TRUE(cutter.Cut(sphere, SlicePlane::FromPointNormal(Vec3{0.0f}, Vec3{0, 0, 1}), cut));
  EXPECT_EQ(cut.openEdges, 0u);
}

TEST(MeshCutter, FarFromTheOriginAndLarge) {
  const MeshData far = Box(Vec3{1000.0f, -1.0f, -1.0f}, Vec3{1002.0f, 1.0f, 1.0f});
  // Near 1000 neighbouring floats are about 6e-5 apart, so a fixed tolerance suited to a unit box
  // would be finer than the coordinates themselves.
  const SlicePlane plane = SlicePlane::FromPointNormal(Vec3{1001.0f, 0.1f, 0.0f}, Vec3{1, 0.5f, 0.2f});
  MeshCut cut = MeshCutter::CutMesh(far, plane);
  ASSERT_TRUE(cut.cut);
  ExpectSoundCut(far, plane, cut);
}

}  // namespace

namespace {

// Voxel solids cut by planes of small whole numbers: planes through vertices,
// along edges and faces all the time, with many pinched solids.
TEST(MeshCutter, VoxelSolidsOnGridPlanes) {
  std::mt19937 rng(99);
  MeshCutter cutter;
  MeshCut cut;
  int cuts = 0, pinched = 0;
  for (int iter = 0; iter < 400; ++iter) {
    // Keeps 27 bits, one for each cell of the 3×3×3 grid.
    const uint32_t mask = rng() & ((1u << 27) - 1);
    const MeshData mesh = Voxels(mask);
    if (mesh.positions.empty()) continue;
    const bool solidIsManifold = ClosedProblems(mesh).empty();
    // The cast to int comes before the subtraction; in unsigned arithmetic 0 - 2 would wrap round
    // instead of giving -2.
    const int nx = int(rng() % 5) - 2, ny = int(rng() % 5) - 2, nz = int(rng() % 5) - 2;
    if (nx == 0 && ny == 0 && nz == 0) continue;
    const Vec3 n{float(nx), float(ny), float(nz)};
    // Normal and offset are divided by the same length, so the plane keeps its whole-number
    // direction and half-step offset. For (1, 2, 2) with length 3, a draw of 9 gives 4.5 / 3 =
    // 1.5.
    const SlicePlane plane{n / glm::length(n), float(int(rng() % 13)) * 0.5f / glm::length(n)};
    if (!cutter.Cut(mesh, plane, cut)) continue;
    ++cuts;
    SCOPED_TRACE("mask " + std::to_string(mask) + " plane " + std::to_string(nx) + "," + std::to_string(ny) +
                 "," + std::to_string(nz) + " d " + std::to_string(plane.distance));
    const double v = Volume(mesh);
    EXPECT_NEAR(Volume(cut.positive) + Volume(cut.negative), v, 1e-4 * v);
    EXPECT_GT(Volume(cut.positive), 0.0);
    EXPECT_GT(Volume(cut.negative), 0.0);
    // Pinches are allowed because the voxel solid may already have them, and a plane along grid
    // edges can create new ones.
    EXPECT_EQ(ClosedProblems(cut.positive, true), "");
    EXPECT_EQ(ClosedProblems(cut.negative, true), "");
    // Counts parts that fail the strict test although the whole solid passed it, meaning the cut
    // made the pinch. The number is only printed, not checked.
    if (solidIsManifold && (!ClosedProblems(cut.positive).empty() || !ClosedProblems(cut.negative).empty()))
      ++pinched;
    EXPECT_EQ(cut.openEdges, 0u);
    if (HasFailure()) return;
  }
  EXPECT_GT(cuts, 200);
  std::printf("voxel cuts: %d, manifold solids with a pinched part: %d\n", cuts, pinched);
}

// Cutting a part again (caps into the same cut sub-mesh) keeps everything closed.
TEST(MeshCutter, PartsCanBeCutAgain) {
  std::mt19937 rng(5);
  MeshData piece = Torus(1.0f, 0.4f, 24, 12);
  const double original = Volume(piece);
  double removed = 0;
  CutOptions opt;
  // Index 1 is one past the torus's only sub-mesh, so the first successful cut creates it and
  // later cuts add their caps to it.
  opt.capSubmesh = 1;  // the torus has one sub-mesh; caps go to the cut material
  for (int i = 0; i < 6; ++i) {
    MeshCut cut;
    MeshCutter cutter;
    // A miss leaves `piece` as it is, and the next round draws a new plane from the same bounds.
    if (!cutter.Cut(piece, RandomPlane(rng, piece), cut, opt)) continue;
    EXPECT_EQ(cut.capSubmesh, 1);
    EXPECT_EQ(ClosedProblems(cut.negative), "");
    EXPECT_EQ(ClosedProblems(cut.positive), "");
    removed += Volume(cut.positive);
    // Only the negative part is cut further. Volume(piece) + removed should stay equal to the
    // original after each round, which the final check relies on.
    piece = cut.negative;
  }
  EXPECT_NEAR(Volume(piece) + removed, original, 1e-4 * original);
}

}  // namespace
