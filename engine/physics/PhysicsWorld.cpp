#include "engine/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletCollision/CollisionShapes/btShapeHull.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <exception>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

namespace physics_detail {

// How a Bullet object takes part. A collider is normally one Bullet object of
// its own, so that contacts and queries name the exact collider. A rigid body
// is a btRigidBody holding its solid colliders (in a compound shape when it
// has several or they sit off its origin); when it has exactly one, that
// btRigidBody also stands for the collider and the collider's own object
// stays out of the world.
enum class Role : uint8_t {
  Body,     // a rigid body's simulated object
  Proxy,    // one of several solid colliders of a rigid body: contacts and queries only
  Trigger,  // a trigger collider, with or without a rigid body
  Static,   // a solid collider without a rigid body
};

struct BodyBinding;
struct ColliderBinding;

struct ObjectTag {
  Role role = Role::Static;
  ColliderBinding* collider = nullptr;  // for a Body: the one collider it stands for, or null
  BodyBinding* body = nullptr;          // the rigid body of a collider (or the body itself)
};

// Behaviours on one object, cached for contact delivery and checked against
// the object's component list before each use.
struct ReceiverCache {
  const GameObject* object = nullptr;
  uint64_t signature = 0;
  std::vector<Behaviour*> behaviours;
};

struct ColliderBinding {
  Collider* collider = nullptr;
  ObjectTag tag;
  ReceiverCache receivers;
  std::unique_ptr<btCollisionShape> shape;  // null: no usable shape, not in the world
  std::unique_ptr<btCollisionObject> object;
  bool objectInWorld = false;
  BodyBinding* body = nullptr;
  bool solid = false;    // listed in body->solids
  bool viaBody = false;  // the body's btRigidBody stands for this collider
  int childIndex = -1;
  Vec3 offset{0.0f};  // shape centre from the object's origin, scaled, in its rotated frame
  Vec3 scale{1.0f};
  bool trigger = false;
  bool needsRebuild = true;
  bool queued = false;
  bool warnedEmpty = false;
  uint64_t poseVersion = 0;
  uint64_t ancestry = 0;  // hash of the parent chain: a change means re-parenting
};

struct BodyBinding {
  Rigidbody* rb = nullptr;
  ObjectTag tag;
  ReceiverCache receivers;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  std::vector<ColliderBinding*> solids;
  bool inWorld = false;
  bool structureDirty = true;
  bool propsDirty = true;
  bool compoundMoved = false;
  bool kinematic = false;  // as built
  bool hasSolids = false;
  bool queued = false;
  uint64_t writtenVersion = 0;
  btTransform preStep = btTransform::getIdentity();
};

}  // namespace physics_detail

using namespace physics_detail;

namespace {

btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
Vec3 FromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
Quat FromBt(const btQuaternion& q) { return glm::normalize(Quat(q.w(), q.x(), q.y(), q.z())); }
bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

ObjectTag* TagOf(const btCollisionObject* o) { return o ? static_cast<ObjectTag*>(o->getUserPointer()) : nullptr; }
ObjectTag* TagOf(const btBroadphaseProxy* p) { return TagOf(static_cast<const btCollisionObject*>(p->m_clientObject)); }

// Whether two Bullet objects are paired at all (broad and narrow phase).
bool PairWanted(const ObjectTag& a, const ObjectTag& b) {
  const bool aBody = a.role == Role::Body, bBody = b.role == Role::Body;
  if (aBody && bBody)
    return a.body != b.body && a.body->hasSolids && b.body->hasSolids && (!a.body->kinematic || !b.body->kinematic);
  if (aBody || bBody) {
    const ObjectTag& body = aBody ? a : b;
    const ObjectTag& other = aBody ? b : a;
    if (other.role == Role::Static) return body.body->hasSolids && !body.body->kinematic;
    if (other.role == Role::Trigger) return body.collider && other.body != body.body;
    return false;
  }
  if (a.role != Role::Trigger && b.role != Role::Trigger) return false;
  return (a.body || b.body) && a.body != b.body;
}

struct PairFilter final : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const ObjectTag* a = TagOf(p0);
    const ObjectTag* b = TagOf(p1);
    return a && b && PairWanted(*a, *b);
  }
};

class Dispatcher final : public btCollisionDispatcher {
public:
  using btCollisionDispatcher::btCollisionDispatcher;
  bool needsCollision(const btCollisionObject* o0, const btCollisionObject* o1) override {
    const ObjectTag* a = TagOf(o0);
    const ObjectTag* b = TagOf(o1);
    return a && b && PairWanted(*a, *b);
  }
};

uint64_t AncestryOf(const Transform* t) {
  uint64_t h = 1469598103934665603ull;
  for (const Transform* p = t->parent(); p; p = p->parent()) {
    h ^= reinterpret_cast<uintptr_t>(p);
    h *= 1099511628211ull;
  }
  return h;
}

// Live colliders only: every record of a collider goes when it unregisters.
struct ContactRecord {
  uint64_t idA = 0, idB = 0;  // idA < idB
  Collider* a = nullptr;
  Collider* b = nullptr;
  bool operator<(const ContactRecord& o) const { return idA != o.idA ? idA < o.idA : idB < o.idB; }
  bool operator==(const ContactRecord& o) const { return idA == o.idA && idB == o.idB; }
};

ContactRecord MakeRecord(Collider* x, Collider* y) {
  if (x->InstanceId() > y->InstanceId()) std::swap(x, y);
  return ContactRecord{x->InstanceId(), y->InstanceId(), x, y};
}

enum class ContactEvent : uint8_t { Enter, Stay, Exit };

struct PendingEvent {
  ContactEvent kind;
  Collider* a;
  Collider* b;
};

constexpr float kDefaultMargin = 0.04f;
constexpr float kHullMargin = 0.005f;
constexpr float kMinExtent = 1e-4f;
constexpr int kMaxHullPoints = 64;
constexpr int kRebalanceLeaves = 64;

// ---------------------------------------------------------------- exact tests
// In the shape's own frame: o is the ray origin, d the unit direction.

