// Ray tests and sphere overlaps: masks, lengths, shapes, and what they see
// of changes made this frame.
#include "tests/engine/physics/PhysicsFixture.h"

#include <cmath>

#include "engine/core/Log.h"

namespace engine::test {
namespace {

// Two different layers, so that a mask can pick the ground or the target alone.
constexpr int kGround = 3;
constexpr int kTarget = 8;

// The ground's top face lies at y 0 (centre -0.5, height 1) and reaches 20 units each way. The
// target fills x -1..1, y 0..2, z 4..6. The distances expected below follow from these faces, so
// moving either object changes many tests.
class Queries : public PhysicsFixture {
 protected:
  Queries() {
    ground = Object("Ground", Vec3(0, -0.5f, 0));
    Box(ground, Vec3(40, 1, 40));
    ground->SetLayer(kGround);
    target = Object("Target", Vec3(0, 1, 5));
    Box(target, Vec3(2.0f));
    target->SetLayer(kTarget);
  }
  GameObject *ground, *target;
};

TEST_F(Queries, RayHitsTheNearestColliderWithPointNormalAndDistance) {
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 1, 0), Vec3(0, 0, 1), hit));
  EXPECT_EQ(hit.collider, target->GetComponent<Collider>());
  EXPECT_NEAR(hit.distance, 4.0f, 1e-4f);
  EXPECT_NEAR(hit.point.z, 4.0f, 1e-4f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);

  // The direction has length 2, yet the distance comes back as 3, in world units and not in
  // multiples of the direction.
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 3, 0), Vec3(0, -2, 0), hit, 10.0f));
  EXPECT_EQ(hit.collider->gameObject(), ground);
  EXPECT_NEAR(hit.distance, 3.0f, 1e-4f);
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
}

TEST_F(Queries, RayLengthLimitsAndUnlimitedReachesFarObjects) {
  // The ground test: 3 units down from 1 above the body.
  EXPECT_TRUE(Physics::Raycast(Vec3(0, 2.9f, 0), Vec3(0, -1, 0), 3.0f));
  EXPECT_FALSE(Physics::Raycast(Vec3(0, 3.1f, 0), Vec3(0, -1, 0), 3.0f));

  // The ray starts at z 10, already past the target's back face at 6. The sphere's near surface is
  // at 4000 - 1 = 3999, which is 3989 from the start and so out of reach of a length of 1000.
  GameObject* far = Object("Far", Vec3(0, 1, 4000));
  Sphere(far, 1.0f);
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast(Vec3(0, 1, 10), Vec3(0, 0, 1), hit, 1000.0f));
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 1, 10), Vec3(0, 0, 1), hit));
  EXPECT_EQ(hit.collider->gameObject(), far);
  EXPECT_NEAR(hit.distance, 3989.0f, 0.01f);
  // Nothing beyond the world: an unlimited ray into empty space misses.
  EXPECT_FALSE(Physics::Raycast(Vec3(0, 1, 10), Vec3(0, 1, 0)));
}

TEST_F(Queries, RayHonoursTheLayerMask) {
  RaycastHit hit;
  const int groundOnly = Physics::LayerBit(kGround);
  // Straight through the target down to the ground.
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 5, 5), Vec3(0, -1, 0), hit, Physics::kInfinity, groundOnly));
  EXPECT_EQ(hit.collider->gameObject(), ground);
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 5, 5), Vec3(0, -1, 0), hit));
  EXPECT_EQ(hit.collider->gameObject(), target);
  // An empty mask matches no layer, so it hits nothing; it does not mean "no filter".
  EXPECT_FALSE(Physics::Raycast(Vec3(0, 5, 5), Vec3(0, -1, 0), hit, Physics::kInfinity, 0));
  EXPECT_FALSE(
      Physics::Raycast(Vec3(0, 5, 5), Vec3(0, -1, 0), hit, Physics::kInfinity, Physics::LayerBit(20)));
}

// The ray starts at the target's centre. The box around the start is not reported, neither at
// distance 0 nor at its far side, so the ground beneath is the first hit.
TEST_F(Queries, ARayStartingInsideAColliderPassesThroughIt) {
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 1, 5), Vec3(0, -1, 0), hit));
  EXPECT_EQ(hit.collider->gameObject(), ground);
}

