// The exact shape tests under Physics::Raycast and Physics::OverlapSphere,
// one shape at a time in its own frame: hits with their distance and
// normal, misses, rays pointing away, rays from inside, grazing contacts.
#include "engine/physics/ShapeQueries.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine::physics_detail {
namespace {

btVector3 Unit(float x, float y, float z) { return btVector3(x, y, z).normalized(); }

struct RayCase {
  const char* name;
  btVector3 origin, direction;
  bool hit;
  float t;  ///< when hit
  btVector3 normal;
};

void ExpectRay(const RayCase& c, bool hit, float t, const btVector3& n) {
  SCOPED_TRACE(c.name);
  ASSERT_EQ(hit, c.hit);
  if (!c.hit) return;
  EXPECT_NEAR(t, c.t, 1e-4f);
  EXPECT_NEAR(n.x(), c.normal.x(), 1e-4f);
  EXPECT_NEAR(n.y(), c.normal.y(), 1e-4f);
  EXPECT_NEAR(n.z(), c.normal.z(), 1e-4f);
}

TEST(ShapeQueriesTest, RayBox) {
  const btVector3 half(1, 2, 3);  // x in ±1, y in ±2, z in ±3
  const RayCase cases[] = {
      {"head on along -z", btVector3(0, 0, 10), Unit(0, 0, -1), true, 7.0f, btVector3(0, 0, 1)},
      {"from below", btVector3(0.5f, -5, 0), Unit(0, 1, 0), true, 3.0f, btVector3(0, -1, 0)},
      {"slanted onto the +x face", btVector3(4, 0, 0), Unit(-1, 0.1f, 0), true,
       3.0f / Unit(-1, 0.1f, 0).length() / std::abs(Unit(-1, 0.1f, 0).x()), btVector3(1, 0, 0)},
      {"passes beside", btVector3(3, 0, 10), Unit(0, 0, -1), false, 0, {}},
      {"points away", btVector3(0, 0, 10), Unit(0, 0, 1), false, 0, {}},
      {"starts inside", btVector3(0, 0, 0), Unit(1, 0, 0), false, 0, {}},
      {"parallel outside a slab", btVector3(1.5f, 0, 10), Unit(0, 0, -1), false, 0, {}},
  };
  for (const RayCase& c : cases) {
    float t = -1;
    btVector3 n(0, 0, 0);
    const bool hit = RayBox(c.origin, c.direction, half, t, n);
    ExpectRay(c, hit, t, n);
  }
}

TEST(ShapeQueriesTest, RaySphere) {
  const btVector3 centre(0, 1, 0);
  const RayCase cases[] = {
      {"head on", btVector3(0, 1, -5), Unit(0, 0, 1), true, 3.0f, btVector3(0, 0, -1)},
      {"off centre", btVector3(0, 2, -5), Unit(0, 0, 1), true, 5.0f - std::sqrt(4.0f - 1.0f),
       btVector3(0, 0.5f, -std::sqrt(3.0f) / 2)},
      {"grazes the top", btVector3(0, 3, -5), Unit(0, 0, 1), true, 5.0f, btVector3(0, 1, 0)},
      {"misses above", btVector3(0, 3.01f, -5), Unit(0, 0, 1), false, 0, {}},
      {"points away", btVector3(0, 1, -5), Unit(0, 0, -1), false, 0, {}},
      {"starts inside", btVector3(0, 1, 0.5f), Unit(0, 0, 1), false, 0, {}},
  };
  for (const RayCase& c : cases) {
    float t = -1;
    btVector3 n(0, 0, 0);
    const bool hit = RaySphere(c.origin, c.direction, centre, 2.0f, t, n);
    ExpectRay(c, hit, t, n);
  }
}

TEST(ShapeQueriesTest, RayCapsule) {
  // Upright (y): a cylinder of half length 1 and radius 0.5, caps at y = ±1.
  const RayCase cases[] = {
      {"into the side", btVector3(-5, 0.3f, 0), Unit(1, 0, 0), true, 4.5f, btVector3(-1, 0, 0)},
      {"down onto the top cap", btVector3(0, 5, 0), Unit(0, -1, 0), true, 3.5f, btVector3(0, 1, 0)},
      {"into the rim of the lower cap", btVector3(-5, -1.25f, 0), Unit(1, 0, 0), true,
       5.0f - std::sqrt(0.25f - 0.0625f), btVector3(-std::sqrt(0.25f - 0.0625f) / 0.5f, -0.5f, 0)},
      {"passes below the caps", btVector3(-5, -1.6f, 0), Unit(1, 0, 0), false, 0, {}},
      {"passes beside", btVector3(-5, 0, 0.6f), Unit(1, 0, 0), false, 0, {}},
      {"points away", btVector3(-5, 0, 0), Unit(-1, 0, 0), false, 0, {}},
      {"starts inside", btVector3(0, 0.9f, 0.1f), Unit(1, 0, 0), false, 0, {}},
  };
  for (const RayCase& c : cases) {
    float t = -1;
    btVector3 n(0, 0, 0);
    const bool hit = RayCapsule(c.origin, c.direction, 1, 1.0f, 0.5f, t, n);
    ExpectRay(c, hit, t, n);
  }
  // The same capsule lying along x sees the same ray turned with it.
  float t = -1;
  btVector3 n;
  ASSERT_TRUE(RayCapsule(btVector3(0.3f, -5, 0), Unit(0, 1, 0), 0, 1.0f, 0.5f, t, n));
  EXPECT_NEAR(t, 4.5f, 1e-4f);
  EXPECT_NEAR(n.y(), -1.0f, 1e-4f);
}

struct OverlapCase {
  const char* name;
  btVector3 centre;
  float radius;
  bool box, sphere, capsule;  ///< against a box of half (1, 1, 1), a sphere of radius 1, an upright capsule
};

TEST(ShapeQueriesTest, SphereOverlaps) {
  const OverlapCase cases[] = {
      {"at the centre", btVector3(0, 0, 0), 0.1f, true, true, true},
      {"inside, no surface reached", btVector3(0.2f, 0.2f, 0.2f), 0.1f, true, true, true},
      {"just touching a face", btVector3(1.5f, 0, 0), 0.5f, true, true, true},
      {"just short of a face", btVector3(1.51f, 0, 0), 0.5f, false, false, false},
      // Off a box corner: the box's corner is at distance sqrt(3) ~ 1.732 from
      // the centre; the sphere and the capsule are rounder and further.
      {"near a corner", btVector3(1.3f, 1.3f, 1.3f), 0.6f, true, false, false},
      {"above the capsule's top", btVector3(0, 2.2f, 0), 0.25f, false, false, true},
      {"far", btVector3(10, 0, 0), 2.0f, false, false, false},
  };
  for (const OverlapCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SphereTouchesBox(c.centre, c.radius, btVector3(1, 1, 1)), c.box);
    EXPECT_EQ(SphereTouchesSphere(c.centre, c.radius, 1.0f), c.sphere);
    EXPECT_EQ(SphereTouchesCapsule(c.centre, c.radius, 1, 1.0f, 1.0f), c.capsule);
  }
  EXPECT_FLOAT_EQ(SegmentDistance2(btVector3(3, 0.5f, 4), 1, 1.0f), 25.0f);
  EXPECT_FLOAT_EQ(SegmentDistance2(btVector3(0, 3, 0), 1, 1.0f), 4.0f);
}