bool RayBox(const btVector3& o, const btVector3& d, const btVector3& half, float& t, btVector3& n) {
  float enter = -std::numeric_limits<float>::infinity();
  float exit = std::numeric_limits<float>::infinity();
  int axis = -1;
  bool inside = true;
  for (int i = 0; i < 3; ++i) {
    if (std::abs(o[i]) > half[i]) inside = false;
    if (std::abs(d[i]) < 1e-12f) {
      if (std::abs(o[i]) > half[i]) return false;
      continue;
    }
    float t1 = (-half[i] - o[i]) / d[i];
    float t2 = (half[i] - o[i]) / d[i];
    if (t1 > t2) std::swap(t1, t2);
    if (t1 > enter) {
      enter = t1;
      axis = i;
    }
    exit = std::min(exit, t2);
  }
  if (inside || axis < 0 || enter > exit || enter < 0) return false;
  t = enter;
  n = btVector3(0, 0, 0);
  n[axis] = d[axis] > 0 ? -1.0f : 1.0f;
  return true;
}

// Entry of a ray into a sphere at c; false when it misses or starts inside.
bool RaySphere(const btVector3& o, const btVector3& d, const btVector3& c, float r, float& t, btVector3& n) {
  const btVector3 m = o - c;
  const float cc = m.dot(m) - r * r;
  if (cc <= 0) return false;
  const float b = m.dot(d);
  if (b > 0) return false;
  const float disc = b * b - cc;
  if (disc < 0) return false;
  t = -b - std::sqrt(disc);
  n = (m + d * t) / r;
  return t >= 0;
}

bool RayCapsule(const btVector3& o, const btVector3& d, int axis, float half, float r, float& t, btVector3& n) {
  btVector3 a(0, 0, 0), b(0, 0, 0);
  a[axis] = -half;
  b[axis] = half;
  // Inside: the origin lies within r of the segment.
  const float along = std::clamp(o[axis], -half, half);
  btVector3 nearest(0, 0, 0);
  nearest[axis] = along;
  if ((o - nearest).length2() <= r * r) return false;
  bool hit = false;
  float best = std::numeric_limits<float>::infinity();
  btVector3 bestN;
  // The side: a cylinder about the axis.
  const int u = (axis + 1) % 3, v = (axis + 2) % 3;
  const float A = d[u] * d[u] + d[v] * d[v];
  if (A > 1e-12f) {
    const float B = o[u] * d[u] + o[v] * d[v];
    const float C = o[u] * o[u] + o[v] * o[v] - r * r;
    const float disc = B * B - A * C;
    if (disc >= 0) {
      const float tc = (-B - std::sqrt(disc)) / A;
      const float h = o[axis] + d[axis] * tc;
      if (tc >= 0 && h >= -half && h <= half) {
        best = tc;
        btVector3 p = o + d * tc;
        p[axis] = 0;
        bestN = p / r;
        hit = true;
      }
    }
  }
  for (const btVector3& c : {a, b}) {
    float tc;
    btVector3 nc;
    if (RaySphere(o, d, c, r, tc, nc) && tc < best) {
      best = tc;
      bestN = nc;
      hit = true;
    }
  }
  if (!hit) return false;
  t = best;
  n = bestN;
  return true;
}

float SegmentDistance2(const btVector3& p, int axis, float half) {
  btVector3 q(0, 0, 0);
  q[axis] = std::clamp(p[axis], -half, half);
  return (p - q).length2();
}

}  // namespace

struct PhysicsWorld::Impl {
  Runtime& runtime;
  int hook = 0;
  btDefaultCollisionConfiguration config;
  Dispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  PairFilter filter;
  btEmptyShape emptyShape;

  std::vector<std::unique_ptr<ColliderBinding>> colliders;  // registration order
  std::vector<std::unique_ptr<BodyBinding>> bodies;
  std::vector<ColliderBinding*> dirtyColliders;
  std::vector<BodyBinding*> dirtyBodies;
  bool attachmentsDirty = false;
  bool stepping = false;
  int64_t steps = 0;
  int64_t syncedFrame = -1;
  int64_t syncedStep = -1;
  Vec3 gravity{0.0f, -9.81f, 0.0f};
  std::vector<ContactRecord> contacts;  // sorted; alive after the last step
  std::vector<ContactRecord> found;
  std::vector<ContactRecord> next;
  std::vector<PendingEvent> events;
  std::vector<Behaviour*> calling;
  int balancedLeaves[2] = {0, 0};  // leaves of each broadphase tree when it was last rebuilt

  explicit Impl(Runtime& rt) : runtime(rt) {
    world.getPairCache()->setOverlapFilterCallback(&filter);
    world.setGravity(ToBt(gravity));
    // Bullet would refresh every object's bounding box every step, and each
    // refresh moves a resting object back into the broadphase's tree of
    // moving ones. Colliders without a body of their own are refreshed by
    // the sync when they move; only rigid bodies are left to Bullet.
    world.setForceUpdateAllAabbs(false);

  }

  ~Impl() {
    for (auto& b : bodies) {
      if (b->inWorld) world.removeRigidBody(b->body.get());
      b->inWorld = false;
      b->rb->binding_ = nullptr;
      b->rb->world_ = nullptr;
    }
    for (auto& c : colliders) {
      if (c->objectInWorld) world.removeCollisionObject(c->object.get());
      c->objectInWorld = false;
      c->collider->binding_ = nullptr;
      c->collider->world_ = nullptr;
    }
  }

  // ---------------------------------------------------------------- bookkeeping

  void Queue(ColliderBinding& cb) {
    if (cb.queued) return;
    cb.queued = true;
    dirtyColliders.push_back(&cb);
  }
  void Queue(BodyBinding& bb) {
    if (bb.queued) return;
    bb.queued = true;
    dirtyBodies.push_back(&bb);
  }

