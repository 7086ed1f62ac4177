// Trigger contacts: who hears them, when, and how they end.
#include "tests/engine/physics/PhysicsFixture.h"

#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

namespace engine::test {
namespace {

// Destroys the object it touches and leaves a new trigger in its place.
class Destroyer final : public Behaviour {
  SAWDASH_COMPONENT(Destroyer)
 public:
  void OnTriggerEnter(Collider* other) override {
    // The way pickups go: the touched object is destroyed at once, and a
    // new trigger appears where it was.
    GameObject* replacement = GameObject::Create("Replacement");
    replacement->transform()->SetPosition(other->transform()->position());
    auto* c = replacement->AddComponent<SphereCollider>();
    c->SetIsTrigger(true);
    DestroyImmediate(other->gameObject());
  }
};

// Throws from every trigger call, as game code with a bug might.
class ThrowingReceiver final : public Behaviour {
  SAWDASH_COMPONENT(ThrowingReceiver)
 public:
  void OnTriggerEnter(Collider*) override { throw std::runtime_error("enter"); }
};

// Notes the clock and the order of calls in a trigger callback.
class StepProbe final : public Behaviour {
  SAWDASH_COMPONENT(StepProbe)
 public:
  float dt = -1;
  bool fixedUpdateRan = false, fixedBeforeTrigger = false;
  void FixedUpdate() override { fixedUpdateRan = true; }
  void OnTriggerEnter(Collider*) override {
    dt = Time::deltaTime();
    fixedBeforeTrigger = fixedUpdateRan;
  }
};

// Replaces the whole scene from inside a contact.
class SceneSwapper final : public Behaviour {
  SAWDASH_COMPONENT(SceneSwapper)
 public:
  int calls = 0;
  void OnTriggerEnter(Collider*) override {
    ++calls;
    Runtime::Current().LoadSceneImmediate(1);
  }
};

// The runner's layout: the root carries the rigid body and the controller,
// the body collider sits on a child; the track item is a static trigger.
class RunnerContact : public PhysicsFixture {
 protected:
  RunnerContact() {
    root = Object("Root", Vec3(0, 0, -5));
    Body(root, /*kinematic=*/true);
    rootLog = root->AddComponent<TriggerLog>();
    body = Object("Body", Vec3(0, 0, -5), root->transform());
    bodyCollider = Box(body, Vec3(1, 2, 1));
    bodyLog = body->AddComponent<TriggerLog>();
    gate = Object("Gate", Vec3(0, 0, 0));
    gateCollider = Box(gate, Vec3(4, 4, 0.5f), /*trigger=*/true);
    gateLog = gate->AddComponent<TriggerLog>();
  }
  void MoveRoot(float z) { root->transform()->SetPosition(Vec3(0, 0, z)); }

