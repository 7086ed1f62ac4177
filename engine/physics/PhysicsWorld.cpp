#include "engine/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletCollision/CollisionShapes/btShapeHull.h>

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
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

// How a Bullet object takes part. Every collider is one Bullet object of its
// own (so contacts and queries name the exact collider); a rigid body adds
// one more, a btRigidBody whose compound shape holds its solid colliders and
// which only the solver sees.
enum class Role : uint8_t {
  Body,     // a rigid body's simulated object
  Proxy,    // a solid collider of a rigid body: trigger contacts and queries
  Trigger,  // a trigger collider, with or without a rigid body
  Static,   // a solid collider without a rigid body: collisions, contacts, queries
};

struct BodyBinding;
struct ColliderBinding;

struct ObjectTag {
  Role role = Role::Static;
  ColliderBinding* collider = nullptr;
  BodyBinding* body = nullptr;  // the rigid body of a collider (or the body itself)
};

struct ColliderBinding {
  Collider* collider = nullptr;
  ObjectTag tag;
  std::unique_ptr<btCollisionShape> shape;  // null: no usable shape, not in the world
  std::unique_ptr<btCollisionObject> object;
  bool objectInWorld = false;
  BodyBinding* body = nullptr;
  bool solid = false;  // listed in body->solids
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

// Whether two Bullet objects are to be paired at all (broad and narrow phase).
bool PairWanted(const ObjectTag& a, const ObjectTag& b) {
  const bool aBody = a.role == Role::Body, bBody = b.role == Role::Body;
  if (aBody || bBody) {
    if (aBody && bBody)
      return a.body != b.body && a.body->hasSolids && b.body->hasSolids && (!a.body->kinematic || !b.body->kinematic);
    const ObjectTag& body = aBody ? a : b;
    const ObjectTag& other = aBody ? b : a;
    return other.role == Role::Static && body.body->hasSolids && !body.body->kinematic;
  }
  if (a.role != Role::Trigger && b.role != Role::Trigger) return false;
  return (a.body || b.body) && a.body != b.body;
}

struct PairFilter final : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const ObjectTag* a = TagOf(static_cast<btCollisionObject*>(p0->m_clientObject));
    const ObjectTag* b = TagOf(static_cast<btCollisionObject*>(p1->m_clientObject));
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

// A query sees colliders (never the bodies' simulated objects) on the mask's layers.
bool QuerySees(const btBroadphaseProxy* proxy, int layerMask) {
  const ObjectTag* t = TagOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  if (!t || t->role == Role::Body || !t->collider) return false;
  return Physics::InMask(layerMask, t->collider->collider->gameObject()->layer());
}

uint64_t AncestryOf(const Transform* t) {
  uint64_t h = 1469598103934665603ull;
  for (const Transform* p = t->parent(); p; p = p->parent()) {
    h ^= reinterpret_cast<uintptr_t>(p);
    h *= 1099511628211ull;
  }
  return h;
}

struct ContactRecord {
  uint64_t idA = 0, idB = 0;  // idA < idB
  Ref<Collider> a, b;
  bool operator<(const ContactRecord& o) const { return idA != o.idA ? idA < o.idA : idB < o.idB; }
  bool SameAs(const ContactRecord& o) const { return idA == o.idA && idB == o.idB; }
};

ContactRecord MakeRecord(Collider* x, Collider* y) {
  if (x->InstanceId() > y->InstanceId()) std::swap(x, y);
  ContactRecord r;
  r.idA = x->InstanceId();
  r.idB = y->InstanceId();
  r.a = x;
  r.b = y;
  return r;
}

enum class ContactEvent { Enter, Stay, Exit };

constexpr float kDefaultMargin = 0.04f;
constexpr float kHullMargin = 0.005f;
constexpr float kMinExtent = 1e-4f;
constexpr int kMaxHullPoints = 64;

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
  std::vector<ContactRecord> scratch;
  std::vector<Behaviour*> receivers;

