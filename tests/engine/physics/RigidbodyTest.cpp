// Rigid bodies: gravity, kinematic following, write-back, constraints and
// velocity changes.
#include "tests/engine/physics/PhysicsFixture.h"

#include "engine/core/Instantiate.h"

namespace engine::test {
namespace {

// The ground's top is at y 0, so a unit box at rest has its centre at y 0.5, the height several
// tests wait for.
class Dynamics : public PhysicsFixture {
 protected:
  Dynamics() {
    ground = Object("Ground", Vec3(0, -0.5f, 0));
    Box(ground, Vec3(100, 1, 100));
  }
  GameObject* ground;
};

// The first five steps catch the crate in mid air. Falling 2.5 units takes about 0.71 s, so the
// further 150 steps, 3 s, leave ample time to land and settle.
TEST_F(Dynamics, AFallingBodyComesToRestOnTheGround) {
  GameObject* crate = Object("Crate", Vec3(0, 3, 0));
  Box(crate);
  Rigidbody* rb = Body(crate, false, /*gravity=*/true);
  Step(5);
  EXPECT_LT(crate->transform()->position().y, 3.0f);
  EXPECT_LT(rb->velocity().y, 0.0f);
  Step(150);
  EXPECT_NEAR(crate->transform()->position().y, 0.5f, 0.05f);
  EXPECT_NEAR(rb->velocity().y, 0.0f, 0.05f);
}

TEST_F(Dynamics, WorldGravityCanBeChanged) {
  // Needs gravity to be at its default when the test starts, whatever an earlier test has set.
  EXPECT_EQ(Physics::gravity(), Vec3(0, -9.81f, 0));
  GameObject* crate = Object("Crate", Vec3(0, 50, 0));
  Box(crate);
  Rigidbody* rb = Body(crate, false, true);
  // The vector replaces gravity as a whole: one second at 2 along x gives a speed of 2, and with
  // no y part left the height must not change at all.
  Physics::SetGravity(Vec3(2, 0, 0));
  Step(50);
  EXPECT_NEAR(rb->velocity().x, 2.0f, 1e-3f);
  EXPECT_NEAR(rb->velocity().y, 0.0f, 1e-5f);
  EXPECT_FLOAT_EQ(crate->transform()->position().y, 50.0f);
}

// Ten steps of normal gravity give about -9.81 * 0.2 = -1.96. With zero gravity the speed must
// stay as it is, and ten steps of upward gravity then add about 1.96, over the 1.5 asked for. No
// call wakes or resets the body in between.
TEST_F(Dynamics, GravityChangedInMidFallActsFromTheNextStep) {
  GameObject* crate = Object("Crate", Vec3(0, 50, 0));
  Box(crate);
  Rigidbody* rb = Body(crate, false, true);
  Step(10);
  const float falling = rb->velocity().y;
  ASSERT_LT(falling, -1.0f);
  Physics::SetGravity(Vec3(0, 0, 0));
  Step(10);
  EXPECT_NEAR(rb->velocity().y, falling, 1e-4f);
  Physics::SetGravity(Vec3(0, 9.81f, 0));
  Step(10);
  EXPECT_GT(rb->velocity().y, falling + 1.5f);
}

TEST_F(Dynamics, WithoutGravityABodyStaysPut) {
  GameObject* crate = Object("Crate", Vec3(0, 3, 0));
  Box(crate);
  Body(crate, false, /*gravity=*/false);
  Step(20);
  EXPECT_FLOAT_EQ(crate->transform()->position().y, 3.0f);
}

TEST_F(Dynamics, VelocityMovesTheObjectAndCanBeReadBack) {
  GameObject* crate = Object("Crate", Vec3(0, 3, 0));
  Box(crate);
  Rigidbody* rb = Body(crate, false);
  rb->SetVelocity(Vec3(5, 0, 0));
  Step(50);  // one second
  EXPECT_NEAR(crate->transform()->position().x, 5.0f, 1e-3f);
  EXPECT_NEAR(rb->velocity().x, 5.0f, 1e-4f);
}

TEST_F(Dynamics, FrozenPositionXAndZKeepTheirValues) {
  // Mask 10: freeze position X and Z, as arena targets use.
  GameObject* target = Object("Target", Vec3(1, 3, 2));
  Box(target);
  Rigidbody* rb = Body(target, false, true);
  rb->SetConstraints(10);
  rb->SetVelocity(Vec3(4, 0, -4));
  // Read back before any step: the frozen axes are already stripped when the velocity is set. The
  // push that follows is along the same two axes and must be lost too.
  EXPECT_EQ(rb->velocity(), Vec3(0.0f));
  rb->AddForce(Vec3(3, 0, 3), ForceMode::VelocityChange);
  // 40 steps are 0.8 s, only just more than the 0.71 s the fall of 2.5 units takes.
  Step(40);
  EXPECT_NEAR(target->transform()->position().y, 0.5f, 0.05f);  // it fell freely and landed
  // A kinematic pusher sweeps through from the side: the target cannot
  // give way sideways (it is squeezed out upward instead).
  GameObject* pusher = Object("Pusher", Vec3(-3, 0.5f, 2));
  Box(pusher, Vec3(1, 1, 1));
  Body(pusher, true);
  // The pusher goes from x -3 to 4.92 in moves of 0.08, small against its width of 1, so it meets
  // the target at x 1 instead of jumping over it. The position is checked after every step because
  // a brief slip that was later undone would not show at the end.
  for (int i = 0; i < 100; ++i) {
    pusher->transform()->SetPosition(Vec3(-3 + 0.08f * i, 0.5f, 2));
    Step();
    ASSERT_FLOAT_EQ(target->transform()->position().x, 1.0f) << "step " << i;
    ASSERT_FLOAT_EQ(target->transform()->position().z, 2.0f) << "step " << i;
  }
  EXPECT_FLOAT_EQ(rb->velocity().x, 0.0f);
  EXPECT_FLOAT_EQ(rb->velocity().z, 0.0f);
}

// The numbers themselves matter, since a plain integer such as 10 can be passed to SetConstraints.
// Renumbering the flags would silently freeze other axes.
TEST_F(Dynamics, ConstraintBitsAreTheGivenValues) {
  EXPECT_EQ(kFreezePositionX | kFreezePositionZ, 10);
  EXPECT_EQ(kFreezePositionX, 2);
  EXPECT_EQ(kFreezePositionY, 4);
  EXPECT_EQ(kFreezePositionZ, 8);
  EXPECT_EQ(kFreezeRotationX, 16);
  EXPECT_EQ(kFreezeRotationY, 32);
  EXPECT_EQ(kFreezeRotationZ, 64);
}

TEST_F(Dynamics, FrozenRotationKeepsTheOrientationThroughASpin) {
  GameObject* a = Object("A", Vec3(0, 3, 0));
  Box(a);
  Rigidbody* rb = Body(a, false);
  rb->SetConstraints(kFreezePositionY | kFreezeRotation);
  rb->AddTorque(Vec3(0, 8, 0), ForceMode::VelocityChange);
  rb->SetVelocity(Vec3(1, 0, 0));
  Step(20);
  EXPECT_EQ(rb->angularVelocity(), Vec3(0.0f));
  const Quat q = a->transform()->rotation();
  // The absolute value is needed because a quaternion and its negative stand for the same
  // rotation, so w may be 1 or -1.
  EXPECT_NEAR(std::abs(q.w), 1.0f, 1e-6f);
  EXPECT_FLOAT_EQ(a->transform()->position().y, 3.0f);
  // Only y and the rotation are frozen: 20 steps at speed 1 carry the body about 0.4 along x.
  EXPECT_GT(a->transform()->position().x, 0.3f);
}

TEST_F(Dynamics, SpinTurnsTheObject) {
  GameObject* a = Object("A", Vec3(0, 3, 0));
  Box(a);
  Rigidbody* rb = Body(a, false);
  rb->AddTorque(Vec3(0, 2, 0), ForceMode::VelocityChange);
  Step(25);  // half a second at 2 rad/s: one radian
  // The angle is in degrees, so one radian is compared as about 57.3.
  EXPECT_NEAR(math::Angle(a->transform()->forward(), math::kForward), math::kRad2Deg, 1.0f);
}

TEST_F(Dynamics, AKinematicBodyFollowsItsTransformAndPushesDynamicOnes) {
  GameObject* crate = Object("Crate", Vec3(0, 0.5f, 0));
  Box(crate);
  Body(crate, false, true);
  GameObject* paddle = Object("Paddle", Vec3(-2, 0.5f, 0));
  Box(paddle, Vec3(1, 1, 3));
  Rigidbody* kin = Body(paddle, true);
  // A few steps with the paddle at rest show that the crate does not drift by itself, so any later
  // movement comes from the push.
  Step(10);
  EXPECT_NEAR(crate->transform()->position().x, 0.0f, 1e-3f);
  for (int i = 0; i < 50; ++i) {
    paddle->transform()->SetPosition(Vec3(-2 + 0.1f * i, 0.5f, 0));
    Step();
  }
  // The paddle never moved by physics; the crate was shoved ahead of it.
  EXPECT_FLOAT_EQ(paddle->transform()->position().x, -2 + 0.1f * 49);
  // Touching boxes have their centres 0.5 + 0.5 = 1 apart; 0.9 allows for a slight overlap while
  // pushing.
  EXPECT_GT(crate->transform()->position().x, paddle->transform()->position().x + 0.9f);
  // A kinematic body's velocity reads as the speed of its motion: 0.1 per 0.02 s.
  EXPECT_NEAR(kin->velocity().x, 5.0f, 1e-3f);
}

TEST_F(Dynamics, MovingADynamicBodysTransformTeleportsIt) {
  GameObject* crate = Object("Crate", Vec3(0, 3, 0));
  Box(crate);
  Rigidbody* rb = Body(crate, false);
  rb->SetVelocity(Vec3(0, 0, 1));
  Step(5);
  // Sets z back to 0 as well, so the 0.02 read after one step is just 1 * 0.02 s of travel from
  // the new place. The velocity survives the teleport.
  crate->transform()->SetPosition(Vec3(10, 3, 0));
  Step();
  EXPECT_NEAR(crate->transform()->position().x, 10.0f, 1e-5f);
  EXPECT_NEAR(crate->transform()->position().z, 0.02f, 1e-4f);
  EXPECT_NEAR(rb->velocity().z, 1.0f, 1e-5f);
}

TEST_F(Dynamics, DroppingFromKinematicStartsAtRestThenTakesTheVelocityChange) {
  // The fall off the track: gravity on, not kinematic, half the run speed added.
  GameObject* runner = Object("Runner", Vec3(0, 5, 0));
  Box(runner);
  Rigidbody* rb = Body(runner, true);
  // Each move is 0.2 in a step of 0.02 s, which reads as a speed of 10.
  for (int i = 0; i < 5; ++i) {
    runner->transform()->SetPosition(Vec3(0, 5, 0.2f * (i + 1)));
    Step();
  }
  EXPECT_NEAR(rb->velocity().z, 10.0f, 1e-3f);
  rb->AddForce(Vec3(0, 0, 100), ForceMode::VelocityChange);  // ignored while kinematic
  rb->SetUseGravity(true);
  // Leaving kinematic mode drops both the speed of 10 read from the motion and the ignored push of
  // 100. The next velocity change therefore counts from zero, can be read at once, and carries the
  // runner 5 * 0.02 = 0.1 in one step.
  rb->SetIsKinematic(false);
  EXPECT_EQ(rb->velocity(), Vec3(0.0f));
  rb->AddForce(Vec3(0, 0, 5), ForceMode::VelocityChange);
  EXPECT_EQ(rb->velocity(), Vec3(0, 0, 5));
  const float z0 = runner->transform()->position().z;
  Step();
  EXPECT_NEAR(runner->transform()->position().z, z0 + 0.1f, 1e-4f);
  EXPECT_LT(rb->velocity().y, 0.0f);
}

struct ForceCase {
  ForceMode mode;
  float expected;  // velocity change of a 2 kg body from a push of 10
  // Prints the mode as its number when a case fails.
  friend void PrintTo(const ForceCase& c, std::ostream* os) { *os << static_cast<int>(c.mode); }
};

class ForceModes : public PhysicsFixture, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceModes, ScaleByMassAndStepAsNamed) {
  GameObject* a = Object("A");
  Rigidbody* rb = Body(a, false);
  rb->SetMass(2);
  rb->AddForce(Vec3(10, 0, 0), GetParam().mode);
  EXPECT_NEAR(rb->velocity().x, GetParam().expected, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(All, ForceModes,
                         ::testing::Values(ForceCase{ForceMode::VelocityChange, 10.0f},
                                           ForceCase{ForceMode::Impulse, 5.0f},
                                           ForceCase{ForceMode::Acceleration, 0.2f},
                                           ForceCase{ForceMode::Force, 0.1f}));

TEST_F(Dynamics, ADisabledRigidBodyLeavesItsCollidersStatic) {
  GameObject* crate = Object("Crate", Vec3(0, 3, 0));
  Box(crate);
  Rigidbody* rb = Body(crate, false, true);
  rb->SetEnabled(false);
  Step(20);
  EXPECT_FLOAT_EQ(crate->transform()->position().y, 3.0f);
  // Disabling the body detaches the collider, which stays in the world on its own. Enabling it
  // attaches the same body again at once, before the next step.
  EXPECT_EQ(crate->GetComponent<Collider>()->attachedRigidbody(), nullptr);
  rb->SetEnabled(true);
  EXPECT_EQ(crate->GetComponent<Collider>()->attachedRigidbody(), rb);
  Step(20);
  EXPECT_LT(crate->transform()->position().y, 3.0f);
}

TEST_F(Dynamics, ChildCollidersMoveWithTheirBody) {
  GameObject* root = Object("Root", Vec3(0, 3, 0));
  Rigidbody* rb = Body(root, false, true);
  // The position is in world space, so the leg hangs 1 below the root and keeps that offset during
  // the fall: 0.5 for the leg means 1.5 for the root.
  GameObject* leg = Object("Leg", Vec3(0, 2, 0), root->transform());
  Box(leg, Vec3(1, 1, 1));
  Step(150);
  // The root (no collider of its own) rests on its child's box, 1 above it.
  EXPECT_NEAR(leg->transform()->position().y, 0.5f, 0.05f);
  EXPECT_NEAR(root->transform()->position().y, 1.5f, 0.05f);
  EXPECT_NEAR(rb->velocity().y, 0.0f, 0.05f);
}

TEST_F(Dynamics, AChildColliderMovedUnderItsBodyCollidesWhereItNowIs) {
  // Two solid children make a compound; one is then moved into a post.
  GameObject* root = Object("Root", Vec3(0, 3, 0));
  Body(root, false);
  Box(Object("Hull", Vec3(0, 3, 0), root->transform()));
  GameObject* arm = Object("Arm", Vec3(0, 3, 0), root->transform());
  Box(arm);
  Box(Object("Post", Vec3(10, 3, 0)), Vec3(1, 4, 1));
  // The hull and the arm fill the same space here. The check that follows shows that colliders of
  // one body do not push each other apart.
  Step(5);
  ASSERT_NEAR(root->transform()->position().x, 0.0f, 1e-5f);
  // The arm now spans x 9.3..10.3 and the post 9.5..10.5. The overlap of 0.8 along x is smaller
  // than those along y and z, so the shortest way out is towards -x.
  arm->transform()->SetLocalPosition(Vec3(9.8f, 0, 0));
  Step(20);
  // The post pushes the arm, and the body with it, out towards -x.
  EXPECT_LT(root->transform()->position().x, -0.1f);
}

TEST_F(Dynamics, InstantiatedCopiesKeepTheirSettings) {
  GameObject* original = Object("Part", Vec3(0, 3, 0));
  Box(original, Vec3(2, 1, 1), true);
  Rigidbody* rb = Body(original, false, true);
  rb->SetConstraints(kFreezePositionX | kFreezePositionZ);
  rb->SetMass(3);
  GameObject* copy = Instantiate(original);
  auto* copyBox = copy->GetComponent<BoxCollider>();
  auto* copyRb = copy->GetComponent<Rigidbody>();
  ASSERT_NE(copyBox, nullptr);
  ASSERT_NE(copyRb, nullptr);
  EXPECT_EQ(copyBox->size(), Vec3(2, 1, 1));
  EXPECT_TRUE(copyBox->isTrigger());
  EXPECT_EQ(copyRb->constraints(), 10);
  EXPECT_FLOAT_EQ(copyRb->mass(), 3.0f);
  EXPECT_TRUE(copyRb->useGravity());
  // The copy has a body of its own in the world without a step having run.
  EXPECT_EQ(World().BodyCount(), 2u);
}

TEST_F(Dynamics, SameInputsGiveTheSameRun) {
  // Each run has its own runtime, so nothing carries over from one to the next. The positions are
  // copied out by value and stay usable after that runtime has ended.
  auto run = [] {
    Runtime rt;
    GameObject* ground = GameObject::Create("Ground");
    ground->transform()->SetPosition(Vec3(0, -0.5f, 0));
    ground->AddComponent<BoxCollider>()->SetSize(Vec3(50, 1, 50));
    std::vector<Transform*> crates;
    for (int i = 0; i < 20; ++i) {
      GameObject* c = GameObject::Create("Crate");
      // Crates are 1.1 apart in height, a gap of 0.1 between unit boxes, and shifted in x and z,
      // so they land on each other off centre and make many contacts.
      c->transform()->SetPosition(Vec3(0.3f * (i % 4), 1.0f + 1.1f * i, 0.2f * (i % 3)));
      c->AddComponent<BoxCollider>();
      c->AddComponent<Rigidbody>();
      crates.push_back(c->transform());
    }
    for (int i = 0; i < 120; ++i) rt.Frame(0.02f);
    std::vector<Vec3> out;
    for (Transform* t : crates) out.push_back(t->position());
    return out;
  };
  // Compared without a tolerance: a difference in the last bit of one position is enough to fail.
  EXPECT_EQ(run(), run());
}

}  // namespace
}  // namespace engine::test
