#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/core/Assert.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace physics_detail {

namespace {
// userIndex: the role in the low bits, then a body's own flags.
constexpr int kRoleBits = 3;
constexpr int kHasSolids = 1 << 2;
constexpr int kKinematic = 1 << 3;
constexpr int kStandsForCollider = 1 << 4;

// What pairing reads of a tag, as it is stamped: {userIndex, userIndex2}.
std::pair<int, int> StampOf(const ObjectTag& tag) {
  int flags = static_cast<int>(tag.role);
  if (tag.role == Role::Body && tag.body)
    flags |= (tag.body->hasSolids ? kHasSolids : 0) | (tag.body->kinematic ? kKinematic : 0) |
             (tag.collider ? kStandsForCollider : 0);
  return {flags, tag.body ? tag.body->serial : 0};
}

bool StampCurrent(const btCollisionObject& o) {
  const ObjectTag* tag = TagOf(&o);
  return !tag || StampOf(*tag) == std::pair(o.getUserIndex(), o.getUserIndex2());
}
}  // namespace

void Stamp(btCollisionObject& o, const ObjectTag& tag) {
  SAWDASH_ASSERT(!o.getBroadphaseHandle(),
                 "an object is stamped while in the world: its pairs keep the old stamp");
  const auto [flags, body] = StampOf(tag);
  o.setUserIndex(flags);
  o.setUserIndex2(body);
}

bool PairWanted(const btCollisionObject& a, const btCollisionObject& b) {
  SAWDASH_ASSERT(StampCurrent(a) && StampCurrent(b), "an object's pairing stamp is out of date with its tag");
  const int fa = a.getUserIndex(), fb = b.getUserIndex();
  if (fa < 0 || fb < 0) return false;  // Bullet's default, -1: not stamped
  const auto ra = static_cast<Role>(fa & kRoleBits), rb = static_cast<Role>(fb & kRoleBits);
  const int bodyA = a.getUserIndex2(), bodyB = b.getUserIndex2();
  // Two bodies with solids meet unless both are kinematic; a body meets
  // static solids unless kinematic, and a trigger of another body when the
  // body stands for one collider; a trigger meets any collider of another
  // body, or of none when it has one itself.
  if (ra == Role::Body && rb == Role::Body)
    return bodyA != bodyB && (fa & kHasSolids) && (fb & kHasSolids) &&
           !((fa & kKinematic) && (fb & kKinematic));
  if (ra == Role::Body || rb == Role::Body) {
    const int body = ra == Role::Body ? fa : fb;
    const Role other = ra == Role::Body ? rb : ra;
    if (other == Role::Static) return (body & kHasSolids) && !(body & kKinematic);
    return other == Role::Trigger && (body & kStandsForCollider) && bodyA != bodyB;
  }
  return (ra == Role::Trigger || rb == Role::Trigger) && (bodyA || bodyB) && bodyA != bodyB;
}

BodyBinding& DynamicsWorld::Binding(int i) {
  const int n = m_nonStaticRigidBodies.size();
  const int ahead = static_cast<int>(kPrefetchAhead);
  if (i + 2 * ahead < n) Prefetch(m_nonStaticRigidBodies[i + 2 * ahead], 384);
  if (i + ahead < n) {
    const BodyBinding& next = *TagOf(m_nonStaticRigidBodies[i + ahead])->body;
    Prefetch(&next, 192);
    Prefetch(next.transform);
    Prefetch(next.rb);
  }
  return *TagOf(m_nonStaticRigidBodies[i])->body;
}