// A zero direction, a length of zero or less, and NaN in the origin or the direction all give a
// plain miss. The length of -5 is not taken as 5, which would have reached the target 4 units
// ahead.
TEST_F(Queries, BadRaysMissWithoutTrouble) {
  EXPECT_FALSE(Physics::Raycast(Vec3(0, 1, 0), Vec3(0.0f)));
  EXPECT_FALSE(Physics::Raycast(Vec3(0, 1, 0), Vec3(0, 0, 1), 0.0f));
  EXPECT_FALSE(Physics::Raycast(Vec3(0, 1, 0), Vec3(0, 0, 1), -5.0f));
  EXPECT_FALSE(Physics::Raycast(Vec3(NAN, 1, 0), Vec3(0, 0, 1)));
  EXPECT_FALSE(Physics::Raycast(Vec3(0, 1, 0), Vec3(0, 0, NAN)));
}

TEST_F(Queries, QueriesSeeTriggersAndSkipDisabledColliders) {
  GameObject* zone = Object("Zone", Vec3(0, 1, 2));
  // The zone's near face is at z 1.5, in front of the target's at 4, so it must be the first hit
  // although it is a trigger. Once disabled it no longer blocks the ray, with no step in between.
  Box(zone, Vec3(1.0f), true);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 1, 0), Vec3(0, 0, 1), hit));
  EXPECT_EQ(hit.collider->gameObject(), zone);
  zone->GetComponent<Collider>()->SetEnabled(false);
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 1, 0), Vec3(0, 0, 1), hit));
  EXPECT_EQ(hit.collider->gameObject(), target);
}

TEST_F(Queries, ChangesThisFrameAreSeen) {
  // Created, moved to another layer, destroyed — all before any step.
  GameObject* fresh = Object("Fresh", Vec3(0, 1, 2));
  Sphere(fresh, 0.5f);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 1, 0), Vec3(0, 0, 1), hit));
  EXPECT_EQ(hit.collider->gameObject(), fresh);
  // The mask below holds only the target's layer. The sphere is still in front, so the ray reaches
  // the target only if the new layer is already in use.
  fresh->SetLayer(kTarget + 1);
  ASSERT_TRUE(
      Physics::Raycast(Vec3(0, 1, 0), Vec3(0, 0, 1), hit, Physics::kInfinity, Physics::LayerBit(kTarget)));
  EXPECT_EQ(hit.collider->gameObject(), target);
  DestroyImmediate(fresh);
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 1, 0), Vec3(0, 0, 1), hit));
  EXPECT_EQ(hit.collider->gameObject(), target);
}

TEST_F(Queries, MovedObjectsAreSeenNextFrameOrAfterSyncTransforms) {
  Step();
  target->transform()->SetPosition(Vec3(0, 1, 20));
  Step();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 1, 0), Vec3(0, 0, 1), hit));
  EXPECT_NEAR(hit.distance, 19.0f, 1e-3f);

  // No step runs after this move. The near face is now at z 9, while a stale position would give
  // 19.
  target->transform()->SetPosition(Vec3(0, 1, 10));
  Physics::SyncTransforms();
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 1, 0), Vec3(0, 0, 1), hit));
  EXPECT_NEAR(hit.distance, 9.0f, 1e-3f);
}

// The collider sits on a child of the body, and the hit names the child, not the object that holds
// the Rigidbody. The box's near face is at x 5 - 0.5 = 4.5.
TEST_F(Queries, RaysFindTheSolidCollidersOfRigidBodies) {
  GameObject* root = Object("Root", Vec3(5, 1, 0));
  Body(root, false);
  GameObject* part = Object("Part", Vec3(5, 1, 0), root->transform());
  Box(part);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 1, 0), Vec3(1, 0, 0), hit));
  EXPECT_EQ(hit.collider->gameObject(), part);
  EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
}

struct ShapeRay {
  const char* name;
  ColliderShape shape;
  float distance;  // from (0, 1, -10) along +z to the surface of a shape at (0, 1, 0)
  // Lets GoogleTest print the case by its name instead of dumping the bytes of the struct.
  friend void PrintTo(const ShapeRay& c, std::ostream* os) { *os << c.name; }
};

// Derives from PhysicsFixture and not from Queries, so the shape is alone in the scene and no
// ground or target can be hit by mistake.
class ShapeRays : public PhysicsFixture, public ::testing::WithParamInterface<ShapeRay> {};