  // Takes a body out of the world and drops its compound, so that no shape
  // it held is referenced any more; the next sync builds it again.
  void TearDown(BodyBinding& bb) {
    if (bb.inWorld) world.removeRigidBody(bb.body.get());
    bb.inWorld = false;
    bb.body->setCollisionShape(&emptyShape);
    bb.compound.reset();
    bb.tag.collider = nullptr;
    for (ColliderBinding* cb : bb.solids) {
      cb->childIndex = -1;
      cb->viaBody = false;
    }
    bb.structureDirty = true;
    Queue(bb);
  }

  void RemoveObjects(ColliderBinding& cb) {
    if (cb.objectInWorld) world.removeCollisionObject(cb.object.get());
    cb.objectInWorld = false;
    if (cb.solid && cb.body) {
      std::erase(cb.body->solids, &cb);
      TearDown(*cb.body);
    }
    cb.solid = false;
    cb.viaBody = false;
    cb.childIndex = -1;
  }

  BodyBinding* FindBody(const Collider& c) const {
    for (const Transform* t = c.transform(); t; t = t->parent())
      for (auto& comp : t->gameObject()->components())
        if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->IsAlive() && rb->binding_) return rb->binding_;
    return nullptr;
  }

  // ---------------------------------------------------------------- shapes

  std::unique_ptr<btCollisionShape> BuildShape(ColliderBinding& cb, const Vec3& scale) {
    Collider& c = *cb.collider;
    const Vec3 s = glm::abs(scale);
    cb.offset = Vec3(0.0f);
    switch (c.shape()) {
      case ColliderShape::Box: {
        auto& box = static_cast<BoxCollider&>(c);
        const Vec3 half = glm::max(glm::abs(box.size() * s) * 0.5f, Vec3(kMinExtent));
        auto shape = std::make_unique<btBoxShape>(ToBt(half));
        shape->setMargin(std::min(kDefaultMargin, 0.5f * std::min({half.x, half.y, half.z})));
        cb.offset = box.center() * scale;
        return shape;
      }
      case ColliderShape::Sphere: {
        auto& sphere = static_cast<SphereCollider&>(c);
        const float r = std::max(std::abs(sphere.radius()) * std::max({s.x, s.y, s.z}), kMinExtent);
        cb.offset = sphere.center() * scale;
        return std::make_unique<btSphereShape>(r);
      }
      case ColliderShape::Capsule: {
        auto& cap = static_cast<CapsuleCollider&>(c);
        const int axis = cap.direction() >= 0 && cap.direction() <= 2 ? cap.direction() : 1;
        const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
        const float r = std::max(std::abs(cap.radius()) * across, kMinExtent);
        const float cylinder = std::max(std::abs(cap.height()) * s[axis] - 2.0f * r, 0.0f);
        cb.offset = cap.center() * scale;
        if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
        if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
        return std::make_unique<btCapsuleShape>(r, cylinder);
      }
      case ColliderShape::ConvexMesh: {
        auto& mc = static_cast<MeshCollider&>(c);
        auto hull = std::make_unique<btConvexHullShape>();
        if (mc.mesh())
          for (const Vec3& p : mc.mesh()->positions)
            if (Finite(p)) hull->addPoint(ToBt(p * scale), false);
        if (hull->getNumPoints() == 0) {
          if (!cb.warnedEmpty)
            Log::Warningf("MeshCollider on '{}': the mesh has no usable vertices; the collider is left out of physics",
                          c.gameObject()->name());
          cb.warnedEmpty = true;
          return nullptr;
        }
        hull->recalcLocalAabb();
        hull->optimizeConvexHull();
        hull->setMargin(kHullMargin);
        if (hull->getNumPoints() > kMaxHullPoints) {
          btShapeHull reducer(hull.get());
          reducer.buildHull(0);
          auto reduced = std::make_unique<btConvexHullShape>();
          for (int i = 0; i < reducer.numVertices(); ++i) reduced->addPoint(reducer.getVertexPointer()[i], false);
          if (reduced->getNumPoints() > 0) {
            reduced->recalcLocalAabb();
            reduced->setMargin(kHullMargin);
            hull = std::move(reduced);
          }
        }
        return hull;
      }
    }
    return nullptr;
  }

  btTransform ColliderPose(const ColliderBinding& cb) const {
    const Transform* t = cb.collider->transform();
    const Quat q = t->rotation();
    return btTransform(ToBt(q), ToBt(t->position() + q * cb.offset));
  }

  static btTransform BodyPose(const BodyBinding& bb) {
    const Transform* t = bb.rb->transform();
    return btTransform(ToBt(t->rotation()), ToBt(t->position()));
  }

  // Where the physics world has a collider's shape now.
  static btTransform ShapePose(const ObjectTag& tag, const btCollisionObject& o) {
    if (tag.role == Role::Body && tag.body->compound) return o.getWorldTransform() * tag.body->compound->getChildTransform(0);
    return o.getWorldTransform();
  }

  void AddObject(ColliderBinding& cb) {
    if (cb.objectInWorld || !cb.object) return;
    const btTransform pose = ColliderPose(cb);
    cb.object->setWorldTransform(pose);
    cb.object->setInterpolationWorldTransform(pose);
    world.addCollisionObject(cb.object.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
    cb.objectInWorld = true;
  }

  void Rebuild(ColliderBinding& cb, BodyBinding* body, bool trigger, const Vec3& scale) {
    RemoveObjects(cb);
    cb.needsRebuild = false;
    cb.body = body;
    cb.trigger = trigger;
    cb.scale = scale;
    cb.ancestry = AncestryOf(cb.collider->transform());
    cb.tag.collider = &cb;
    cb.tag.body = body;
    cb.tag.role = trigger ? Role::Trigger : (body ? Role::Proxy : Role::Static);
    // The old shape may have sat in a body's compound: RemoveObjects tore that down first.
    cb.shape = BuildShape(cb, scale);
    cb.poseVersion = cb.collider->transform()->Version();
    if (!cb.shape) return;
    if (!cb.object) cb.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *cb.object;
    o.setCollisionShape(cb.shape.get());
    o.setUserPointer(&cb.tag);
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (cb.tag.role != Role::Static)
      flags = (body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT) |
              btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(flags);
    // Never "active" for Bullet: its box is kept up to date by SyncCollider.
    o.forceActivationState(ISLAND_SLEEPING);
    if (cb.tag.role == Role::Proxy) {
      // The body decides, when it is built, whether this object joins the world.
      body->solids.push_back(&cb);
      cb.solid = true;
      TearDown(*body);
    } else {
      AddObject(cb);
    }
  }

  // ---------------------------------------------------------------- bodies

  void ApplyProps(BodyBinding& bb) {
    Rigidbody& rb = *bb.rb;
    btRigidBody& body = *bb.body;
    if (bb.kinematic) {
      body.setMassProps(0, btVector3(0, 0, 0));
      body.setCollisionFlags((body.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                             btCollisionObject::CF_KINEMATIC_OBJECT);
    } else {
      btVector3 inertia(1, 1, 1);
      if (bb.hasSolids) {
        body.getCollisionShape()->calculateLocalInertia(rb.mass_, inertia);
      } else {
        inertia *= 0.4f * rb.mass_;
      }
      body.setMassProps(rb.mass_, inertia);
      body.setCollisionFlags(body.getCollisionFlags() &
                             ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT));
    }
    body.updateInertiaTensor();
    // Bullet keeps (1 - damping) of the velocity per second.
    body.setDamping(1.0f - std::exp(-rb.drag_), 1.0f - std::exp(-rb.angularDrag_));
    const int c = rb.constraints_;
    body.setLinearFactor(
        btVector3(c & kFreezePositionX ? 0 : 1, c & kFreezePositionY ? 0 : 1, c & kFreezePositionZ ? 0 : 1));
    body.setAngularFactor(
        btVector3(c & kFreezeRotationX ? 0 : 1, c & kFreezeRotationY ? 0 : 1, c & kFreezeRotationZ ? 0 : 1));
    body.setGravity(rb.useGravity_ && !bb.kinematic ? ToBt(gravity) : btVector3(0, 0, 0));
    bb.propsDirty = false;
  }

  void BuildBody(BodyBinding& bb) {
    if (bb.inWorld) world.removeRigidBody(bb.body.get());
    bb.inWorld = false;
    btRigidBody& body = *bb.body;
    body.setCollisionShape(&emptyShape);
    bb.compound.reset();
    bb.tag.collider = nullptr;
    bb.hasSolids = !bb.solids.empty();
    const btTransform pose = BodyPose(bb);
    const bool single = bb.solids.size() == 1;
    if (single && bb.solids[0]->collider->gameObject() == bb.rb->gameObject() && bb.solids[0]->offset == Vec3(0.0f)) {
      body.setCollisionShape(bb.solids[0]->shape.get());
    } else if (bb.hasSolids) {
      bb.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(bb.solids.size()));
      const btTransform inv = pose.inverse();
      for (size_t i = 0; i < bb.solids.size(); ++i) {
        ColliderBinding* cb = bb.solids[i];
        cb->childIndex = static_cast<int>(i);
        bb.compound->addChildShape(inv * ColliderPose(*cb), cb->shape.get());
      }
      body.setCollisionShape(bb.compound.get());
    }
    for (ColliderBinding* cb : bb.solids) {
      cb->viaBody = single;
      if (single && cb->objectInWorld) {
        world.removeCollisionObject(cb->object.get());
        cb->objectInWorld = false;
      } else if (!single) {
        AddObject(*cb);
      }
    }
    if (single) bb.tag.collider = bb.solids[0];
    bb.kinematic = bb.rb->isKinematic_;
    ApplyProps(bb);
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.setInterpolationLinearVelocity(btVector3(0, 0, 0));
    body.setInterpolationAngularVelocity(btVector3(0, 0, 0));
    body.clearForces();
    bb.writtenVersion = bb.rb->transform()->Version();
    world.addRigidBody(&body, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
    body.forceActivationState(DISABLE_DEACTIVATION);
    body.setGravity(bb.rb->useGravity_ && !bb.kinematic ? ToBt(gravity) : btVector3(0, 0, 0));
    bb.inWorld = true;
    bb.structureDirty = false;
    bb.compoundMoved = false;
  }

  // Structure and, before a step, pose and velocities.
  void SyncBody(BodyBinding& bb, bool forStep) {
    if (bb.structureDirty || bb.kinematic != bb.rb->isKinematic_) BuildBody(bb);
    if (bb.propsDirty) ApplyProps(bb);
    btRigidBody& body = *bb.body;
    if (bb.compoundMoved && bb.compound) bb.compound->recalculateLocalAabb();
    const uint64_t v = bb.rb->transform()->Version();
    const bool moved = v != bb.writtenVersion;
    if (moved) {
      // Code moved it: a kinematic body travels there (Bullet derives its
      // velocity from the move); a dynamic one is teleported.
      const btTransform pose = BodyPose(bb);
      body.setWorldTransform(pose);
      if (!bb.kinematic) body.setInterpolationWorldTransform(pose);
      bb.writtenVersion = v;
    }
    if (!forStep) {
      if ((moved || bb.compoundMoved) && bb.inWorld) world.updateSingleAabb(&body);
    } else if (!bb.kinematic) {
      body.setLinearVelocity(ToBt(bb.rb->velocity_));
      body.setAngularVelocity(ToBt(bb.rb->angularVelocity_));
    }
    bb.compoundMoved = false;
    if (forStep) bb.preStep = body.getWorldTransform();
  }

  // ---------------------------------------------------------------- sync

  void SyncCollider(ColliderBinding& cb, bool checkAttachment) {
    const Transform* t = cb.collider->transform();
    const uint64_t v = t->Version();
    const bool moved = v != cb.poseVersion;
    if (cb.needsRebuild || checkAttachment || moved) {
      const bool trigger = cb.collider->isTrigger();
      const Vec3 scale = t->lossyScale();
      BodyBinding* body = cb.body;
      if (cb.needsRebuild || checkAttachment || AncestryOf(t) != cb.ancestry) body = FindBody(*cb.collider);
      if (cb.needsRebuild || body != cb.body || trigger != cb.trigger || scale != cb.scale) {
        Rebuild(cb, body, trigger, scale);
        return;
      }
    }
    if (!moved || !cb.shape) return;
    cb.poseVersion = v;
    // Its body's object stands for it in the world with its very shape (no
    // compound child to place): its own object is posed when it joins.
    if (cb.viaBody && !(cb.body && cb.body->compound)) return;
    const btTransform pose = ColliderPose(cb);
    cb.object->setWorldTransform(pose);
    cb.object->setInterpolationWorldTransform(pose);
    // Also before a step: Bullet refreshes only rigid bodies' boxes itself.
    if (cb.objectInWorld) world.updateSingleAabb(cb.object.get());
    if (cb.solid && cb.body && cb.body->compound && cb.childIndex >= 0) {
      cb.body->compound->updateChildTransform(cb.childIndex, BodyPose(*cb.body).inverse() * pose, false);
      cb.body->compoundMoved = true;
    }
  }

  // Before a step: everything. For queries: what changed structurally, and
  // once per frame or step the moved objects. Moved colliders get their
  // bounding boxes at once; rigid bodies' boxes the step refreshes itself.
  void Sync(bool forStep) {
    const int64_t frame = runtime.time().frameCount;
    const bool all = forStep || attachmentsDirty || frame != syncedFrame || steps != syncedStep;
    const bool attachments = attachmentsDirty;
    attachmentsDirty = false;
    if (all) {
      for (size_t i = 0; i < colliders.size(); ++i) SyncCollider(*colliders[i], attachments);
      syncedFrame = frame;
      syncedStep = steps;
    } else {
      for (size_t i = 0; i < dirtyColliders.size(); ++i) SyncCollider(*dirtyColliders[i], false);
    }
    for (ColliderBinding* cb : dirtyColliders) cb->queued = false;
    dirtyColliders.clear();
    if (all) {
      for (auto& bb : bodies) SyncBody(*bb, forStep);
    } else {
      for (size_t i = 0; i < dirtyBodies.size(); ++i) SyncBody(*dirtyBodies[i], false);
    }
    for (BodyBinding* bb : dirtyBodies) bb->queued = false;
    dirtyBodies.clear();
  }

  // ---------------------------------------------------------------- step

  // The broadphase's trees only ever take leaves one at a time, each where
  // it fits best at that moment: a level's objects, made in order along the
  // track, grow them into long lopsided chains, and every query and every
  // move then walks a path as long as the level. A tree that has grown by a
  // good part since it was last built is rebuilt balanced (after a scene
  // load, once for the moving set and once for the resting one).
  void BalanceBroadphase() {
    for (int i = 0; i < 2; ++i) {
      btDbvt& tree = broadphase.m_sets[i];
      int& built = balancedLeaves[i];
      if (tree.m_leaves < built) built = tree.m_leaves;
      if (tree.m_leaves - built <= std::max(kRebalanceLeaves, built / 4)) continue;
      tree.optimizeTopDown();
      built = tree.m_leaves;
    }
  }

  void WriteBack() {
    for (auto& bbPtr : bodies) {
      BodyBinding& bb = *bbPtr;
      if (!bb.inWorld) continue;
      Rigidbody& rb = *bb.rb;
      btRigidBody& body = *bb.body;
      if (bb.kinematic) {
        rb.velocity_ = FromBt(body.getLinearVelocity());
        rb.angularVelocity_ = FromBt(body.getAngularVelocity());
        continue;
      }
      btTransform pose = body.getWorldTransform();
      const int c = rb.constraints_;
      if (c & kFreezePosition) {
        btVector3 o = pose.getOrigin();
        const btVector3& before = bb.preStep.getOrigin();
        for (int axis = 0; axis < 3; ++axis)
          if (c & (kFreezePositionX << axis)) o[axis] = before[axis];
        pose.setOrigin(o);
      }
      if ((c & kFreezeRotation) == kFreezeRotation) pose.setBasis(bb.preStep.getBasis());
      const Vec3 lin = rb.MaskLinear(FromBt(body.getLinearVelocity()));
      const Vec3 ang = rb.MaskAngular(FromBt(body.getAngularVelocity()));
      rb.velocity_ = lin;
      rb.angularVelocity_ = ang;
      if (c) {
        body.setWorldTransform(pose);
        body.setInterpolationWorldTransform(pose);
        body.setLinearVelocity(ToBt(lin));
        body.setAngularVelocity(ToBt(ang));
      }
      if (!(pose == bb.preStep)) {
        rb.transform()->SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
        world.updateSingleAabb(&body);  // queries before the next step see it where it is
      }
      bb.writtenVersion = rb.transform()->Version();
    }
  }

  static Collider* ColliderOf(const ObjectTag* t) { return t && t->collider ? t->collider->collider : nullptr; }

  void CollectContacts() {
    found.clear();
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
      const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      const ObjectTag* ta = TagOf(m->getBody0());
      const ObjectTag* tb = TagOf(m->getBody1());
      if (!ta || !tb || (ta->role != Role::Trigger && tb->role != Role::Trigger)) continue;
      Collider* a = ColliderOf(ta);
      Collider* b = ColliderOf(tb);
      if (!a || !b) continue;
      bool touching = false;
      for (int p = 0; p < m->getNumContacts() && !touching; ++p) touching = m->getContactPoint(p).getDistance() <= 0;
      if (touching) found.push_back(MakeRecord(a, b));
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
  }

  static const std::vector<Behaviour*>& Receivers(ReceiverCache& cache, const GameObject* go) {
    uint64_t sig = 1469598103934665603ull ^ go->components().size();
    for (auto& comp : go->components()) sig = (sig ^ reinterpret_cast<uintptr_t>(comp.get())) * 1099511628211ull;
    if (cache.object != go || cache.signature != sig) {
      cache.object = go;
      cache.signature = sig;
      cache.behaviours.clear();
      for (auto& comp : go->components())
        if (auto* b = dynamic_cast<Behaviour*>(comp.get())) cache.behaviours.push_back(b);
    }
    return cache.behaviours;
  }

  // False once a callback replaced the scene: everything this step knew is gone.
  bool CallAll(ReceiverCache& cache, const GameObject* go, ContactEvent kind, Collider* other) {
    // From a copy: a callback may add or remove components, or unregister
    // the collider that owns the cache.
    const std::vector<Behaviour*>& receivers = Receivers(cache, go);
    if (receivers.empty()) return true;  // most contacts: props and ground have no behaviours
    calling = receivers;
    const int scene = runtime.SceneLoadCount();
    for (Behaviour* b : calling) {
      if (runtime.SceneLoadCount() != scene) return false;
      if (!b->IsAlive() || !b->IsActiveAndEnabled() || !other->binding_) continue;
      // A throwing callback is logged; the others of the step still hear
      // theirs, since the step's contacts are already taken as delivered.
      try {
        switch (kind) {
          case ContactEvent::Enter: b->OnTriggerEnter(other); break;
          case ContactEvent::Stay: b->OnTriggerStay(other); break;
          case ContactEvent::Exit: b->OnTriggerExit(other); break;
        }
      } catch (const std::exception& e) {
        Log::Error(fmt::format("A trigger callback of \"{}\" threw: {}", b->gameObject()->name(), e.what()));
      } catch (...) {
        Log::Error(
            fmt::format("A trigger callback of \"{}\" threw an unknown exception", b->gameObject()->name()));
      }
    }
    return runtime.SceneLoadCount() == scene;
  }

  // To the behaviours of `self`'s object and of its rigid body's object;
  // false when the scene was replaced meanwhile.
  bool Deliver(ContactEvent kind, Collider* self, Collider* other) {
    ColliderBinding* cb = self->binding_;
    BodyBinding* bb = cb->body;
    GameObject* bodyObject = bb ? bb->rb->gameObject() : nullptr;
    if (!CallAll(cb->receivers, self->gameObject(), kind, other)) return false;
    if (!bodyObject || bodyObject == self->gameObject() || !self->binding_ || !bodyObject->IsAlive()) return true;
    // The body may have left during the first round.
    if (self->binding_->body != bb) return true;
    return CallAll(bb->receivers, bodyObject, kind, other);
  }

  void Dispatch() {
    CollectContacts();
    events.clear();
    next.clear();
    size_t i = 0, j = 0;
    while (i < contacts.size() || j < found.size()) {
      if (j == found.size() || (i < contacts.size() && contacts[i] < found[j])) {
        events.push_back({ContactEvent::Exit, contacts[i].a, contacts[i].b});
        ++i;
      } else if (i == contacts.size() || found[j] < contacts[i]) {
        events.push_back({ContactEvent::Enter, found[j].a, found[j].b});
        next.push_back(found[j]);
        ++j;
      } else {
        events.push_back({ContactEvent::Stay, found[j].a, found[j].b});
        next.push_back(found[j]);
        ++i;
        ++j;
      }
    }
    contacts.swap(next);
    // Colliders unregistered by an earlier callback end their contacts
    // silently. Their memory lasts to the end of the frame, so the pointers
    // can still be asked, unless a callback replaced the scene at once: then
    // the rest of this step's events are dropped.
    for (size_t e = 0; e < events.size(); ++e) {
      const PendingEvent ev = events[e];
      if (!ev.a->binding_ || !ev.b->binding_) continue;
      if (!Deliver(ev.kind, ev.a, ev.b)) break;
      if (!ev.a->binding_ || !ev.b->binding_) continue;
      if (!Deliver(ev.kind, ev.b, ev.a)) break;
    }
  }

  void DropContactsOf(const Collider* c) {
    std::erase_if(contacts, [c](const ContactRecord& r) { return r.a == c || r.b == c; });
  }

  // ---------------------------------------------------------------- queries

  static bool QuerySees(const ObjectTag* t, int layerMask) {
    const Collider* c = ColliderOf(t);
    return c && Physics::InMask(layerMask, c->gameObject()->layer());
  }

  // A length that reaches past everything in the world from `origin`.
  float Reach(const Vec3& origin) {
    btVector3 lo, hi;
    broadphase.getBroadphaseAabb(lo, hi);
    const Vec3 far = glm::max(glm::abs(origin - FromBt(lo)), glm::abs(origin - FromBt(hi)));
    const float r = glm::length(far) + 1.0f;
    return std::isfinite(r) ? std::min(r, 1e7f) : 1e7f;
  }

  // Entry of the ray into one collider: distance along the unit direction.
  static bool RayAgainst(const ObjectTag& tag, const btCollisionObject& o, const btVector3& from, const btVector3& dir,
                         float maxT, float& t, btVector3& normal) {
    const ColliderBinding& cb = *tag.collider;
    const btCollisionShape* shape = cb.shape.get();
    const btTransform pose = ShapePose(tag, o);
    const btVector3 lo = pose.invXform(from);
    const btVector3 ld = pose.getBasis().transpose() * dir;
    btVector3 ln;
    bool hit = false;
    switch (shape->getShapeType()) {
      case BOX_SHAPE_PROXYTYPE:
        hit = RayBox(lo, ld, static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(), t, ln);
        break;
      case SPHERE_SHAPE_PROXYTYPE:
        hit = RaySphere(lo, ld, btVector3(0, 0, 0), static_cast<const btSphereShape*>(shape)->getRadius(), t, ln);
        break;
      case CAPSULE_SHAPE_PROXYTYPE: {
        auto* cap = static_cast<const btCapsuleShape*>(shape);
        hit = RayCapsule(lo, ld, cap->getUpAxis(), cap->getHalfHeight(), cap->getRadius(), t, ln);
        break;
      }
      default: {
        const btVector3 to = from + dir * maxT;
        btCollisionWorld::ClosestRayResultCallback r(from, to);
        btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                        btTransform(btQuaternion::getIdentity(), to), const_cast<btCollisionObject*>(&o),
                                        shape, pose, r);
        if (!r.hasHit()) return false;
        t = r.m_closestHitFraction * maxT;
        normal = r.m_hitNormalWorld.length2() > 0 ? r.m_hitNormalWorld.normalized() : -dir;
        return true;
      }
    }
    if (!hit || t > maxT) return false;
    normal = pose.getBasis() * ln;
    return true;
  }

  // Whether a sphere at world centre c touches one collider.
  bool SphereTouches(const ObjectTag& tag, const btCollisionObject& o, const btVector3& c, float r,
                     btCollisionObject& probe) {
    const ColliderBinding& cb = *tag.collider;
    const btCollisionShape* shape = cb.shape.get();
    const btTransform pose = ShapePose(tag, o);
    const btVector3 lc = pose.invXform(c);
    switch (shape->getShapeType()) {
      case BOX_SHAPE_PROXYTYPE: {
        const btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
        const btVector3 q(std::clamp(lc.x(), -h.x(), h.x()), std::clamp(lc.y(), -h.y(), h.y()),
                          std::clamp(lc.z(), -h.z(), h.z()));
        return (lc - q).length2() <= r * r;
      }
      case SPHERE_SHAPE_PROXYTYPE: {
        const float rr = r + static_cast<const btSphereShape*>(shape)->getRadius();
        return lc.length2() <= rr * rr;
      }
      case CAPSULE_SHAPE_PROXYTYPE: {
        auto* cap = static_cast<const btCapsuleShape*>(shape);
        const float rr = r + cap->getRadius();
        return SegmentDistance2(lc, cap->getUpAxis(), cap->getHalfHeight()) <= rr * rr;
      }
      default: {
        struct Touch final : btCollisionWorld::ContactResultCallback {
          bool touching = false;
          btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                                   const btCollisionObjectWrapper*, int, int) override {
            if (cp.getDistance() <= 0) touching = true;
            return 0;
          }
        } touch;
        world.contactPairTest(&probe, const_cast<btCollisionObject*>(&o), touch);
        return touch.touching;
      }
    }
  }
};

