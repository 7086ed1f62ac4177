#pragma once
// The insides of PhysicsWorld, shared by its files and by no one else: the
// bindings of colliders and rigid bodies to Bullet's objects, the pairing
// rules and PhysicsWorld::Impl. The step, the sync and the components'
// bookkeeping are in PhysicsWorld.cpp, shape building in ColliderShapes.cpp,
// trigger contacts in TriggerContacts.cpp, ray and sphere queries in
// ShapeQueries.cpp (the exact tests themselves in ShapeQueries.h).
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Assert.h"
#include "engine/core/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

class Behaviour;
class GameObject;
class Runtime;
class Transform;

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

// Behaviours on one object, cached for contact delivery: still right while
// no behaviour joined or left anywhere (the runtime's behaviour epoch), and
// otherwise checked against the object's component list.
struct ReceiverCache {
  const GameObject* object = nullptr;
  uint64_t epoch = 0;
  uint64_t signature = 0;
  std::vector<Behaviour*> behaviours;
};

// Each step the sync, the contact bookkeeping and delivery read every
// binding: what the sync reads of every collider comes first, in one cache
// line, and what it reads of a moved one in the next.
struct alignas(64) ColliderBinding {
  const Transform* transform = nullptr;  // the collider's, kept so that the sync reads it at once
  uint64_t poseVersion = 0;
  Collider* collider = nullptr;
  // The collider's object and instance id, kept so that contact bookkeeping
  // need not reach into the component each step.
  GameObject* owner = nullptr;
  uint64_t id = 0;
  BodyBinding* body = nullptr;
  uint64_t ancestry = 0;  // hash of the parent chain: a change means re-parenting
  bool needsRebuild = true;
  bool viaBody = false;  // the body's btRigidBody stands for this collider
  bool objectInWorld = false;
  bool solid = false;  // listed in body->solids
  bool trigger = false;
  bool queued = false;
  bool warnedEmpty = false;
  std::unique_ptr<btCollisionObject> object;
  std::unique_ptr<btCollisionShape> shape;  // null: no usable shape, not in the world
  Vec3 scale{1.0f};
  Vec3 offset{0.0f};  // shape centre from the object's origin, scaled, in its rotated frame
  int childIndex = -1;
  ObjectTag tag;
  ReceiverCache receivers;
  // A convex mesh's hull at unit scale, kept while the mesh stays: a change of
  // scale (a cut part shrinking away) then only scales its points.
  std::vector<btVector3> hullPoints;
};

// Read by the sync and the write-back every step: the flags, pointers and
// versions first.
struct alignas(64) BodyBinding {
  Rigidbody* rb = nullptr;
  std::unique_ptr<btRigidBody> body;
  Transform* transform = nullptr;  // the body's, kept so that the sync and the write-back read it at once
  uint64_t writtenVersion = 0;
  std::unique_ptr<btCompoundShape> compound;
  GameObject* owner = nullptr;  // the body's object, kept for contact delivery
  bool inWorld = false;
  bool structureDirty = true;
  bool propsDirty = true;
  bool compoundMoved = false;
  bool kinematic = false;  // as built
  bool hasSolids = false;
  bool queued = false;
  int serial = 0;  // its number among the world's bodies, never 0: stamped on its objects
  btTransform preStep = btTransform::getIdentity();
  ObjectTag tag;
  ReceiverCache receivers;
  std::vector<ColliderBinding*> solids;
};

// The passes over every collider and body each step are bound by memory
// once a level is long: its objects no longer stay in the core's cache from
// one step to the next. A pass asks for the objects some places ahead while
// it works on this one (a hint only: it changes no result).
inline constexpr size_t kPrefetchAhead = 8;
template <class T>
inline void Prefetch(const T* p, size_t bytes = sizeof(T)) {
  const char* c = reinterpret_cast<const char*>(p);
  for (size_t o = 0; o < bytes; o += 64) __builtin_prefetch(c + o);
}