// Each expected distance is 10 plus the z of the shape's front surface: the box starts at 0.5 -
// 1.5 = -1, giving 9; the sphere at -3, giving 7; the capsule's tip and the pyramid's apex at -2,
// giving 8.
TEST_P(ShapeRays, HitTheShapesSurface) {
  GameObject* go = Object("Shape", Vec3(0, 1, 0));
  switch (GetParam().shape) {
    case ColliderShape::Box: {
      auto* b = Box(go, Vec3(1, 1, 3));
      b->SetCenter(Vec3(0, 0, 0.5f));  // front face at -1
      break;
    }
    case ColliderShape::Sphere: {
      Sphere(go, 1.0f);
      // Along the ray the scale is only 2, which would put the surface at 8. The expected 7 holds
      // only when the largest axis sets the radius and the shape stays a sphere.
      go->transform()->SetLocalScale(Vec3(1, 3, 2));  // radius by the largest axis: 3
      break;
    }
    case ColliderShape::Capsule: {
      auto* c = go->AddComponent<CapsuleCollider>();
      // Direction 2 lays the capsule along z, so the ray meets a rounded end and the height, not
      // the radius, decides the distance.
      c->SetDirection(2);
      c->SetRadius(0.5f);
      c->SetHeight(4.0f);  // tip to tip along z: -2..2
      break;
    }
    case ColliderShape::ConvexMesh: {
      MeshData m;  // a pyramid whose apex points at the ray
      // The last point lies inside the pyramid, so it must not change the hull's surface.
      m.positions = {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}, {0, 0, -2}, {0, 0, 0}};
      go->AddComponent<MeshCollider>()->SetMesh(m);
      break;
    }
  }
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 1, -10), Vec3(0, 0, 1), hit)) << GetParam().name;
  EXPECT_NEAR(hit.distance, GetParam().distance, 0.01f) << GetParam().name;
}

// The lambda turns each name into a test name suffix, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(All, ShapeRays,
                         ::testing::Values(ShapeRay{"box", ColliderShape::Box, 9.0f},
                                           ShapeRay{"scaled_sphere", ColliderShape::Sphere, 7.0f},
                                           ShapeRay{"capsule", ColliderShape::Capsule, 8.0f},
                                           ShapeRay{"hull", ColliderShape::ConvexMesh, 8.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// The zombies stand at x 3, 2, 1 and 0, so sorting by distance would return them in reverse.
// Comparing each entry with the list of made objects therefore tells creation order from nearness.
TEST_F(Queries, OverlapSphereHonoursTheMaskAndKeepsCreationOrder) {
  std::vector<GameObject*> made;
  for (int i = 0; i < 4; ++i) {
    GameObject* z = Object("Zombie", Vec3(3.0f - i, 1, 0));  // created far to near
    Sphere(z, 0.4f);
    z->SetLayer(kTarget);
    made.push_back(z);
  }
  const int targets = Physics::LayerBit(kTarget);
  std::vector<Collider*> found = Physics::OverlapSphere(Vec3(0, 1, 0), 3.5f, targets);
  ASSERT_EQ(found.size(), 4u);
  for (size_t i = 0; i < found.size(); ++i) EXPECT_EQ(found[i]->gameObject(), made[i]);
  // The ground's top is 1 below the sphere's centre, well within 3.5, so it is found by its own
  // layer and is the fifth result without a mask.
  EXPECT_EQ(Physics::OverlapSphere(Vec3(0, 1, 0), 3.5f, Physics::LayerBit(kGround)).size(), 1u);
  EXPECT_EQ(Physics::OverlapSphere(Vec3(0, 1, 0), 3.5f).size(), 5u);  // and the ground
  EXPECT_TRUE(Physics::OverlapSphere(Vec3(0, 1, 0), 3.5f, 0).empty());
  // Target at z 5 (box 2): its near face is 4 away.
  EXPECT_EQ(Physics::OverlapSphere(Vec3(0, 1, 0), 3.9f, targets).size(), 4u);
  EXPECT_EQ(Physics::OverlapSphere(Vec3(0, 1, 0), 4.1f, targets).size(), 5u);
}

TEST_F(Queries, OverlapSphereIsExact) {
  // A box corner: the sphere's bounds overlap the box's, the shapes do not.
  GameObject* box = Object("Box", Vec3(10, 1, 10));
  Box(box, Vec3(2.0f));
  std::vector<Collider*> out;
  EXPECT_EQ(Physics::OverlapSphere(Vec3(11.8f, 2.8f, 11.8f), 1.2f, out), 0u);
  EXPECT_EQ(Physics::OverlapSphere(Vec3(11.5f, 2.5f, 11.5f), 1.2f, out), 1u);
  // Entirely inside counts, and so does a zero radius.
  EXPECT_EQ(Physics::OverlapSphere(Vec3(10, 1, 10), 0.1f, out), 1u);
  EXPECT_EQ(Physics::OverlapSphere(Vec3(10, 1, 10), 0.0f, out), 1u);
  // A negative radius finds nothing, even with the centre inside the box.
  EXPECT_EQ(Physics::OverlapSphere(Vec3(10, 1, 10), -1.0f, out), 0u);
}

TEST_F(Queries, OverlapSphereSeesTriggersAndMovingBodies) {
  GameObject* zone = Object("Zone", Vec3(-10, 2, 0));
  Box(zone, Vec3(1.0f), true);
  GameObject* runner = Object("Runner", Vec3(-10, 2, 3));
  Body(runner, false);
  // The offset puts the sphere's centre at z 2, so its surface at 1.5 is outside the first query's
  // radius of 1. Ten steps at speed 5 move it by 5 * 0.2 = 1; its surface is then at z 0.5, just
  // inside the second query's 0.6.
  Sphere(runner, 0.5f)->SetCenter(Vec3(0, 0, -1));
  runner->GetComponent<Rigidbody>()->SetVelocity(Vec3(0, 0, -5));
  EXPECT_EQ(Physics::OverlapSphere(Vec3(-10, 2, 0), 1.0f).size(), 1u);
  Step(10);  // the runner moved 1 unit toward the zone: centre now at z 1
  std::vector<Collider*> found = Physics::OverlapSphere(Vec3(-10, 2, 0), 0.6f);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0]->gameObject(), zone);
  EXPECT_EQ(found[1]->gameObject(), runner);
}