// ---------------------------------------------------------------- public

PhysicsWorld::PhysicsWorld(Runtime& runtime) : impl_(std::make_unique<Impl>(runtime)) {
  impl_->hook =
      runtime.AddHook(FramePhase::Physics, kHookOrder, [this] { Step(impl_->runtime.time().fixedDeltaTime); });
}

PhysicsWorld::~PhysicsWorld() { impl_->runtime.RemoveHook(impl_->hook); }

PhysicsWorld& PhysicsWorld::Current() { return Runtime::Current().System<PhysicsWorld>(); }

void PhysicsWorld::Step(float seconds) {
  Impl& m = *impl_;
  if (!(seconds > 0) || m.stepping) return;
  m.Sync(true);
  m.BalanceBroadphase();
  m.stepping = true;
  m.world.stepSimulation(seconds, 0, seconds);
  m.stepping = false;
  m.WriteBack();
  ++m.steps;
  m.Dispatch();
}

void PhysicsWorld::SyncTransforms() {
  impl_->syncedFrame = -1;
  impl_->Sync(false);
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                           int layerMask) {
  Impl& m = *impl_;
  if (!Finite(origin) || !Finite(direction) || !(maxDistance > 0)) return false;
  const float len = glm::length(direction);
  if (!(len > 1e-12f)) return false;
  m.Sync(false);
  const Vec3 unit = direction / len;
  const float reach = std::isfinite(maxDistance) ? maxDistance : m.Reach(origin);

  struct Candidates final : btBroadphaseRayCallback {
    Impl* impl;
    btVector3 from, dir;
    int mask;
    float best;
    const ObjectTag* bestTag = nullptr;
    btVector3 bestNormal;
    bool process(const btBroadphaseProxy* proxy) override {
      const ObjectTag* tag = TagOf(proxy);
      if (!Impl::QuerySees(tag, mask)) return true;
      float t;
      btVector3 n;
      if (Impl::RayAgainst(*tag, *static_cast<const btCollisionObject*>(proxy->m_clientObject), from, dir, best, t, n) &&
          t <= best) {
        // Equal distances go to the earlier collider, whatever the tree's order.
        if (t == best && bestTag && bestTag->collider->collider->InstanceId() < tag->collider->collider->InstanceId())
          return true;
        best = t;
        bestTag = tag;
        bestNormal = n;
      }
      return true;
    }
  } cb;
  cb.impl = &m;
  cb.from = ToBt(origin);
  cb.dir = ToBt(unit);
  cb.mask = layerMask;
  cb.best = reach;
  for (int i = 0; i < 3; ++i) {
    cb.m_rayDirectionInverse[i] = cb.dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1.0f / cb.dir[i];
    cb.m_signs[i] = cb.m_rayDirectionInverse[i] < 0;
  }
  cb.m_lambda_max = reach;
  m.broadphase.rayTest(cb.from, cb.from + cb.dir * reach, cb);
  if (!cb.bestTag) return false;
  hit.distance = cb.best;
  hit.point = origin + unit * cb.best;
  const Vec3 n = FromBt(cb.bestNormal);
  const float nl = glm::length(n);
  hit.normal = nl > 0 ? n / nl : -unit;
  hit.collider = cb.bestTag->collider->collider;
  return true;
}