  GameObject *root, *body, *gate;
  BoxCollider *bodyCollider, *gateCollider;
  TriggerLog *rootLog, *bodyLog, *gateLog;
};

TEST_F(RunnerContact, EnterStayExitReachTriggerChildAndRigidBodyObject) {
  Step();
  EXPECT_TRUE(rootLog->Take().empty());

  MoveRoot(0);
  Step();
  EXPECT_EQ(rootLog->Take(), (Events{"enter:Gate"}));
  EXPECT_EQ(bodyLog->Take(), (Events{"enter:Gate"}));
  EXPECT_EQ(gateLog->Take(), (Events{"enter:Body"}));

  Step(3);
  EXPECT_EQ(rootLog->Take(), (Events{"stay:Gate", "stay:Gate", "stay:Gate"}));
  EXPECT_EQ(bodyLog->Take(), (Events{"stay:Gate", "stay:Gate", "stay:Gate"}));
  EXPECT_EQ(gateLog->Take(), (Events{"stay:Body", "stay:Body", "stay:Body"}));

  MoveRoot(5);
  Step();
  EXPECT_EQ(rootLog->Take(), (Events{"exit:Gate"}));
  EXPECT_EQ(bodyLog->Take(), (Events{"exit:Gate"}));
  EXPECT_EQ(gateLog->Take(), (Events{"exit:Body"}));
  Step();
  EXPECT_TRUE(rootLog->Take().empty());
  EXPECT_EQ(World().ContactCount(), 0u);
}

TEST_F(RunnerContact, AChildMovedInTheRootsLocalSpaceIsFollowed) {
  // Steering moves the body sideways under a still root.
  root->transform()->SetPosition(Vec3(0, 0, 0));
  body->transform()->SetLocalPosition(Vec3(10, 0, 0));
  Step();
  EXPECT_TRUE(rootLog->Take().empty());
  body->transform()->SetLocalPosition(Vec3(1, 0, 0));
  Step();
  EXPECT_EQ(rootLog->Take(), (Events{"enter:Gate"}));
}

TEST_F(RunnerContact, DisablingEndsTheContactWithoutExitAndReenablingEntersAgain) {
  MoveRoot(0);
  Step(2);
  rootLog->Take();
  gateLog->Take();

  gateCollider->SetEnabled(false);
  EXPECT_EQ(World().ContactCount(), 0u);
  Step(2);
  EXPECT_TRUE(rootLog->Take().empty());
  EXPECT_TRUE(gateLog->Take().empty());

  gateCollider->SetEnabled(true);
  Step();
  EXPECT_EQ(rootLog->Take(), (Events{"enter:Gate"}));
  EXPECT_EQ(gateLog->Take(), (Events{"enter:Body"}));
}

TEST_F(RunnerContact, DisableAndEnableBetweenStepsStartsAFreshContact) {
  MoveRoot(0);
  Step(2);
  rootLog->Take();
  bodyCollider->SetEnabled(false);
  bodyCollider->SetEnabled(true);
  Step();
  EXPECT_EQ(rootLog->Take(), (Events{"enter:Gate"}));
}

TEST_F(RunnerContact, DeactivatingOrDestroyingAnObjectEndsItsContactsSilently) {
  MoveRoot(0);
  Step();
  rootLog->Take();
  gateLog->Take();

  body->SetActive(false);
  Step();
  EXPECT_TRUE(rootLog->Take().empty());
  EXPECT_TRUE(gateLog->Take().empty());
  body->SetActive(true);
  Step();
  EXPECT_EQ(gateLog->Take(), (Events{"enter:Body"}));
  EXPECT_EQ(rootLog->Take(), (Events{"enter:Gate"}));

  // Destroy takes effect at the end of the frame: this frame's step still
  // sees the gate, the next one does not, and no exit comes.
  Destroy(gate);
  Step();
  EXPECT_EQ(rootLog->Take(), (Events{"stay:Gate"}));
  Step();
  EXPECT_TRUE(rootLog->Take().empty());
  EXPECT_EQ(World().ContactCount(), 0u);
}

TEST_F(RunnerContact, RemovingTheOnlyRigidBodyEndsTheContactSilently) {
  MoveRoot(0);
  Step();
  bodyLog->Take();
  gateLog->Take();
  DestroyImmediate(root->GetComponent<Rigidbody>());
  Step(2);
  EXPECT_TRUE(bodyLog->Take().empty());
  EXPECT_TRUE(gateLog->Take().empty());
  EXPECT_EQ(World().ContactCount(), 0u);
}

TEST_F(RunnerContact, ABodyColliderTurnedTriggerKeepsItsContacts) {
  MoveRoot(0);
  Step();
  gateLog->Take();
  bodyCollider->SetIsTrigger(true);
  Step();
  EXPECT_EQ(gateLog->Take(), (Events{"stay:Body"}));
}

TEST_F(RunnerContact, CallbacksMayDestroyAndCreateColliders) {
  root->AddComponent<Destroyer>();
  Ref<GameObject> gateRef = gate;
  MoveRoot(0);
  Step();
  // The body's side hears it first (its own object, then the root's, where
  // the destroyer runs last); the gate's side is gone by then.
  EXPECT_EQ(bodyLog->Take(), (Events{"enter:Gate"}));
  EXPECT_FALSE(gateRef);
  EXPECT_EQ(rootLog->Take(), (Events{"enter:Gate"}));
  Step();
  EXPECT_EQ(rootLog->Take(), (Events{"enter:Replacement"}));
}

TEST_F(PhysicsFixture, EachSolidColliderOfABodyIsReportedByItself) {
  GameObject* root = Object("Root");
  Body(root, /*kinematic=*/false);
  GameObject* left = Object("Left", Vec3(-2, 0, 0), root->transform());
  Box(left);
  GameObject* right = Object("Right", Vec3(2, 0, 0), root->transform());
  Box(right);
  GameObject* zone = Object("Zone", Vec3(2, 0, 0));
  Box(zone, Vec3(1.5f), true);
  auto* log = zone->AddComponent<TriggerLog>();
  Step();
  EXPECT_EQ(log->Take(), (Events{"enter:Right"}));
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(-2, 5, 0), Vec3(0, -1, 0), hit));
  EXPECT_EQ(hit.collider->gameObject(), left);