TEST_F(Queries, BoundsAreWorldBoxes) {
  EXPECT_EQ(target->GetComponent<Collider>()->bounds().min, Vec3(-1, 0, 4));
  EXPECT_EQ(target->GetComponent<Collider>()->bounds().max, Vec3(1, 2, 6));
  GameObject* s = Object("S", Vec3(1, 2, 3));
  // The centre offset is scaled with the object: (0, 1, 0) becomes (0, 2, 0), so the world centre
  // is (1, 4, 3). The radius doubles to 1, hence a size of 2.
  Sphere(s, 0.5f)->SetCenter(Vec3(0, 1, 0));
  s->transform()->SetLocalScale(Vec3(2.0f));
  const Bounds b = s->GetComponent<Collider>()->bounds();
  EXPECT_EQ(b.center(), Vec3(1, 4, 3));
  EXPECT_EQ(b.size(), Vec3(2.0f));
  GameObject* c = Object("C");
  auto* cap = c->AddComponent<CapsuleCollider>();
  cap->SetRadius(0.5f);
  cap->SetHeight(3.0f);
  // The capsule stands along y by default. Turned by 90 degrees, its height of 3 shows up in x and
  // its diameter of 1 in y, so the bounds must follow the rotation.
  c->transform()->SetRotation(math::Euler(0, 0, 90));  // lying along x
  const Bounds cb = cap->bounds();
  EXPECT_NEAR(cb.size().x, 3.0f, 1e-5f);
  EXPECT_NEAR(cb.size().y, 1.0f, 1e-5f);
}