size_t PhysicsWorld::OverlapSphere(const Vec3& center, float radius, std::vector<Collider*>& results,
                                   int layerMask) {
  Impl& m = *impl_;
  results.clear();
  if (!Finite(center) || !(radius >= 0) || !std::isfinite(radius)) return 0;
  m.Sync(false);
  const float r = std::max(radius, kMinExtent);
  btSphereShape sphere(r);
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));

  struct Candidates final : btBroadphaseAabbCallback {
    Impl* impl;
    btVector3 c;
    float r;
    int mask;
    btCollisionObject* probe;
    std::vector<Collider*>* out;
    bool process(const btBroadphaseProxy* proxy) override {
      const ObjectTag* tag = TagOf(proxy);
      if (!Impl::QuerySees(tag, mask)) return true;
      if (impl->SphereTouches(*tag, *static_cast<const btCollisionObject*>(proxy->m_clientObject), c, r, *probe))
        out->push_back(tag->collider->collider);
      return true;
    }
  } cb;
  cb.impl = &m;
  cb.c = ToBt(center);
  cb.r = r;
  cb.mask = layerMask;
  cb.probe = &probe;
  cb.out = &results;
  m.broadphase.aabbTest(cb.c - btVector3(r, r, r), cb.c + btVector3(r, r, r), cb);
  std::sort(results.begin(), results.end(),
            [](const Collider* a, const Collider* b) { return a->InstanceId() < b->InstanceId(); });
  results.erase(std::unique(results.begin(), results.end()), results.end());
  return results.size();
}

Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }

