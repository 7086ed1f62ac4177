/*
 * Answers ray and sphere-overlap queries against the colliders in the physics world. Each query
 * syncs the world, lets the broadphase pick candidates by bounding box, drops those the layer mask
 * excludes, and tests the rest exactly. Boxes, spheres and capsules are solved by formula in the
 * shape's own frame, while other shapes go through Bullet's narrow phase. Raycast keeps the
 * nearest hit, and OverlapSphere returns a sorted list without duplicates.
 */
#include "engine/physics/ShapeQueries.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

namespace physics_detail {

// Treats the box as three pairs of parallel planes: the ray is inside once it has entered the last
// pair and until it leaves the first. From (-5,0,0) along +x with half extents of 1, the x pair
// gives 4 to 6, so t = 4 and the normal is (-1,0,0).
bool RayBox(const btVector3& o, const btVector3& d, const btVector3& half, float& t, btVector3& n) {
  float enter = -std::numeric_limits<float>::infinity();
  float exit = std::numeric_limits<float>::infinity();
  int axis = -1;
  bool inside = true;
  for (int i = 0; i < 3; ++i) {
    if (std::abs(o[i]) > half[i]) inside = false;
    // A ray parallel to these planes never crosses them, and dividing by d[i] would blow up. It
    // misses if it runs outside them; otherwise this axis sets no limit.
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
  // A start inside the box is no hit, and a negative entry means the box lies behind the origin.
  // An axis of -1 means no plane was crossed, as with a zero direction.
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
  // The origin is outside by now, so a ray heading away from the centre cannot hit.
  if (b > 0) return false;
  // Solves t² + 2bt + cc = 0, which holds only for a unit d. From 5 units away straight at a
  // sphere of radius 1: b = -5, cc = 24, disc = 1, so t = 5 - 1 = 4.
  const float disc = b * b - cc;
  if (disc < 0) return false;
  t = -b - std::sqrt(disc);
  n = (m + d * t) / r;
  return t >= 0;
}

// A capsule is a cylinder side closed by a sphere at each end, and the nearest entry into the
// three parts wins. half runs from the middle to a sphere's centre, so the round ends reach r
// further.
bool RayCapsule(const btVector3& o, const btVector3& d, int axis, float half, float r, float& t,
                btVector3& n) {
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
  // A ray along the axis never crosses the side and can only enter through an end sphere.
  if (A > 1e-12f) {
    const float B = o[u] * d[u] + o[v] * d[v];
    const float C = o[u] * o[u] + o[v] * o[v] - r * r;
    const float disc = B * B - A * C;
    if (disc >= 0) {
      const float tc = (-B - std::sqrt(disc)) / A;
      const float h = o[axis] + d[axis] * tc;
      // The formula is for an endless cylinder; a crossing beyond the segment's ends is left to
      // the spheres.
      if (tc >= 0 && h >= -half && h <= half) {
        best = tc;
        btVector3 p = o + d * tc;
        p[axis] = 0;
        bestN = p / r;
        hit = true;
      }
    }
  }
  // The half of each sphere that lies within the capsule needs no special case: a ray from outside
  // crosses the outer surface first, at a smaller t.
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

// Squared distance from p to the segment, found by clamping p onto it. With axis 1, half 2 and p =
// (3,5,0), the nearest point is (0,2,0) and the result 9 + 9 = 18.
float SegmentDistance2(const btVector3& p, int axis, float half) {
  btVector3 q(0, 0, 0);
  q[axis] = std::clamp(p[axis], -half, half);
  return (p - q).length2();
}

// Clamping the centre to the box gives the box's nearest point. A centre inside clamps to itself,
// so the distance is zero and it touches; bare contact counts as well.
bool SphereTouchesBox(const btVector3& c, float r, const btVector3& half) {
  const btVector3 q(std::clamp(c.x(), -half.x(), half.x()), std::clamp(c.y(), -half.y(), half.y()),
                    std::clamp(c.z(), -half.z(), half.z()));
  return (c - q).length2() <= r * r;
}

bool SphereTouchesSphere(const btVector3& c, float r, float radius) {
  const float rr = r + radius;
  return c.length2() <= rr * rr;
}

// A capsule is all points within radius of its segment, so the spheres' rule applies, measured
// from the segment instead of a centre.
bool SphereTouchesCapsule(const btVector3& c, float r, int axis, float half, float radius) {
  const float rr = r + radius;
  return SegmentDistance2(c, axis, half) <= rr * rr;
}

// Separating axis test: two boxes are apart exactly when their projections leave a gap on one of
// 15 axes, namely three face directions of each box and nine edge cross products. The first gap
// found settles it.
bool BoxesTouch(const btTransform& a, const btVector3& ha, const btTransform& b, const btVector3& hb) {
  // In a's frame: b's axes (the columns of r) and the centres' offset.
  const btMatrix3x3 r = a.getBasis().transposeTimes(b.getBasis());
  // In Bullet, a vector times a matrix applies the transpose, which turns the world offset into
  // a's frame.
  const btVector3 t = (b.getOrigin() - a.getOrigin()) * a.getBasis();
  // A little slack on every |r|, so that near-parallel edges, whose crossing
  // is close to zero, cannot separate boxes that touch.
  constexpr float kSlack = 1e-6f;
  float ar[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) ar[i][j] = std::abs(r[i][j]) + kSlack;
  for (int i = 0; i < 3; ++i)
    if (std::abs(t[i]) > ha[i] + hb[0] * ar[i][0] + hb[1] * ar[i][1] + hb[2] * ar[i][2]) return false;
  // The same test along b's axes: the offset is projected onto column j of r, and a's extents are
  // added up through ar.
  for (int j = 0; j < 3; ++j) {
    const float d = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
    if (std::abs(d) > ha[0] * ar[0][j] + ha[1] * ar[1][j] + ha[2] * ar[2][j] + hb[j]) return false;
  }
  // Axis i of a crossed with axis j of b. Each box reaches along it only with its two other
  // extents, and the axis needs no normalizing because both sides of the comparison scale alike.
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      const float reachA = ha[i1] * ar[i2][j] + ha[i2] * ar[i1][j];
      const float reachB = hb[j1] * ar[i][j2] + hb[j2] * ar[i][j1];
      if (std::abs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > reachA + reachB) return false;
    }
  }
  return true;
}

}  // namespace physics_detail