// Two boxes of half extents 1, the first at the origin unturned unless said.
struct BoxPairCase {
  const char* name;
  btVector3 at;          // the second box's centre
  btQuaternion turn;     // the second box's rotation
  btQuaternion ownTurn;  // the first box's rotation
  bool touch;
};

btQuaternion Turn(float x, float y, float z) {
  btQuaternion q;
  q.setEulerZYX(z * SIMD_RADS_PER_DEG, y * SIMD_RADS_PER_DEG, x * SIMD_RADS_PER_DEG);
  return q;
}

TEST(ShapeQueriesTest, BoxesTouch) {
  const btQuaternion none = btQuaternion::getIdentity();
  // An edge of a box turned 45 degrees about x reaches sqrt(2) from its centre.
  const float edge = std::sqrt(2.0f);
  const BoxPairCase cases[] = {
      {"the same box", btVector3(0, 0, 0), none, none, true},
      {"faces just touching", btVector3(2, 0, 0), none, none, true},
      {"faces just apart", btVector3(2.01f, 0, 0), none, none, false},
      {"overlapping off centre", btVector3(1.5f, -1.2f, 0.7f), none, none, true},
      {"apart along the diagonal", btVector3(2.1f, 2.1f, 2.1f), none, none, false},
      // Turned 45 degrees about y: its face 1 from its centre along (1,0,1);
      // the first box's corner reaches sqrt(2) that way.
      {"turned, face to corner, apart", btVector3(1.8f, 0, 1.8f), Turn(0, 45, 0), none, false},
      {"turned, face to corner, touching", btVector3(1.7f, 0, 1.7f), Turn(0, 45, 0), none, true},
      // One turned about x, one about z: their edges cross above each other,
      // which only the crossing of the edges' directions separates.
      {"crossed edges just apart", btVector3(0, 2 * edge + 0.01f, 0), Turn(45, 0, 0), Turn(0, 0, 45), false},
      {"crossed edges touching", btVector3(0, 2 * edge - 0.01f, 0), Turn(45, 0, 0), Turn(0, 0, 45), true},
      {"parallel edges side by side", btVector3(0, 2 * edge - 0.01f, 0), Turn(45, 0, 0), Turn(45, 0, 0),
       true},
  };
  const btVector3 half(1, 1, 1);
  for (const BoxPairCase& c : cases) {
    SCOPED_TRACE(c.name);
    const btTransform a(c.ownTurn, btVector3(0, 0, 0));
    const btTransform b(c.turn, c.at);
    EXPECT_EQ(BoxesTouch(a, half, b, half), c.touch);
    EXPECT_EQ(BoxesTouch(b, half, a, half), c.touch);  // either way round
  }
  // Extents count per axis: a flat slab under a tall post.
  EXPECT_TRUE(BoxesTouch(btTransform::getIdentity(), btVector3(6, 0.5f, 25),
                         btTransform(none, btVector3(3, 1.5f, 20)), btVector3(0.5f, 1, 0.5f)));
  EXPECT_FALSE(BoxesTouch(btTransform::getIdentity(), btVector3(6, 0.5f, 25),
                          btTransform(none, btVector3(3, 1.51f, 20)), btVector3(0.5f, 1, 0.5f)));
}

}  // namespace
}  // namespace engine::physics_detail