void PhysicsWorld::SetGravity(const Vec3& g) {
  if (!Finite(g)) return;
  impl_->gravity = g;
  impl_->world.setGravity(ToBt(g));
  for (auto& bb : impl_->bodies) bb->propsDirty = true;
}

size_t PhysicsWorld::ColliderCount() const { return impl_->colliders.size(); }
size_t PhysicsWorld::BodyCount() const { return impl_->bodies.size(); }
size_t PhysicsWorld::ContactCount() const { return impl_->contacts.size(); }
int64_t PhysicsWorld::StepCount() const { return impl_->steps; }

void PhysicsWorld::Register(Collider* c) {
  Impl& m = *impl_;
  assert(!m.stepping && "colliders cannot register while the world steps");
  if (c->binding_) return;
  auto cb = std::make_unique<ColliderBinding>();
  cb->collider = c;
  cb->tag.collider = cb.get();
  c->binding_ = cb.get();
  c->world_ = this;
  m.Queue(*cb);
  m.colliders.push_back(std::move(cb));
}

void PhysicsWorld::Unregister(Collider* c) {
  Impl& m = *impl_;
  assert(!m.stepping && "colliders cannot leave while the world steps");
  ColliderBinding* cb = c->binding_;
  if (!cb) return;
  m.RemoveObjects(*cb);
  std::erase(m.dirtyColliders, cb);
  m.DropContactsOf(c);
  c->binding_ = nullptr;
  c->world_ = nullptr;
  std::erase_if(m.colliders, [cb](const std::unique_ptr<ColliderBinding>& p) { return p.get() == cb; });
}