// Bullet's kinematic velocities, gravity, damping and predicted pose, and
// the bodies' boxes, each a pass of its own there. Bullet gives the first
// the length of all the call's substeps and the others one substep's: the
// same, as PhysicsWorld::Step asks for exactly one.
void DynamicsWorld::saveKinematicState(btScalar timeStep) {
  const int n = m_nonStaticRigidBodies.size();
  for (int i = 0; i < n; ++i) {
    BodyBinding& bb = Binding(i);
    btRigidBody* body = m_nonStaticRigidBodies[i];
    passes_.BeforeStep(bb);
    if (body->isKinematicObject()) {
      if (body->getActivationState() != ISLAND_SLEEPING) body->saveKinematicState(timeStep);
    } else {
      if (body->isActive()) body->applyGravity();
      if (!body->isStaticOrKinematicObject()) {
        body->applyDamping(timeStep);
        body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
      }
    }
    if (body->isActive()) updateSingleAabb(body);
  }
}

void DynamicsWorld::updateAabbs() {
  // The bodies' boxes were refreshed in the pass before collision detection.
  if constexpr (kAssertsEnabled)
    for (int i = 0; i < m_collisionObjects.size(); ++i)
      SAWDASH_ASSERT(
          (btRigidBody::upcast(m_collisionObjects[i]) && !m_collisionObjects[i]->isStaticObject()) ||
              !m_collisionObjects[i]->isActive(),
          "an object other than a moving rigid body became active: its box would go stale");
}

void DynamicsWorld::createPredictiveContacts(btScalar) {
  // Contacts ahead of a fast body are for continuous collision, which no
  // body of ours asks for; Bullet's pass would only predict every pose again.
  if constexpr (kAssertsEnabled)
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
      SAWDASH_ASSERT(m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() == 0 &&
                         m_nonStaticRigidBodies[i]->getHitFraction() == 1,
                     "a rigid body asks for continuous collision, which the step leaves out");
  SAWDASH_ASSERT(m_predictiveManifolds.size() == 0 && !m_applySpeculativeContactRestitution,
                 "predictive contacts exist, which the step leaves out");
}

// Bullet's integration and clearing of forces, each a pass of its own there.
void DynamicsWorld::integrateTransforms(btScalar timeStep) {
  const int n = m_nonStaticRigidBodies.size();
  for (int i = 0; i < n; ++i) {
    BodyBinding& bb = Binding(i);
    integrateTransformsInternal(&m_nonStaticRigidBodies[i], 1, timeStep);
    m_nonStaticRigidBodies[i]->clearForces();
    passes_.AfterStep(bb);
  }
}

void DynamicsWorld::synchronizeMotionStates() {
  // No body of ours has a motion state: its pose goes back in AfterStep.
  if constexpr (kAssertsEnabled)
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
      SAWDASH_ASSERT(!m_nonStaticRigidBodies[i]->getMotionState(),
                     "a rigid body has a motion state, which the step never updates");
}

void DynamicsWorld::updateActivationState(btScalar) {
  // Bullet would count each body's time at rest towards sleep, which ours
  // never do: nothing to update.
  if constexpr (kAssertsEnabled)
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
      SAWDASH_ASSERT(m_nonStaticRigidBodies[i]->getActivationState() == DISABLE_DEACTIVATION,
                     "a rigid body may sleep: nothing counts its time at rest");
}