  explicit Impl(Runtime& rt) : runtime(rt) {
    world.getPairCache()->setOverlapFilterCallback(&filter);
    world.setGravity(ToBt(gravity));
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
    for (ColliderBinding* cb : bb.solids) cb->childIndex = -1;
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
    // The old shape may still sit in a body's compound: RemoveObjects tore that down first.
    cb.shape = BuildShape(cb, scale);
    if (!cb.shape) return;
    if (!cb.object) cb.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *cb.object;
    o.setCollisionShape(cb.shape.get());
    o.setUserPointer(&cb.tag);
    int flags = 0;
    if (cb.tag.role == Role::Static) {
      flags = btCollisionObject::CF_STATIC_OBJECT;
    } else if (body) {
      flags = btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE;
    } else {
      flags = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE;
    }
    o.setCollisionFlags(flags);
    o.forceActivationState(DISABLE_DEACTIVATION);
    const btTransform pose = ColliderPose(cb);
    o.setWorldTransform(pose);
    o.setInterpolationWorldTransform(pose);
    cb.poseVersion = cb.collider->transform()->Version();
    world.addCollisionObject(&o, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
    cb.objectInWorld = true;
    if (cb.tag.role == Role::Proxy) {
      body->solids.push_back(&cb);
      cb.solid = true;
      TearDown(*body);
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
      if (bb.compound) {
        bb.compound->calculateLocalInertia(rb.mass_, inertia);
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
    body.setLinearFactor(btVector3(c & kFreezePositionX ? 0 : 1, c & kFreezePositionY ? 0 : 1, c & kFreezePositionZ ? 0 : 1));
    body.setAngularFactor(btVector3(c & kFreezeRotationX ? 0 : 1, c & kFreezeRotationY ? 0 : 1, c & kFreezeRotationZ ? 0 : 1));
    body.setGravity(rb.useGravity_ && !bb.kinematic ? ToBt(gravity) : btVector3(0, 0, 0));
    bb.propsDirty = false;
  }

  void BuildBody(BodyBinding& bb) {
    if (bb.inWorld) world.removeRigidBody(bb.body.get());
    bb.inWorld = false;
    btRigidBody& body = *bb.body;
    body.setCollisionShape(&emptyShape);
    bb.compound.reset();
    bb.hasSolids = !bb.solids.empty();
    const btTransform pose = BodyPose(bb);
    if (bb.hasSolids) {
      bb.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(bb.solids.size()));
      const btTransform inv = pose.inverse();
      for (size_t i = 0; i < bb.solids.size(); ++i) {
        ColliderBinding* cb = bb.solids[i];
        cb->childIndex = static_cast<int>(i);
        bb.compound->addChildShape(inv * ColliderPose(*cb), cb->shape.get());
      }
      body.setCollisionShape(bb.compound.get());
    }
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

  void SyncBody(BodyBinding& bb) {
    if (bb.structureDirty || bb.kinematic != bb.rb->isKinematic_) BuildBody(bb);
    if (bb.propsDirty) ApplyProps(bb);
    btRigidBody& body = *bb.body;
    if (bb.compoundMoved && bb.compound) bb.compound->recalculateLocalAabb();
    bb.compoundMoved = false;
    const uint64_t v = bb.rb->transform()->Version();
    if (v != bb.writtenVersion) {
      // Code moved it: a kinematic body travels there (Bullet derives its
      // velocity); a dynamic one is teleported.
      const btTransform pose = BodyPose(bb);
      body.setWorldTransform(pose);
      if (!bb.kinematic) body.setInterpolationWorldTransform(pose);
      bb.writtenVersion = v;
    }
    if (!bb.kinematic) {
      body.setLinearVelocity(ToBt(bb.rb->velocity_));
      body.setAngularVelocity(ToBt(bb.rb->angularVelocity_));
    }
    bb.preStep = body.getWorldTransform();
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
    const btTransform pose = ColliderPose(cb);
    cb.object->setWorldTransform(pose);
    cb.object->setInterpolationWorldTransform(pose);
    if (cb.objectInWorld) world.updateSingleAabb(cb.object.get());
    if (cb.solid && cb.body && cb.body->compound && cb.childIndex >= 0) {
      cb.body->compound->updateChildTransform(cb.childIndex, BodyPose(*cb.body).inverse() * pose, false);
      cb.body->compoundMoved = true;
    }
    cb.poseVersion = v;
  }

  // Full: everything, before a step. Otherwise only what changed structurally
  // (for queries), plus one pass for moved objects per frame.
  void Sync(bool full) {
    const int64_t frame = runtime.time().frameCount;
    const bool allColliders = full || attachmentsDirty || frame != syncedFrame || steps != syncedStep;
    const bool attachments = attachmentsDirty;
    if (allColliders) {
      for (size_t i = 0; i < colliders.size(); ++i) SyncCollider(*colliders[i], attachments);
      syncedFrame = frame;
      syncedStep = steps;
    } else {
      for (size_t i = 0; i < dirtyColliders.size(); ++i) SyncCollider(*dirtyColliders[i], false);
    }
    attachmentsDirty = false;
    for (ColliderBinding* cb : dirtyColliders) cb->queued = false;
    dirtyColliders.clear();
    if (full) {
      for (auto& bb : bodies) SyncBody(*bb);
      for (BodyBinding* bb : dirtyBodies) bb->queued = false;
      dirtyBodies.clear();
    }
  }

  // ---------------------------------------------------------------- step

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
      }
      bb.writtenVersion = rb.transform()->Version();
    }
  }