// What the contact bookkeeping reads of a manifold: its first point's
// distance and, just after the point cache, its two objects and its count.
inline void PrefetchManifold(const btPersistentManifold* m) {
  const btManifoldPoint* points = &m->getContactPoint(0);
  __builtin_prefetch(&points->m_distance1);
  __builtin_prefetch(points + MANIFOLD_CACHE_SIZE);
}

inline btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Vec3 FromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline Quat FromBt(const btQuaternion& q) { return glm::normalize(Quat(q.w(), q.x(), q.y(), q.z())); }
inline bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

inline ObjectTag* TagOf(const btCollisionObject* o) {
  return o ? static_cast<ObjectTag*>(o->getUserPointer()) : nullptr;
}
inline ObjectTag* TagOf(const btBroadphaseProxy* p) {
  return TagOf(static_cast<const btCollisionObject*>(p->m_clientObject));
}

// Whether two Bullet objects are paired at all. The broadphase asks it of
// every pair it finds, so each object carries what the rule reads of its tag
// (Stamp) and nothing beyond the two objects is reached; the asserts build
// checks each stamp against its tag. Objects not stamped (not ours) pair
// with nothing.
bool PairWanted(const btCollisionObject& a, const btCollisionObject& b);
// Writes onto `o` what PairWanted reads of `tag`: again whenever the tag's
// role or body, or that body's solids or kind, change, and only while `o` is
// out of the world, so that no pair made under the old stamp outlives it.
void Stamp(btCollisionObject& o, const ObjectTag& tag);

struct PairFilter final : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    return PairWanted(*static_cast<const btCollisionObject*>(p0->m_clientObject),
                      *static_cast<const btCollisionObject*>(p1->m_clientObject));
  }
};

// Whether either object of a pair answers no contact: a trigger, or a proxy
// (which only meets triggers).
inline bool AnswersNoContact(const btCollisionObject& a, const btCollisionObject& b) {
  return !a.hasContactResponse() || !b.hasContactResponse();
}

class Dispatcher final : public btCollisionDispatcher {
 public:
  using btCollisionDispatcher::btCollisionDispatcher;
  // Every pair in the cache was wanted when the broadphase made it, and an
  // object is only stamped anew while it is out of the world, its pairs gone
  // with it: the narrow phase need not ask again each step (the asserts
  // build does).
  bool needsCollision(const btCollisionObject* o0, const btCollisionObject* o1) override {
    SAWDASH_ASSERT(PairWanted(*o0, *o1),
                   "a pair in the cache is no longer wanted: a stamp changed in the world");
    return true;
  }
  btPersistentManifold* getNewManifold(const btCollisionObject* b0, const btCollisionObject* b1) override;
  void releaseManifold(btPersistentManifold* manifold) override;
  // The manifolds with an object that answers no contact (a trigger, or a
  // proxy, which only meets triggers) on either side, in no order: contact
  // bookkeeping reads these and never the solids', most of the world's.
  const std::vector<btPersistentManifold*>& TriggerManifolds() const { return triggerManifolds_; }

 private:
  std::vector<btPersistentManifold*> triggerManifolds_;
  std::unordered_map<const btPersistentManifold*, size_t> triggerIndex_;
};

// Box triggers meet boxes by the separating-axis test (BoxesTouch): a trigger
// needs only to know whether it touches, and the full box-box contact, with
// up to four points refreshed every step, was a third of a crowded level's
// narrow phase. While they touch, such a pair keeps a manifold holding one
// point, so that the contact bookkeeping reads every trigger pair alike.
// Every other box pair, and a box inside a compound, goes to `fallback`.
struct TriggerBoxesCreateFunc final : btCollisionAlgorithmCreateFunc {
  btCollisionAlgorithmCreateFunc* fallback = nullptr;
  btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                 const btCollisionObjectWrapper* a,
                                                 const btCollisionObjectWrapper* b) override;
};