uint64_t AncestryOf(const Transform* t) {
  uint64_t h = 1469598103934665603ull;
  for (const Transform* p = t->parent(); p; p = p->parent()) {
    h ^= reinterpret_cast<uintptr_t>(p);
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace physics_detail

using namespace physics_detail;

namespace {
// For a pass over the bodies, at `i`: the bindings two strides ahead, and
// what the pass reads of the body one stride ahead.
void PrefetchBodyPass(const std::vector<std::unique_ptr<BodyBinding>>& bodies, size_t i) {
  const size_t n = bodies.size();
  if (i + 2 * kPrefetchAhead < n) Prefetch(bodies[i + 2 * kPrefetchAhead].get(), 64);
  if (i + kPrefetchAhead < n) {
    const BodyBinding& ahead = *bodies[i + kPrefetchAhead];
    Prefetch(ahead.transform);
    Prefetch(ahead.rb);
    Prefetch(ahead.body.get());
  }
}
}  // namespace

PhysicsWorld::Impl::Impl(Runtime& rt) : runtime(rt) {
  triggerBoxes.fallback = config.getCollisionAlgorithmCreateFunc(BOX_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE);
  dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &triggerBoxes);
  world.getPairCache()->setOverlapFilterCallback(&filter);
  world.setGravity(ToBt(gravity));
  // Bullet would refresh every object's bounding box every step, and each
  // refresh moves a resting object back into the broadphase's tree of
  // moving ones. Colliders without a body of their own are refreshed by
  // the sync when they move; only rigid bodies are left to Bullet.
  world.setForceUpdateAllAabbs(false);
  // The solver takes the simulation islands in groups of at least this many
  // manifolds and constraints, each through all its iterations before the
  // next. Bullet's 128 makes groups whose bodies and contact rows spill out
  // of the core's first-level cache on every iteration; groups of 16 halve
  // the step's first-level misses. Islands never act on one another, so the
  // grouping changes no result.
  world.getSolverInfo().m_minimumSolverBatchSize = 16;
}

PhysicsWorld::Impl::~Impl() {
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

void PhysicsWorld::Impl::Queue(ColliderBinding& cb) {
  if (cb.queued) return;
  cb.queued = true;
  dirtyColliders.push_back(&cb);
}

void PhysicsWorld::Impl::Queue(BodyBinding& bb) {
  if (bb.queued) return;
  bb.queued = true;
  dirtyBodies.push_back(&bb);
}

// Takes a body out of the world and drops its compound, so that no shape
// it held is referenced any more; the next sync builds it again.
void PhysicsWorld::Impl::TearDown(BodyBinding& bb) {
  if (bb.inWorld) world.removeRigidBody(bb.body.get());
  bb.inWorld = false;
  bb.body->setCollisionShape(&emptyShape);
  bb.compound.reset();
  bb.tag.collider = nullptr;
  Stamp(*bb.body, bb.tag);
  for (ColliderBinding* cb : bb.solids) {
    cb->childIndex = -1;
    cb->viaBody = false;
  }
  bb.structureDirty = true;
  Queue(bb);
}

void PhysicsWorld::Impl::RemoveObjects(ColliderBinding& cb) {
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

BodyBinding* PhysicsWorld::Impl::FindBody(const Collider& c) const {
  for (const Transform* t = c.transform(); t; t = t->parent())
    for (auto& comp : t->gameObject()->components())
      if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->IsAlive() && rb->binding_)
        return rb->binding_;
  return nullptr;
}

// ---------------------------------------------------------------- bodies

void PhysicsWorld::Impl::ApplyProps(BodyBinding& bb) {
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

void PhysicsWorld::Impl::BuildBody(BodyBinding& bb) {
  if (bb.inWorld) world.removeRigidBody(bb.body.get());
  bb.inWorld = false;
  btRigidBody& body = *bb.body;
  body.setCollisionShape(&emptyShape);
  bb.compound.reset();
  bb.tag.collider = nullptr;
  bb.hasSolids = !bb.solids.empty();
  const btTransform pose = BodyPose(bb);
  const bool single = bb.solids.size() == 1;
  if (single && bb.solids[0]->collider->gameObject() == bb.rb->gameObject() &&
      bb.solids[0]->offset == Vec3(0.0f)) {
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
  bb.writtenVersion = bb.transform->Version();
  Stamp(body, bb.tag);
  world.addRigidBody(&body, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
  body.forceActivationState(DISABLE_DEACTIVATION);
  body.setGravity(bb.rb->useGravity_ && !bb.kinematic ? ToBt(gravity) : btVector3(0, 0, 0));
  bb.inWorld = true;
  bb.structureDirty = false;
  bb.compoundMoved = false;
}

bool PhysicsWorld::Impl::TakeMovedPose(BodyBinding& bb) {
  const uint64_t v = bb.transform->Version();
  if (v == bb.writtenVersion) return false;
  const btTransform pose = BodyPose(bb);
  bb.body->setWorldTransform(pose);
  if (!bb.kinematic) bb.body->setInterpolationWorldTransform(pose);
  bb.writtenVersion = v;
  return true;
}

void PhysicsWorld::Impl::SyncBody(BodyBinding& bb, bool forStep) {
  if (bb.structureDirty || bb.kinematic != bb.rb->isKinematic_) BuildBody(bb);
  if (bb.propsDirty) ApplyProps(bb);
  if (bb.compoundMoved && bb.compound) bb.compound->recalculateLocalAabb();
  if (!forStep) {
    const bool moved = TakeMovedPose(bb);
    if ((moved || bb.compoundMoved) && bb.inWorld) world.updateSingleAabb(bb.body.get());
  }
  bb.compoundMoved = false;
}

void PhysicsWorld::Impl::BeforeStep(BodyBinding& bb) {
  SAWDASH_ASSERT(bb.inWorld && !bb.structureDirty && !bb.propsDirty && !bb.compoundMoved &&
                     bb.kinematic == bb.rb->isKinematic_,
                 "a body changed without being queued for the sync before the step");
  btRigidBody& body = *bb.body;
  TakeMovedPose(bb);
  if (!bb.kinematic) {
    body.setLinearVelocity(ToBt(bb.rb->velocity_));
    body.setAngularVelocity(ToBt(bb.rb->angularVelocity_));
  }
  bb.preStep = body.getWorldTransform();
}

// ---------------------------------------------------------------- sync

void PhysicsWorld::Impl::SyncCollider(ColliderBinding& cb, bool checkAttachment) {
  const Transform* t = cb.transform;
  const uint64_t v = t->Version();
  const bool moved = v != cb.poseVersion;
  if (cb.needsRebuild || checkAttachment || moved) {
    // A change of isTrigger always asks for a rebuild (ShapeChanged), so a
    // collider that only moved need not be asked.
    const bool trigger = cb.needsRebuild ? cb.collider->isTrigger() : cb.trigger;
    const Vec3 scale = t->lossyScale();
    BodyBinding* body = cb.body;
    if (cb.needsRebuild || checkAttachment) {
      body = FindBody(*cb.collider);
    } else if (const uint64_t ancestry = AncestryOf(t); ancestry != cb.ancestry) {
      body = FindBody(*cb.collider);
      cb.ancestry = ancestry;  // re-parented under the same body: asked once
    }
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
    Queue(*cb.body);
  }
}

// Before a step: everything. For queries: what changed structurally, and
// once per frame or step the moved objects. Moved colliders get their
// bounding boxes at once; rigid bodies' boxes the step refreshes itself.
void PhysicsWorld::Impl::Sync(bool forStep) {
  const int64_t frame = runtime.time().frameCount;
  const bool all = forStep || attachmentsDirty || frame != syncedFrame || steps != syncedStep;
  const bool attachments = attachmentsDirty;
  attachmentsDirty = false;
  if (all) {
    const size_t n = colliders.size();
    for (size_t i = 0; i < n; ++i) {
      if (i + 2 * kPrefetchAhead < n) Prefetch(colliders[i + 2 * kPrefetchAhead].get(), 64);
      if (i + kPrefetchAhead < n) {
        const ColliderBinding& ahead = *colliders[i + kPrefetchAhead];
        Prefetch(ahead.transform);
        if (ahead.object) Prefetch(ahead.object.get());
      }
      SyncCollider(*colliders[i], attachments);
    }
    syncedFrame = frame;
    syncedStep = steps;
  } else {
    for (size_t i = 0; i < dirtyColliders.size(); ++i) SyncCollider(*dirtyColliders[i], false);
  }
  for (ColliderBinding* cb : dirtyColliders) cb->queued = false;
  dirtyColliders.clear();
  // Before a step only what changed in structure: every body's pose and
  // velocities are set in the world's pass before collision detection.
  if (all && !forStep) {
    const size_t n = bodies.size();
    for (size_t i = 0; i < n; ++i) {
      PrefetchBodyPass(bodies, i);
      SyncBody(*bodies[i], false);
    }
  } else {
    for (size_t i = 0; i < dirtyBodies.size(); ++i) SyncBody(*dirtyBodies[i], forStep);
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
void PhysicsWorld::Impl::BalanceBroadphase() {
  for (int i = 0; i < 2; ++i) {
    btDbvt& tree = broadphase.m_sets[i];
    int& built = balancedLeaves[i];
    if (tree.m_leaves < built) built = tree.m_leaves;
    if (tree.m_leaves - built <= std::max(kRebalanceLeaves, built / 4)) continue;
    tree.optimizeTopDown();
    built = tree.m_leaves;
  }
}

void PhysicsWorld::Impl::AfterStep(BodyBinding& bb) {
  Rigidbody& rb = *bb.rb;
  btRigidBody& body = *bb.body;
  if (bb.kinematic) {
    rb.velocity_ = FromBt(body.getLinearVelocity());
    rb.angularVelocity_ = FromBt(body.getAngularVelocity());
    return;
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
    bb.transform->SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
    world.updateSingleAabb(&body);  // queries before the next step see it where it is
  }
  bb.writtenVersion = bb.transform->Version();
}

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
  m.BalanceBroadphase();
  m.stepping = true;
  // One substep of `seconds`; the world's two passes over the bodies set
  // them up (BeforeStep) and write them back (AfterStep).
  m.world.stepSimulation(seconds, 0, seconds);
  m.stepping = false;
  ++m.steps;
  m.Dispatch();
}

void PhysicsWorld::SyncTransforms() {
  impl_->syncedFrame = -1;
  impl_->Sync(false);
}

Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }

void PhysicsWorld::SetGravity(const Vec3& g) {
  if (!Finite(g)) return;
  impl_->gravity = g;
  impl_->world.setGravity(ToBt(g));
  for (auto& bb : impl_->bodies) {
    bb->propsDirty = true;
    impl_->Queue(*bb);
  }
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
  cb->owner = c->gameObject();
  cb->id = c->InstanceId();
  cb->transform = c->transform();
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
    cb->hullPoints.clear();  // the mesh may be another one now
    impl_->Queue(*cb);
  }
}

void PhysicsWorld::Register(Rigidbody* rb) {
  Impl& m = *impl_;
  assert(!m.stepping && "rigid bodies cannot register while the world steps");
  if (rb->binding_) return;
  auto bb = std::make_unique<BodyBinding>();
  bb->rb = rb;
  bb->owner = rb->gameObject();
  bb->transform = rb->transform();
  bb->tag.role = Role::Body;
  bb->tag.body = bb.get();
  btRigidBody::btRigidBodyConstructionInfo info(rb->mass_, nullptr, &m.emptyShape, btVector3(1, 1, 1));
  bb->body = std::make_unique<btRigidBody>(info);
  bb->body->setUserPointer(&bb->tag);
  m.lastBodySerial = m.lastBodySerial == std::numeric_limits<int>::max() ? 1 : m.lastBodySerial + 1;
  bb->serial = m.lastBodySerial;
  Stamp(*bb->body, bb->tag);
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
  ++m.attachmentChanges;
  for (auto& cb : m.colliders) {
    if (cb->body != bb) continue;
    if (cb->objectInWorld) m.world.removeCollisionObject(cb->object.get());
    cb->objectInWorld = false;
    cb->solid = false;
    cb->viaBody = false;
    cb->childIndex = -1;
    cb->body = nullptr;
    cb->tag.body = nullptr;
    if (cb->object) Stamp(*cb->object, cb->tag);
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

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask) {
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

size_t Physics::OverlapSphere(const Vec3& center, float radius, std::vector<Collider*>& results,
                              int layerMask) {
  return PhysicsWorld::Current().OverlapSphere(center, radius, results, layerMask);
}

Vec3 Physics::gravity() { return PhysicsWorld::Current().gravity(); }
void Physics::SetGravity(const Vec3& g) { PhysicsWorld::Current().SetGravity(g); }
void Physics::SyncTransforms() { PhysicsWorld::Current().SyncTransforms(); }

}  // namespace engine
