/*
 * Builds physics scenes and drives them with a fixed time step, so that tests can work out
 * expected positions and events by hand. A test makes objects and attaches shapes and bodies
 * through the helpers, calls Step to advance the runtime, and then reads transforms, queries or
 * the drained trigger log.
 */
#pragma once
// A runtime whose frames are exactly one physics step long, a behaviour that
// logs its trigger calls, and helpers that build bodies and colliders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace engine::test {

/// Records "enter:Other", "stay:Other", "exit:Other".
class TriggerLog final : public Behaviour {
  SAWDASH_COMPONENT(TriggerLog)
 public:
  std::vector<std::string> events;
  void OnTriggerEnter(Collider* other) override { events.push_back("enter:" + other->gameObject()->name()); }
  void OnTriggerStay(Collider* other) override { events.push_back("stay:" + other->gameObject()->name()); }
  void OnTriggerExit(Collider* other) override { events.push_back("exit:" + other->gameObject()->name()); }
  // Leaves the log empty, so the next call returns only events that came in between.
  std::vector<std::string> Take() {
    auto out = std::move(events);
    events.clear();
    return out;
  }
};

using Events = std::vector<std::string>;

class PhysicsFixture : public ::testing::Test {
 protected:
  static constexpr float kStep = 0.02f;

  /// One frame of exactly one physics step.
  void Step(int steps = 1) {
    for (int i = 0; i < steps; ++i) rt_.Frame(kStep);
  }

  // The position is in world space even under a parent: a child made at y 2 under a root at y 3
  // hangs 1 beneath it.
  GameObject* Object(const char* name, Vec3 position = Vec3(0.0f), Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetPosition(position);
    return go;
  }
  BoxCollider* Box(GameObject* go, Vec3 size = Vec3(1.0f), bool trigger = false) {
    auto* c = go->AddComponent<BoxCollider>();
    c->SetSize(size);
    c->SetIsTrigger(trigger);
    return c;
  }
  SphereCollider* Sphere(GameObject* go, float radius = 0.5f, bool trigger = false) {
    auto* c = go->AddComponent<SphereCollider>();
    c->SetRadius(radius);
    c->SetIsTrigger(trigger);
    return c;
  }
  // Gravity is off unless asked for, so a dynamic body that touches nothing keeps the velocity the
  // test gave it.
  Rigidbody* Body(GameObject* go, bool kinematic, bool gravity = false) {
    auto* rb = go->AddComponent<Rigidbody>();
    rb->SetIsKinematic(kinematic);
    rb->SetUseGravity(gravity);
    return rb;
  }
  PhysicsWorld& World() { return PhysicsWorld::Current(); }

  // Built before the constructors of derived fixtures run, which is why they can create objects
  // there.
  Runtime rt_;
};

}  // namespace engine::test
