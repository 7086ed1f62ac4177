// Collider shapes: a collider's Bullet shape, built from its component and
// its object's scale, and the Bullet object that carries it into the world.
#include <BulletCollision/CollisionShapes/btShapeHull.h>

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

using namespace physics_detail;

// Collects the hull points in the mesh's own units, without the object's scale, so BuildShape can
// reuse them when only the scale changes. An empty result means that no vertex was finite.
std::vector<btVector3> PhysicsWorld::Impl::UnitHull(ColliderBinding& cb) {
  auto& mc = static_cast<MeshCollider&>(*cb.collider);
  auto hull = std::make_unique<btConvexHullShape>();
  if (mc.mesh())
    for (const Vec3& p : mc.mesh()->positions)
      if (Finite(p)) hull->addPoint(ToBt(p), false);
  if (hull->getNumPoints() == 0) {
    // An empty hull is not cached, so each rebuild comes back here; the flag keeps the warning
    // from repeating.
    if (!cb.warnedEmpty)
      Log::Warningf(
          "MeshCollider on '{}': the mesh has no usable vertices; the collider is left out of physics",
          mc.gameObject()->name());
    cb.warnedEmpty = true;
    return {};
  }
  // The points were added with the box update put off, so it is computed once here.
  hull->recalcLocalAabb();
  hull->optimizeConvexHull();
  hull->setMargin(kHullMargin);
  // Too many points are replaced by btShapeHull's coarser hull. Its vertices belong to the reducer
  // and are copied out before it goes away; if it yields none, the full set is used.
  if (hull->getNumPoints() > kMaxHullPoints) {
    btShapeHull reducer(hull.get());
    reducer.buildHull(0);
    const btVector3* reduced = reducer.getVertexPointer();
    if (reducer.numVertices() > 0) return std::vector<btVector3>(reduced, reduced + reducer.numVertices());
  }
  const btVector3* points = hull->getUnscaledPoints();
  return std::vector<btVector3>(points, points + hull->getNumPoints());
}

// Builds the shape at the given scale and sets cb.offset, the shape's centre relative to the
// object, scaled but not yet rotated. Sizes use the absolute scale, while the offset keeps the
// sign so that a mirrored object's centre changes sides: centre x 1 at scale -2 gives -2. Returns
// null for a mesh without usable points.
std::unique_ptr<btCollisionShape> PhysicsWorld::Impl::BuildShape(ColliderBinding& cb, const Vec3& scale) {
  Collider& c = *cb.collider;
  const Vec3 s = glm::abs(scale);
  cb.offset = Vec3(0.0f);
  switch (c.shape()) {
    case ColliderShape::Box: {
      auto& box = static_cast<BoxCollider&>(c);
      const Vec3 half = glm::max(glm::abs(box.size() * s) * 0.5f, Vec3(kMinExtent));
      auto shape = std::make_unique<btBoxShape>(ToBt(half));
      // Bullet counts a box's margin as part of its half extents, so a thin box needs a smaller
      // one: a smallest half extent of 0.02 allows at most 0.01.
      shape->setMargin(std::min(kDefaultMargin, 0.5f * std::min({half.x, half.y, half.z})));
      cb.offset = box.center() * scale;
      return shape;
    }
    case ColliderShape::Sphere: {
      auto& sphere = static_cast<SphereCollider&>(c);
      // The largest axis scale applies, so the shape stays a sphere: radius 0.5 at scale (1, 2, 3)
      // becomes 1.5.
      const float r = std::max(std::abs(sphere.radius()) * std::max({s.x, s.y, s.z}), kMinExtent);
      cb.offset = sphere.center() * scale;
      return std::make_unique<btSphereShape>(r);
    }
    case ColliderShape::Capsule: {
      auto& cap = static_cast<CapsuleCollider&>(c);
      const int axis = cap.direction() >= 0 && cap.direction() <= 2 ? cap.direction() : 1;
      const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
      const float r = std::max(std::abs(cap.radius()) * across, kMinExtent);
      // Bullet's capsule height runs between the cap centres, so both radii come off: height 2
      // with radius 0.5 leaves 1.
      const float cylinder = std::max(std::abs(cap.height()) * s[axis] - 2.0f * r, 0.0f);
      cb.offset = cap.center() * scale;
      if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
      if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
      return std::make_unique<btCapsuleShape>(r, cylinder);
    }
    case ColliderShape::ConvexMesh: {
      if (cb.hullPoints.empty()) cb.hullPoints = UnitHull(cb);
      if (cb.hullPoints.empty()) return nullptr;
      // A scaled hull is the hull of the scaled points (scaling keeps convexity).
      auto hull = std::make_unique<btConvexHullShape>();
      // The signed scale mirrors the points themselves. They are relative to the object's origin,
      // so the offset stays zero.
      const btVector3 by = ToBt(scale);
      for (const btVector3& p : cb.hullPoints) hull->addPoint(p * by, false);
      hull->recalcLocalAabb();
      hull->setMargin(kHullMargin);
      return hull;
    }
  }
  return nullptr;
}