// Bullet's world, with its passes over every collision object walking the
// rigid bodies only. Every other object of ours is posed, and its box
// refreshed, by the sync, and kept ISLAND_SLEEPING (never active), so those
// passes only read it; and a body that turns kinematic is taken out and
// added again (BuildBody), so the bodies Bullet keeps as non-static are
// all there is to walk.
//
// Bullet walks those bodies eight times a step (kinematic velocities,
// gravity, damping and predicted pose, a prediction for continuous
// collision, boxes; then integration, motion states, forces), and a long
// level's bodies do not stay in the core's cache from one pass to the next.
// Here they are walked twice, each body taken through all its work at once:
// once before collision detection (with what the owner sets on it first,
// `BodyPasses::BeforeStep`) and once after the solver (with what the owner
// reads back, `AfterStep`). Nothing of one body's work reads another body,
// so the results are Bullet's own. Continuous collision and motion states,
// which we never use, are left out (the asserts build checks).
//
// Our bodies never sleep (DISABLE_DEACTIVATION), so the count of each
// body's time at rest is skipped too. Simulation islands are still built:
// the solver takes the bodies island by island, in groups small enough to
// stay in the core's cache through its iterations (one group of a long
// level's every body missed it on each iteration, twice the step's misses).
class DynamicsWorld final : public btDiscreteDynamicsWorld {
 public:
  struct BodyPasses {
    // Before Bullet's work on the body in the pass before collision detection.
    virtual void BeforeStep(BodyBinding& bb) = 0;
    // After the body was integrated to its new pose.
    virtual void AfterStep(BodyBinding& bb) = 0;

   protected:
    ~BodyPasses() = default;
  };

  DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                btCollisionConfiguration* config, BodyPasses& passes)
      : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config), passes_(passes) {}
  void updateAabbs() override;
  void applyGravity() override {}
  void clearForces() override {}
  void synchronizeMotionStates() override;

 protected:
  void saveKinematicState(btScalar timeStep) override;
  void predictUnconstraintMotion(btScalar) override {}
  void createPredictiveContacts(btScalar timeStep) override;
  void integrateTransforms(btScalar timeStep) override;
  void updateActivationState(btScalar timeStep) override;

 private:
  // The binding of body `i`, after asking for what the passes read of the
  // bodies some places ahead.
  BodyBinding& Binding(int i);
  BodyPasses& passes_;
};

// A hash of the chain of parents of `t`: a change means it was re-parented.
uint64_t AncestryOf(const Transform* t);

// Live colliders only: every record of a collider goes when it unregisters.
struct ContactRecord {
  uint64_t idA = 0, idB = 0;  // idA < idB
  Collider* a = nullptr;
  Collider* b = nullptr;
  // Neither side's objects have a behaviour (under behaviour epoch `epoch`
  // and the world's `attachments`): its events reach no one and are passed
  // over.
  bool quiet = false;
  uint64_t epoch = 0;
  uint64_t attachments = 0;
  bool operator<(const ContactRecord& o) const { return idA != o.idA ? idA < o.idA : idB < o.idB; }
  bool operator==(const ContactRecord& o) const { return idA == o.idA && idB == o.idB; }
};

inline ContactRecord MakeRecord(const ColliderBinding& x, const ColliderBinding& y) {
  if (x.id > y.id) return ContactRecord{y.id, x.id, y.collider, x.collider};
  return ContactRecord{x.id, y.id, x.collider, y.collider};
}

enum class ContactEvent : uint8_t { Enter, Stay, Exit };

struct PendingEvent {
  ContactEvent kind;
  Collider* a;
  Collider* b;
  bool quiet;
  uint64_t epoch;
};

inline constexpr float kDefaultMargin = 0.04f;
inline constexpr float kHullMargin = 0.005f;
inline constexpr float kMinExtent = 1e-4f;
inline constexpr int kMaxHullPoints = 64;
inline constexpr int kRebalanceLeaves = 64;

inline Collider* ColliderOf(const ObjectTag* t) { return t && t->collider ? t->collider->collider : nullptr; }

}  // namespace physics_detail

struct PhysicsWorld::Impl final : physics_detail::DynamicsWorld::BodyPasses {
  using BodyBinding = physics_detail::BodyBinding;
  using ColliderBinding = physics_detail::ColliderBinding;
  using ContactEvent = physics_detail::ContactEvent;
  using ContactRecord = physics_detail::ContactRecord;
  using ObjectTag = physics_detail::ObjectTag;
  using PendingEvent = physics_detail::PendingEvent;
  using ReceiverCache = physics_detail::ReceiverCache;