  // Down to one collider, then a second one again: contacts and queries keep naming it.
  DestroyImmediate(right);
  zone->transform()->SetPosition(Vec3(-2, 0, 0));
  Step();
  EXPECT_EQ(log->Take(), (Events{"enter:Left"}));
  zone->SetLayer(5);
  ASSERT_TRUE(
      Physics::Raycast(Vec3(-2, 5, 0), Vec3(0, -1, 0), hit, Physics::kInfinity, ~Physics::LayerBit(5)));
  EXPECT_EQ(hit.collider->gameObject(), left);
  GameObject* extra = Object("Extra", Vec3(-2, 0, 3), root->transform());
  Sphere(extra, 0.5f);
  EXPECT_EQ(Physics::OverlapSphere(Vec3(-2, 0, 1.5f), 1.2f).size(), 3u);  // left, extra, zone
  Step();
  EXPECT_EQ(log->Take(), (Events{"stay:Left"}));
}

TEST_F(PhysicsFixture, ACallbackThatReplacesTheSceneEndsTheStepsDelivery) {
  LogCapture quiet;  // the empty scene loader's warning
  GameObject* probe = Object("Probe");
  Sphere(probe, 3.0f, true);
  Body(probe, true);
  auto* swapper = probe->AddComponent<SceneSwapper>();
  for (const char* name : {"One", "Two", "Three"})
    Box(Object(name, Vec3(0.5f, 0, 0)))->gameObject()->AddComponent<TriggerLog>();
  Ref<SceneSwapper> alive = swapper;
  Step();
  EXPECT_FALSE(alive);
  EXPECT_EQ(World().ColliderCount(), 0u);
  EXPECT_EQ(World().ContactCount(), 0u);
  Step();
}

TEST_F(PhysicsFixture, NoContactWithoutARigidBody) {
  GameObject* a = Object("A");
  Box(a, Vec3(2.0f), true);
  auto* log = a->AddComponent<TriggerLog>();
  GameObject* b = Object("B", Vec3(0.5f, 0, 0));
  Box(b, Vec3(2.0f));
  GameObject* c = Object("C", Vec3(-0.5f, 0, 0));
  Box(c, Vec3(2.0f), true);
  Step(3);
  EXPECT_TRUE(log->Take().empty());

  Body(b, /*kinematic=*/true);
  Step();
  EXPECT_EQ(log->Take(), (Events{"enter:B"}));
}

TEST_F(PhysicsFixture, TwoTriggersTouchWhenOneHasARigidBody) {
  GameObject* a = Object("A");
  Sphere(a, 1.0f, true);
  Body(a, true);
  auto* logA = a->AddComponent<TriggerLog>();
  GameObject* b = Object("B", Vec3(1.5f, 0, 0));
  Sphere(b, 1.0f, true);
  auto* logB = b->AddComponent<TriggerLog>();
  Step();
  EXPECT_EQ(logA->Take(), (Events{"enter:B"}));
  EXPECT_EQ(logB->Take(), (Events{"enter:A"}));
}

TEST_F(PhysicsFixture, CollidersOfOneRigidBodyNeverTouchEachOther) {
  GameObject* root = Object("Root");
  Body(root, true);
  auto* log = root->AddComponent<TriggerLog>();
  Box(root, Vec3(1.0f));
  GameObject* blade = Object("Blade", Vec3(0.2f, 0, 0), root->transform());
  Box(blade, Vec3(1.0f), true);
  Step(2);
  EXPECT_TRUE(log->Take().empty());
}

// Bounding boxes overlap in each case, the shapes do not; then they do.
struct NarrowCase {
  const char* name;
  ColliderShape shape;
  Vec3 apart;
  Vec3 touching;
  ColliderShape trigger = ColliderShape::Sphere;  // a sphere of radius 1 or a box of side 2
  friend void PrintTo(const NarrowCase& c, std::ostream* os) { *os << c.name; }
};

class NarrowPhase : public PhysicsFixture, public ::testing::WithParamInterface<NarrowCase> {};