TEST_F(Queries, AMeshColliderWithoutVerticesStaysOutAndWarnsOnce) {
  LogCapture log;
  GameObject* go = Object("Empty", Vec3(0, 1, 2));
  auto* mc = go->AddComponent<MeshCollider>();
  // The length of 3 stops the ray short of the target at z 4, so a hit could only come from the
  // mesh collider.
  EXPECT_FALSE(Physics::Raycast(Vec3(0, 1, 0), Vec3(0, 0, 1), 3.0f));
  MeshData nan;
  nan.positions = {Vec3(NAN, 0, 0)};
  mc->SetMesh(nan);
  EXPECT_FALSE(Physics::Raycast(Vec3(0, 1, 0), Vec3(0, 0, 1), 3.0f));
  Step();
  // Both unusable meshes, the missing one and the one whose only vertex is NaN, share a single
  // warning, however many queries and steps ran in between.
  EXPECT_EQ(log.CountContaining("MeshCollider on 'Empty'"), 1);
  MeshData cube;
  for (float x : {-0.5f, 0.5f})
    for (float y : {-0.5f, 0.5f})
      for (float z : {-0.5f, 0.5f}) cube.positions.push_back(Vec3(x, y, z));
  // A usable mesh brings the collider back without a step; its near face is at 2 - 0.5 = 1.5.
  mc->SetMesh(cube);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 1, 0), Vec3(0, 0, 1), hit, 3.0f));
  EXPECT_NEAR(hit.distance, 1.5f, 0.01f);
}

TEST_F(Queries, LargeHullsAreReduced) {
  // A dense sphere of points still collides like a ball.
  MeshData ball;
  for (int i = 0; i < 40; ++i)
    for (int j = 0; j < 20; ++j) {
      // Gives 40 * 20 = 800 points on a unit sphere. The half step in ph keeps the rings off the
      // poles, where all 40 points of a ring would coincide.
      const float th = 2 * math::kPi * i / 40.0f, ph = math::kPi * (j + 0.5f) / 20.0f;
      ball.positions.push_back(Vec3(std::sin(ph) * std::cos(th), std::cos(ph), std::sin(ph) * std::sin(th)));
    }
  GameObject* go = Object("Ball", Vec3(0, 1, 2));
  go->AddComponent<MeshCollider>()->SetMesh(ball);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 1, -5), Vec3(0, 0, 1), hit));
  // The ball's front is at z 1, 6 from the start. The tolerance leaves room for the flat faces of
  // a hull with fewer points.
  EXPECT_NEAR(hit.distance, 6.0f, 0.05f);
}

TEST_F(Queries, AHullFollowsItsScaleAndItsMesh) {
  // A cut part shrinking away: the same hull at every scale, for a large hull too.
  MeshData ball;
  for (int i = 0; i < 40; ++i)
    for (int j = 0; j < 20; ++j) {
      const float th = 2 * math::kPi * i / 40.0f, ph = math::kPi * (j + 0.5f) / 20.0f;
      ball.positions.push_back(Vec3(std::sin(ph) * std::cos(th), std::cos(ph), std::sin(ph) * std::sin(th)));
    }
  GameObject* go = Object("Part", Vec3(0, 1, 2));
  auto* mc = go->AddComponent<MeshCollider>();
  mc->SetMesh(ball);
  // The scales go down and up to show that they do not build up: after 0.5, a scale of 2 must give
  // a radius of 2, not 1.
  for (float scale : {1.0f, 0.5f, 2.0f, 0.25f}) {
    go->transform()->SetLocalScale(Vec3(scale));
    Step();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3(0, 1, -5), Vec3(0, 0, 1), hit)) << scale;
    // The centre is 7 from the start and the radius equals the scale. The tolerance shrinks with
    // the hull, from 0.13 at scale 2 to 0.025 at 0.25, so a small hull is held to a tighter limit.
    EXPECT_NEAR(hit.distance, 7.0f - scale, 0.06f * scale + 0.01f) << scale;
  }
  // Stretched along one axis only.
  go->transform()->SetLocalScale(Vec3(1, 1, 3));
  Step();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 1, -5), Vec3(0, 0, 1), hit));
  EXPECT_NEAR(hit.distance, 4.0f, 0.15f);
  // Another mesh: the hull is built again from it.
  MeshData slab;
  for (float x : {-1.0f, 1.0f})
    for (float y : {-1.0f, 1.0f})
      for (float z : {-0.1f, 0.1f}) slab.positions.push_back(Vec3(x, y, z));
  // The stretch has to be undone first: with z still scaled by 3 the slab's face would be at 1.7
  // and not 1.9, and the distance 6.7 instead of 6.9.
  go->transform()->SetLocalScale(Vec3(1.0f));
  mc->SetMesh(slab);
  Step();
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 1, -5), Vec3(0, 0, 1), hit));
  EXPECT_NEAR(hit.distance, 6.9f, 0.02f);
}

}  // namespace
}  // namespace engine::test