  Runtime& runtime;
  int hook = 0;
  btDefaultCollisionConfiguration config;
  physics_detail::Dispatcher dispatcher{&config};
  physics_detail::TriggerBoxesCreateFunc triggerBoxes;
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  physics_detail::DynamicsWorld world{&dispatcher, &broadphase, &solver, &config, *this};
  physics_detail::PairFilter filter;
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
  int lastBodySerial = 0;
  // Counts the colliders rebuilt or left without their rigid body: which
  // objects hear a collider's contacts may have changed.
  uint64_t attachmentChanges = 0;

  explicit Impl(Runtime& rt);
  ~Impl();

  // ---------------------------------------------------------------- bookkeeping
  void Queue(ColliderBinding& cb);
  void Queue(BodyBinding& bb);
  void TearDown(BodyBinding& bb);
  void RemoveObjects(ColliderBinding& cb);
  BodyBinding* FindBody(const Collider& c) const;

  // ---------------------------------------------------------------- shapes (ColliderShapes.cpp)
  // The points of a convex mesh collider's hull at unit scale, reduced to at
  // most about kMaxHullPoints; empty (with one warning) when the mesh has none.
  std::vector<btVector3> UnitHull(ColliderBinding& cb);
  std::unique_ptr<btCollisionShape> BuildShape(ColliderBinding& cb, const Vec3& scale);
  btTransform ColliderPose(const ColliderBinding& cb) const;
  static btTransform BodyPose(const BodyBinding& bb);
  static btTransform ShapePose(const ObjectTag& tag, const btCollisionObject& o);
  void AddObject(ColliderBinding& cb);
  void Rebuild(ColliderBinding& cb, BodyBinding* body, bool trigger, const Vec3& scale);

  // ---------------------------------------------------------------- bodies
  void ApplyProps(BodyBinding& bb);
  void BuildBody(BodyBinding& bb);
  // When code moved the body's transform since the body last read or wrote
  // it, the body takes that pose: a kinematic body travels there (Bullet
  // derives its velocity from the move); a dynamic one is teleported.
  static bool TakeMovedPose(BodyBinding& bb);
  // Structure and properties; for queries (not `forStep`) also the pose
  // code gave it and its box.
  void SyncBody(BodyBinding& bb, bool forStep);
  // Each step, in the world's pass before collision detection: the pose
  // code gave it and, for a dynamic body, its velocities.
  void BeforeStep(BodyBinding& bb) override;
  // Each step, once the body moved: its pose and velocities back to its
  // transform and component.
  void AfterStep(BodyBinding& bb) override;

  // ---------------------------------------------------------------- sync
  void SyncCollider(ColliderBinding& cb, bool checkAttachment);
  void Sync(bool forStep);

  // ---------------------------------------------------------------- step
  void BalanceBroadphase();

  // ---------------------------------------------------------------- trigger contacts (TriggerContacts.cpp)
  void CollectContacts();
  const std::vector<Behaviour*>& Receivers(ReceiverCache& cache, const GameObject* go) const;
  bool CallAll(ReceiverCache& cache, const GameObject* go, ContactEvent kind, Collider* other);
  // Whether no behaviour hears the contacts of `cb`: none on its object nor
  // on its rigid body's.
  bool Quiet(ColliderBinding& cb) const;
  bool Deliver(ContactEvent kind, Collider* self, Collider* other);
  void Dispatch();
  void DropContactsOf(const Collider* c);

  // ---------------------------------------------------------------- queries (ShapeQueries.cpp)
  static bool QuerySees(const ObjectTag* t, int layerMask);
  float Reach(const Vec3& origin);
  static bool RayAgainst(const ObjectTag& tag, const btCollisionObject& o, const btVector3& from,
                         const btVector3& dir, float maxT, float& t, btVector3& normal);
  bool SphereTouches(const ObjectTag& tag, const btCollisionObject& o, const btVector3& c, float r,
                     btCollisionObject& probe);
};

}  // namespace engine