TEST_P(NarrowPhase, ContactsAreExactNotBoundingBoxes) {
  const NarrowCase& c = GetParam();
  GameObject* trigger = Object("Trigger");
  if (c.trigger == ColliderShape::Box) {
    Box(trigger, Vec3(2.0f), true);
  } else {
    Sphere(trigger, 1.0f, true);
  }
  auto* log = trigger->AddComponent<TriggerLog>();
  GameObject* other = Object("Other", c.apart);
  Body(other, true);
  switch (c.shape) {
    case ColliderShape::Sphere:
      Sphere(other, 1.0f);
      break;
    case ColliderShape::Box:
      Box(other, Vec3(2.0f));
      other->transform()->SetRotation(math::Euler(0, 45, 0));
      break;
    case ColliderShape::Capsule: {
      auto* cap = other->AddComponent<CapsuleCollider>();
      cap->SetRadius(0.5f);
      cap->SetHeight(4.0f);
      break;
    }
    case ColliderShape::ConvexMesh:
      break;
  }
  Step(2);
  EXPECT_EQ(World().ContactCount(), 0u) << c.name;
  EXPECT_TRUE(log->Take().empty()) << c.name;
  other->transform()->SetPosition(c.touching);
  Step();
  EXPECT_EQ(log->Take(), (Events{"enter:Other"})) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, NarrowPhase,
    ::testing::Values(
        // Diagonal spheres: AABBs overlap at the corner, surfaces are 0.1 apart.
        NarrowCase{"sphere", ColliderShape::Sphere, Vec3(1.485f, 1.485f, 0), Vec3(1.3f, 1.3f, 0)},
        // A box turned 45° about y faces the sphere with a face 1 from its
        // centre, while its bounds reach 1.414 along x and z.
        NarrowCase{"turned box", ColliderShape::Box, Vec3(2.1f, 0, 2.1f), Vec3(1.3f, 0, 1.3f)},
        // A capsule along y at the sphere's corner: bounds overlap, the round ends do not.
        NarrowCase{"capsule", ColliderShape::Capsule, Vec3(1.3f, 2.9f, 0), Vec3(1.3f, 0, 0)},
        // A box trigger and the turned box: bounds overlap from 0.69 to 1 on
        // x and z, while the turned box's face lies 2.97 - 2.41 = 0.56 away.
        NarrowCase{"box trigger, turned box", ColliderShape::Box, Vec3(2.1f, 0, 2.1f), Vec3(1.3f, 0, 1.3f),
                   ColliderShape::Box}),
    [](const auto& info) {
      std::string n = info.param.name;
      for (char& ch : n)
        if (ch == ' ' || ch == ',') ch = '_';
      return n;
    });

TEST_F(PhysicsFixture, ContactsFollowAColliderReparentedToAnotherBody) {
  GameObject* zone = Object("Zone");
  Box(zone, Vec3(4.0f), true);
  GameObject* first = Object("First", Vec3(0, 0, 0));
  Body(first, true);
  auto* firstLog = first->AddComponent<TriggerLog>();
  GameObject* second = Object("Second", Vec3(0, 0, 0));
  Body(second, true);
  auto* secondLog = second->AddComponent<TriggerLog>();
  GameObject* part = Object("Part", Vec3(0, 0, 0), first->transform());
  Sphere(part, 0.5f);
  Step();
  EXPECT_EQ(firstLog->Take(), (Events{"enter:Zone"}));
  part->transform()->SetParent(second->transform());
  Step();
  // The contact itself (zone, part) goes on; its rigid body's object changed.
  EXPECT_EQ(secondLog->Take(), (Events{"stay:Zone"}));
  EXPECT_TRUE(firstLog->Take().empty());
}

// A contact between objects without behaviours is passed over each step;
// a behaviour that joins either side, or the rigid body's object, hears it
// from the next step on, and one that leaves hears no more.
TEST_F(PhysicsFixture, ABehaviourJoiningAContactNobodyHeardHearsItsStay) {
  GameObject* zone = Object("Zone");
  Box(zone, Vec3(4.0f), true);
  GameObject* root = Object("Root");
  Body(root, true);
  GameObject* part = Object("Part", Vec3(0.5f, 0, 0), root->transform());
  Sphere(part, 0.5f);
  Step(2);
  EXPECT_EQ(World().ContactCount(), 1u);

  auto* partLog = part->AddComponent<TriggerLog>();
  Step();
  EXPECT_EQ(partLog->Take(), (Events{"stay:Zone"}));
  auto* rootLog = root->AddComponent<TriggerLog>();
  auto* zoneLog = zone->AddComponent<TriggerLog>();
  Step();
  EXPECT_EQ(partLog->Take(), (Events{"stay:Zone"}));
  EXPECT_EQ(rootLog->Take(), (Events{"stay:Zone"}));
  EXPECT_EQ(zoneLog->Take(), (Events{"stay:Part"}));

  DestroyImmediate(partLog);
  DestroyImmediate(rootLog);
  Step();
  EXPECT_EQ(zoneLog->Take(), (Events{"stay:Part"}));
  DestroyImmediate(zoneLog);
  Step();
  root->transform()->SetPosition(Vec3(20, 0, 0));
  auto* lateLog = part->AddComponent<TriggerLog>();
  Step();
  EXPECT_EQ(lateLog->Take(), (Events{"exit:Zone"}));
}