void PhysicsWorld::MarkChanged(Collider* c) {
  if (ColliderBinding* cb = c->binding_) {
    cb->needsRebuild = true;
    impl_->Queue(*cb);
  }
}

void PhysicsWorld::Register(Rigidbody* rb) {
  Impl& m = *impl_;
  assert(!m.stepping && "rigid bodies cannot register while the world steps");
  if (rb->binding_) return;
  auto bb = std::make_unique<BodyBinding>();
  bb->rb = rb;
  bb->tag.role = Role::Body;
  bb->tag.body = bb.get();
  btRigidBody::btRigidBodyConstructionInfo info(rb->mass_, nullptr, &m.emptyShape, btVector3(1, 1, 1));
  bb->body = std::make_unique<btRigidBody>(info);
  bb->body->setUserPointer(&bb->tag);
  bb->body->setFlags(bb->body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  rb->binding_ = bb.get();
  rb->world_ = this;
  m.attachmentsDirty = true;
  m.Queue(*bb);
  m.bodies.push_back(std::move(bb));
}

void PhysicsWorld::Unregister(Rigidbody* rb) {
  Impl& m = *impl_;
  assert(!m.stepping && "rigid bodies cannot leave while the world steps");
  BodyBinding* bb = rb->binding_;
  if (!bb) return;
  if (bb->inWorld) m.world.removeRigidBody(bb->body.get());
  bb->inWorld = false;
  rb->binding_ = nullptr;
  rb->world_ = nullptr;
  // Its colliders fall back to the next rigid body up, or none, at the next sync.
  for (auto& cb : m.colliders) {
    if (cb->body != bb) continue;
    if (cb->objectInWorld) m.world.removeCollisionObject(cb->object.get());
    cb->objectInWorld = false;
    cb->solid = false;
    cb->viaBody = false;
    cb->childIndex = -1;
    cb->body = nullptr;
    cb->tag.body = nullptr;
    cb->needsRebuild = true;
    m.Queue(*cb);
  }
  // A contact left without any rigid body ends silently.
  std::erase_if(m.contacts, [&m](const ContactRecord& r) { return !m.FindBody(*r.a) && !m.FindBody(*r.b); });
  std::erase(m.dirtyBodies, bb);
  m.attachmentsDirty = true;
  std::erase_if(m.bodies, [bb](const std::unique_ptr<BodyBinding>& p) { return p.get() == bb; });
}

void PhysicsWorld::MarkChanged(Rigidbody* rb) {
  if (BodyBinding* bb = rb->binding_) {
    bb->propsDirty = true;
    impl_->Queue(*bb);
  }
}

// ---------------------------------------------------------------- Physics

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance, int layerMask) {
  return PhysicsWorld::Current().Raycast(origin, direction, hit, maxDistance, layerMask);
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask) {
  RaycastHit hit;
  return PhysicsWorld::Current().Raycast(origin, direction, hit, maxDistance, layerMask);
}

std::vector<Collider*> Physics::OverlapSphere(const Vec3& center, float radius, int layerMask) {
  std::vector<Collider*> out;
  PhysicsWorld::Current().OverlapSphere(center, radius, out, layerMask);
  return out;
}

size_t Physics::OverlapSphere(const Vec3& center, float radius, std::vector<Collider*>& results, int layerMask) {
  return PhysicsWorld::Current().OverlapSphere(center, radius, results, layerMask);
}

Vec3 Physics::gravity() { return PhysicsWorld::Current().gravity(); }
void Physics::SetGravity(const Vec3& g) { PhysicsWorld::Current().SetGravity(g); }
void Physics::SyncTransforms() { PhysicsWorld::Current().SyncTransforms(); }

}  // namespace engine