  void CollectContacts(std::vector<ContactRecord>& out) {
    out.clear();
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
      const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      const ObjectTag* a = TagOf(m->getBody0());
      const ObjectTag* b = TagOf(m->getBody1());
      if (!a || !b || a->role == Role::Body || b->role == Role::Body) continue;
      if (a->role != Role::Trigger && b->role != Role::Trigger) continue;
      bool touching = false;
      for (int p = 0; p < m->getNumContacts() && !touching; ++p) touching = m->getContactPoint(p).getDistance() <= 0;
      if (touching) out.push_back(MakeRecord(a->collider->collider, b->collider->collider));
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end(), [](const ContactRecord& x, const ContactRecord& y) { return x.SameAs(y); }),
              out.end());
  }

  void Deliver(ContactEvent kind, Collider* self, Collider* other) {
    GameObject* objects[2] = {self->gameObject(), nullptr};
    if (Rigidbody* rb = self->attachedRigidbody(); rb && rb->gameObject() != objects[0]) objects[1] = rb->gameObject();
    for (GameObject* go : objects) {
      if (!go || !go->IsAlive()) continue;
      receivers.clear();
      for (auto& comp : go->components())
        if (auto* b = dynamic_cast<Behaviour*>(comp.get())) receivers.push_back(b);
      // Receivers are walked from a copy: a callback may add or remove components.
      const std::vector<Behaviour*> list = receivers;
      for (Behaviour* b : list) {
        if (!b->IsAlive() || !b->IsActiveAndEnabled() || !other->IsAlive()) continue;
        switch (kind) {
          case ContactEvent::Enter: b->OnTriggerEnter(other); break;
          case ContactEvent::Stay: b->OnTriggerStay(other); break;
          case ContactEvent::Exit: b->OnTriggerExit(other); break;
        }
      }
    }
  }

  void Dispatch() {
    CollectContacts(scratch);
    struct Pending {
      ContactEvent kind;
      Ref<Collider> a, b;
    };
    std::vector<Pending> events;
    std::vector<ContactRecord> next;
    next.reserve(scratch.size());
    size_t i = 0, j = 0;
    while (i < contacts.size() || j < scratch.size()) {
      if (j == scratch.size() || (i < contacts.size() && contacts[i] < scratch[j])) {
        // Ended. Contacts of unregistered colliders were already dropped silently.
        if (contacts[i].a && contacts[i].b) events.push_back({ContactEvent::Exit, contacts[i].a, contacts[i].b});
        ++i;
      } else if (i == contacts.size() || scratch[j] < contacts[i]) {
        events.push_back({ContactEvent::Enter, scratch[j].a, scratch[j].b});
        next.push_back(scratch[j]);
        ++j;
      } else {
        events.push_back({ContactEvent::Stay, scratch[j].a, scratch[j].b});
        next.push_back(scratch[j]);
        ++i;
        ++j;
      }
    }
    contacts.swap(next);
    for (const Pending& e : events) {
      Collider* a = e.a.get();
      Collider* b = e.b.get();
      // A collider disabled or destroyed by an earlier callback ends its contacts silently.
      if (!a || !b || !a->binding_ || !b->binding_) continue;
      Deliver(e.kind, a, b);
      if (!a->IsAlive() || !b->IsAlive() || !a->binding_ || !b->binding_) continue;
      Deliver(e.kind, b, a);
    }
  }

  void DropContactsOf(const Collider* c) {
    std::erase_if(contacts, [c](const ContactRecord& r) { return r.a.get() == c || r.b.get() == c || !r.a || !r.b; });
  }

  // ---------------------------------------------------------------- queries

  // A length that reaches past everything in the world from `origin`.
  float Reach(const Vec3& origin) {
    btVector3 lo, hi;
    broadphase.getBroadphaseAabb(lo, hi);
    const Vec3 far = glm::max(glm::abs(origin - FromBt(lo)), glm::abs(origin - FromBt(hi)));
    const float r = glm::length(far) + 1.0f;
    return std::isfinite(r) ? std::min(r, 1e7f) : 1e7f;
  }
};