// Whether a contact is heard is kept while no behaviour joins or leaves;
// a collider moved under another rigid body changes it all the same.
TEST_F(PhysicsFixture, AColliderMovedUnderAHeardBodyHearsItsStay) {
  GameObject* zone = Object("Zone");
  Box(zone, Vec3(4.0f), true);
  GameObject* quietRoot = Object("QuietRoot");
  Body(quietRoot, true);
  GameObject* heardRoot = Object("HeardRoot", Vec3(1.0f, 0, 0));
  Body(heardRoot, true);
  auto* heardLog = heardRoot->AddComponent<TriggerLog>();
  GameObject* part = Object("Part", Vec3(0.5f, 0, 0), quietRoot->transform());
  Sphere(part, 0.5f);
  Step(2);
  ASSERT_EQ(World().ContactCount(), 1u);
  EXPECT_TRUE(heardLog->Take().empty());

  part->transform()->SetParent(heardRoot->transform());
  Step();
  EXPECT_EQ(heardLog->Take(), (Events{"stay:Zone"}));
  part->transform()->SetParent(quietRoot->transform());
  Step();
  EXPECT_TRUE(heardLog->Take().empty());
}

TEST_F(PhysicsFixture, ContactsAreDeliveredInTheCollidersCreationOrder) {
  GameObject* probe = Object("Probe");
  Sphere(probe, 3.0f, true);
  Body(probe, true);
  auto* log = probe->AddComponent<TriggerLog>();
  for (const char* name : {"One", "Two", "Three"}) Box(Object(name, Vec3(0.5f, 0, 0)));
  Step();
  EXPECT_EQ(log->Take(), (Events{"enter:One", "enter:Two", "enter:Three"}));
}

// A throwing callback used to leave the physics hook with the step's
// contacts already taken as delivered: the rest of its events were lost.
TEST_F(PhysicsFixture, AThrowingTriggerCallbackIsLoggedAndTheOthersStillHear) {
  LogCapture capture;
  GameObject* probe = Object("Probe");
  Sphere(probe, 3.0f, true);
  Body(probe, true);
  probe->AddComponent<ThrowingReceiver>();
  auto* log = probe->AddComponent<TriggerLog>();
  for (const char* name : {"One", "Two"}) Box(Object(name, Vec3(0.5f, 0, 0)));
  Step();
  EXPECT_EQ(log->Take(), (Events{"enter:One", "enter:Two"}));
  EXPECT_EQ(capture.CountContaining("A trigger callback of \"Probe\" threw: enter"), 2);
  Step();
  EXPECT_EQ(log->Take(), (Events{"stay:One", "stay:Two"}));
}

TEST_F(PhysicsFixture, TriggerCallsComeInThePhysicsPhaseWithTheFixedStepAsDeltaTime) {
  GameObject* a = Object("A");
  Sphere(a, 1.0f, true);
  Body(a, true);
  auto* probe = a->AddComponent<StepProbe>();
  Sphere(Object("B"), 1.0f);
  rt_.Frame(0.05f);  // two fixed steps
  EXPECT_FLOAT_EQ(probe->dt, kStep);
  EXPECT_TRUE(probe->fixedBeforeTrigger);
  EXPECT_EQ(World().StepCount(), 2);
}

TEST_F(PhysicsFixture, DisabledBehavioursHearNothing) {
  GameObject* a = Object("A");
  Sphere(a, 1.0f, true);
  Body(a, true);
  auto* log = a->AddComponent<TriggerLog>();
  log->SetEnabled(false);
  Sphere(Object("B"), 1.0f);
  Step();
  EXPECT_TRUE(log->events.empty());
}

}  // namespace
}  // namespace engine::test