// The scale is already in the shape and the offset, so the pose holds only rotation and position.
btTransform PhysicsWorld::Impl::ColliderPose(const ColliderBinding& cb) const {
  const Transform* t = cb.transform;
  const Quat q = t->rotation();
  return btTransform(ToBt(q), ToBt(t->position() + q * cb.offset));
}

btTransform PhysicsWorld::Impl::BodyPose(const BodyBinding& bb) {
  const Transform* t = bb.transform;
  return btTransform(ToBt(t->rotation()), ToBt(t->position()));
}

// Where the physics world has a collider's shape now.
btTransform PhysicsWorld::Impl::ShapePose(const ObjectTag& tag, const btCollisionObject& o) {
  // A compound's first child is the collider the body stands for only when the body has a single
  // solid, the case in which BuildBody sets tag.collider.
  if (tag.role == Role::Body && tag.body->compound)
    return o.getWorldTransform() * tag.body->compound->getChildTransform(0);
  return o.getWorldTransform();
}

void PhysicsWorld::Impl::AddObject(ColliderBinding& cb) {
  if (cb.objectInWorld || !cb.object) return;
  const btTransform pose = ColliderPose(cb);
  // The pose goes in before the object joins, because Bullet computes its broadphase box on
  // joining.
  cb.object->setWorldTransform(pose);
  cb.object->setInterpolationWorldTransform(pose);
  // Bullet's own groups and masks let everything through; the world's overlap filter callback
  // chooses the pairs.
  world.addCollisionObject(cb.object.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
  cb.objectInWorld = true;
}

// Rebuilds the shape and everything derived from the collider's attachment. RemoveObjects has to
// run before cb.body changes, as it uses the old body to leave its list of solids, and Stamp
// requires the object to be out of the world.
void PhysicsWorld::Impl::Rebuild(ColliderBinding& cb, BodyBinding* body, bool trigger, const Vec3& scale) {
  RemoveObjects(cb);
  ++attachmentChanges;
  cb.needsRebuild = false;
  cb.body = body;
  cb.trigger = trigger;
  cb.scale = scale;
  // SyncCollider compares this hash of the parents to notice re-parenting without searching for a
  // body on each move.
  cb.ancestry = AncestryOf(cb.transform);
  cb.tag.collider = &cb;
  cb.tag.body = body;
  cb.tag.role = trigger ? Role::Trigger : (body ? Role::Proxy : Role::Static);
  // The old shape may have sat in a body's compound: RemoveObjects tore that down first.
  cb.shape = BuildShape(cb, scale);
  cb.poseVersion = cb.transform->Version();
  if (!cb.shape) return;
  if (!cb.object) cb.object = std::make_unique<btCollisionObject>();
  btCollisionObject& o = *cb.object;
  o.setCollisionShape(cb.shape.get());
  o.setUserPointer(&cb.tag);
  // Pairing reads the stamp rather than the tag, so it is set once the tag is complete and before
  // the object can join.
  Stamp(o, cb.tag);
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  // Triggers and proxies are detected but push nothing: a body's solids collide through the body
  // itself.
  if (cb.tag.role != Role::Static)
    flags = (body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT) |
            btCollisionObject::CF_NO_CONTACT_RESPONSE;
  o.setCollisionFlags(flags);
  // Never "active" for Bullet: its box is kept up to date by SyncCollider.
  o.forceActivationState(ISLAND_SLEEPING);
  // The collider joins the list before TearDown, which resets the state of each listed solid and
  // queues the body. Sync handles bodies after colliders, so BuildBody runs in the same sync; it
  // adds this object only when the body has several solids, since a single one is represented by
  // the body.
  if (cb.tag.role == Role::Proxy) {
    // The body decides, when it is built, whether this object joins the world.
    body->solids.push_back(&cb);
    cb.solid = true;
    TearDown(*body);
  } else {
    AddObject(cb);
  }
}

}  // namespace engine