// ---------------------------------------------------------------- public

PhysicsWorld::PhysicsWorld(Runtime& runtime) : impl_(std::make_unique<Impl>(runtime)) {
  impl_->hook = runtime.AddHook(FramePhase::Physics, kHookOrder,
                                [this] { Step(impl_->runtime.time().fixedDeltaTime); });
}

PhysicsWorld::~PhysicsWorld() { impl_->runtime.RemoveHook(impl_->hook); }

PhysicsWorld& PhysicsWorld::Current() { return Runtime::Current().System<PhysicsWorld>(); }

void PhysicsWorld::Step(float seconds) {
  Impl& m = *impl_;
  if (!(seconds > 0) || m.stepping) return;
  m.Sync(true);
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
  const Vec3 dir = direction / len;
  const float reach = std::isfinite(maxDistance) ? maxDistance : m.Reach(origin);
  const btVector3 from = ToBt(origin);
  const btVector3 to = ToBt(origin + dir * reach);

  struct Callback final : btCollisionWorld::ClosestRayResultCallback {
    Callback(const btVector3& f, const btVector3& t, int mask) : ClosestRayResultCallback(f, t), mask(mask) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return QuerySees(proxy, mask); }
    int mask;
  } cb(from, to, layerMask);
  m.world.rayTest(from, to, cb);
  if (!cb.hasHit()) return false;
  const ObjectTag* tag = TagOf(cb.m_collisionObject);
  if (!tag || !tag->collider) return false;
  hit.point = FromBt(cb.m_hitPointWorld);
  Vec3 n = FromBt(cb.m_hitNormalWorld);
  const float nl = glm::length(n);
  hit.normal = nl > 0 ? n / nl : -dir;
  hit.distance = cb.m_closestHitFraction * reach;
  hit.collider = tag->collider->collider;
  return true;
}

size_t PhysicsWorld::OverlapSphere(const Vec3& center, float radius, std::vector<Collider*>& results,
                                   int layerMask) {
  Impl& m = *impl_;
  results.clear();
  if (!Finite(center) || !(radius >= 0) || !std::isfinite(radius)) return 0;
  m.Sync(false);
  btSphereShape sphere(std::max(radius, kMinExtent));
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));

  struct Callback final : btCollisionWorld::ContactResultCallback {
    bool needsCollision(btBroadphaseProxy* proxy) const override { return QuerySees(proxy, mask); }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
      if (cp.getDistance() > 0) return 0;
      const btCollisionObject* other = w0->getCollisionObject() == probe ? w1->getCollisionObject() : w0->getCollisionObject();
      if (const ObjectTag* t = TagOf(other); t && t->collider) found->push_back(t->collider->collider);
      return 0;
    }
    int mask = 0;
    const btCollisionObject* probe = nullptr;
    std::vector<Collider*>* found = nullptr;
  } cb;
  cb.mask = layerMask;
  cb.probe = &probe;
  cb.found = &results;
  m.world.contactTest(&probe, cb);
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
    cb->childIndex = -1;
    cb->body = nullptr;
    cb->tag.body = nullptr;
    cb->needsRebuild = true;
    m.Queue(*cb);
  }
  // A contact left without any rigid body ends silently.
  std::erase_if(m.contacts, [&m](const ContactRecord& r) {
    if (!r.a || !r.b) return true;
    return !m.FindBody(*r.a) && !m.FindBody(*r.b);
  });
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
