// The broadphase is left to keep only moving bodies' boxes itself; every
// other collider is placed by the sync when it moves, and a long level's
// trees are rebuilt balanced. Neither may lose a collider or a contact.
#include <gtest/gtest.h>

#include <vector>

#include "tests/engine/physics/PhysicsFixture.h"

namespace engine::test {
namespace {

class BroadphaseTest : public PhysicsFixture {};

TEST_F(BroadphaseTest, AStaticTriggerMovedByCodeMeetsABodyWhereItNowIs) {
  GameObject* gate = Object("Gate", Vec3(0, 0, 50));
  Box(gate, Vec3(4, 4, 0.5f), /*trigger=*/true);
  GameObject* runner = Object("Runner", Vec3(0, 0, 0));
  Body(runner, /*kinematic=*/true);
  Box(runner);
  auto* log = runner->AddComponent<TriggerLog>();
  Step(3);  // the gate rests far away: out of the broadphase's moving set
  EXPECT_TRUE(log->Take().empty());
  gate->transform()->SetPosition(Vec3(0, 0, 0.2f));
  Step();
  EXPECT_EQ(log->Take(), (Events{"enter:Gate"}));
  gate->transform()->SetPosition(Vec3(0, 0, 30));
  Step();
  EXPECT_EQ(log->Take(), (Events{"exit:Gate"}));
}

TEST_F(BroadphaseTest, QueriesSeeAStaticColliderAtItsNewPlaceWithoutAStep) {
  GameObject* wall = Object("Wall", Vec3(0, 0, 10));
  Box(wall, Vec3(2, 2, 1));
  Step(3);
  wall->transform()->SetPosition(Vec3(0, 0, 20));
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 0, 0), Vec3(0, 0, 1), hit, 100.0f));
  EXPECT_NEAR(hit.distance, 19.5f, 1e-3f);
  EXPECT_TRUE(Physics::OverlapSphere(Vec3(0, 0, 10), 1.0f).empty());
}

TEST_F(BroadphaseTest, ALongLevelKeepsEveryColliderAndContactThroughTheRebuilds) {
  // Made in order along the track, as a level is: the trees are rebuilt
  // once they have grown, and again after the still ones settle.
  constexpr int kCount = 600;
  std::vector<GameObject*> pads;
  for (int i = 0; i < kCount; ++i) {
    GameObject* pad = Object("Pad", Vec3(float(i % 3) - 1.0f, 0, 5.0f * i));
    Box(pad, Vec3(0.8f, 0.8f, 0.8f), /*trigger=*/true);
    pads.push_back(pad);
  }
  GameObject* runner = Object("Runner", Vec3(0, 5, 0));
  Body(runner, /*kinematic=*/true);
  Box(runner, Vec3(3, 1, 1));
  auto* log = runner->AddComponent<TriggerLog>();
  Step(4);
  for (int i = 0; i < kCount; i += 37) {
    SCOPED_TRACE(i);
    const Vec3 at = pads[static_cast<size_t>(i)]->transform()->position();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(at + Vec3(0, 3, 0), Vec3(0, -1, 0), hit, 10.0f));
    EXPECT_EQ(hit.collider->gameObject(), pads[static_cast<size_t>(i)]);
    EXPECT_EQ(Physics::OverlapSphere(at, 0.1f).size(), 1u);
    // The runner passes over it: one enter, then one exit.
    runner->transform()->SetPosition(Vec3(at.x, 0, at.z));
    Step();
    EXPECT_EQ(log->Take(), (Events{"enter:Pad"}));
    runner->transform()->SetPosition(Vec3(0, 5, at.z));
    Step();
    EXPECT_EQ(log->Take(), (Events{"exit:Pad"}));
  }
}

}  // namespace
}  // namespace engine::test