using namespace physics_detail;

// ---------------------------------------------------------------- one collider

bool PhysicsWorld::Impl::QuerySees(const ObjectTag* t, int layerMask) {
  // The binding keeps the collider's object: the component itself is not read.
  const ColliderBinding* cb = t ? t->collider : nullptr;
  return cb && cb->collider && Physics::InMask(layerMask, cb->owner->layer());
}

// A length that reaches past everything in the world from `origin`.
float PhysicsWorld::Impl::Reach(const Vec3& origin) {
  btVector3 lo, hi;
  broadphase.getBroadphaseAabb(lo, hi);
  // Takes the farther bound on each axis, so the length covers the farthest corner. From the
  // origin with bounds of -3 to 4 on each axis this is (4,4,4), about 6.93, plus 1 for margin.
  const Vec3 far = glm::max(glm::abs(origin - FromBt(lo)), glm::abs(origin - FromBt(hi)));
  const float r = glm::length(far) + 1.0f;
  return std::isfinite(r) ? std::min(r, 1e7f) : 1e7f;
}

// Entry of the ray into one collider: distance along the unit direction.
bool PhysicsWorld::Impl::RayAgainst(const ObjectTag& tag, const btCollisionObject& o, const btVector3& from,
                                    const btVector3& dir, float maxT, float& t, btVector3& normal) {
  const ColliderBinding& cb = *tag.collider;
  const btCollisionShape* shape = cb.shape.get();
  const btTransform pose = ShapePose(tag, o);
  const btVector3 lo = pose.invXform(from);
  // A rotation's transpose is its inverse. The direction keeps its unit length, so a local t is
  // also the world distance.
  const btVector3 ld = pose.getBasis().transpose() * dir;
  btVector3 ln;
  bool hit = false;
  switch (shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE:
      hit = RayBox(lo, ld, static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(), t, ln);
      break;
    case SPHERE_SHAPE_PROXYTYPE:
      hit =
          RaySphere(lo, ld, btVector3(0, 0, 0), static_cast<const btSphereShape*>(shape)->getRadius(), t, ln);
      break;
    case CAPSULE_SHAPE_PROXYTYPE: {
      auto* cap = static_cast<const btCapsuleShape*>(shape);
      hit = RayCapsule(lo, ld, cap->getUpAxis(), cap->getHalfHeight(), cap->getRadius(), t, ln);
      break;
    }
    default: {
      // Bullet reports the hit as a fraction of the segment from start to maxT, so a fraction of
      // 0.25 with maxT 20 means a distance of 5.
      const btVector3 to = from + dir * maxT;
      btCollisionWorld::ClosestRayResultCallback r(from, to);
      btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                      btTransform(btQuaternion::getIdentity(), to),
                                      const_cast<btCollisionObject*>(&o), shape, pose, r);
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
bool PhysicsWorld::Impl::SphereTouches(const ObjectTag& tag, const btCollisionObject& o, const btVector3& c,
                                       float r, btCollisionObject& probe) {
  const ColliderBinding& cb = *tag.collider;
  const btCollisionShape* shape = cb.shape.get();
  const btTransform pose = ShapePose(tag, o);
  const btVector3 lc = pose.invXform(c);
  switch (shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE:
      return SphereTouchesBox(lc, r, static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin());
    case SPHERE_SHAPE_PROXYTYPE:
      return SphereTouchesSphere(lc, r, static_cast<const btSphereShape*>(shape)->getRadius());
    case CAPSULE_SHAPE_PROXYTYPE: {
      auto* cap = static_cast<const btCapsuleShape*>(shape);
      return SphereTouchesCapsule(lc, r, cap->getUpAxis(), cap->getHalfHeight(), cap->getRadius());
    }
    // Other shapes are tested with the probe object, whose sphere and position must match r and c.
    default: {
      struct Touch final : btCollisionWorld::ContactResultCallback {
        bool touching = false;
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                                 const btCollisionObjectWrapper*, int, int) override {
          // Contact points can also be reported across a small gap, so only zero or negative
          // distances count as touching.
          if (cp.getDistance() <= 0) touching = true;
          return 0;
        }
      } touch;
      world.contactPairTest(&probe, const_cast<btCollisionObject*>(&o), touch);
      return touch.touching;
    }
  }
}

// ---------------------------------------------------------------- the world

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                           int layerMask) {
  Impl& m = *impl_;
  // NaN fails the comparison and is refused, while an infinite maxDistance passes and is replaced
  // by Reach below. On failure hit is left as it was.
  if (!Finite(origin) || !Finite(direction) || !(maxDistance > 0)) return false;
  const float len = glm::length(direction);
  if (!(len > 1e-12f)) return false;
  // Must come before Reach and the ray test, as both read the broadphase.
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
      // best is passed as the limit, so it shrinks with each nearer hit. Ties are let through for
      // the id rule below to decide.
      if (Impl::RayAgainst(*tag, *static_cast<const btCollisionObject*>(proxy->m_clientObject), from, dir,
                           best, t, n) &&
          t <= best) {
        // Equal distances go to the earlier collider, whatever the tree's order.
        if (t == best && bestTag && bestTag->collider->id < tag->collider->id) return true;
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
    // A large number stands in for 1/0, since infinity times zero in the box tests would give NaN.
    cb.m_rayDirectionInverse[i] = cb.dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1.0f / cb.dir[i];
    cb.m_signs[i] = cb.m_rayDirectionInverse[i] < 0;
  }
  // This limit stays at the full reach while best shrinks, so farther candidates may still arrive
  // and are turned down in process.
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
  // Cleared before the checks, so bad input leaves an empty list and not the last call's results.
  results.clear();
  if (!Finite(center) || !(radius >= 0) || !std::isfinite(radius)) return 0;
  m.Sync(false);
  // A radius of zero is allowed and asks about a point; it is raised to the smallest extent to
  // keep the probe sphere from being empty.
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
      if (impl->SphereTouches(*tag, *static_cast<const btCollisionObject*>(proxy->m_clientObject), c, r,
                              *probe))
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
  // The search box also takes in colliders near its corners, beyond the sphere; SphereTouches
  // rejects those.
  m.broadphase.aabbTest(cb.c - btVector3(r, r, r), cb.c + btVector3(r, r, r), cb);
  // Sorting by id makes the order independent of the broadphase tree, and puts repeats of a
  // collider side by side, which std::unique needs to remove them.
  std::sort(results.begin(), results.end(),
            [](const Collider* a, const Collider* b) { return a->InstanceId() < b->InstanceId(); });
  results.erase(std::unique(results.begin(), results.end()), results.end());
  return results.size();
}

}  // namespace engine
