#pragma once
// The exact ray and sphere tests of the physics queries, one shape at a time
// in the shape's own frame (centred on it, its axes the frame's): what
// Physics::Raycast and Physics::OverlapSphere run on each collider the
// broadphase offers. Other shapes (convex meshes) go through Bullet.
//
//   float t; btVector3 n;
//   if (RayBox(origin, unitDir, halfExtents, t, n)) ...  // enters at origin + unitDir * t
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

namespace engine::physics_detail {

/// Where a ray from `o` along the unit direction `d` enters a box of half
/// extents `half`: distance `t` and the face normal `n`. False when it misses,
/// points away or starts inside.
bool RayBox(const btVector3& o, const btVector3& d, const btVector3& half, float& t, btVector3& n);
/// Entry into a sphere of radius `r` at `c`; false when it misses or starts inside.
bool RaySphere(const btVector3& o, const btVector3& d, const btVector3& c, float r, float& t, btVector3& n);
/// Entry into a capsule along `axis` (0 x, 1 y, 2 z): a segment of half
/// length `half` (the cylinder's) swept by radius `r`; false inside.
bool RayCapsule(const btVector3& o, const btVector3& d, int axis, float half, float r, float& t,
                btVector3& n);

/// Squared distance from `p` to the segment of half length `half` along `axis`.
float SegmentDistance2(const btVector3& p, int axis, float half);
/// Whether a sphere at `c` of radius `r` touches (or overlaps) a box of half extents `half`.
bool SphereTouchesBox(const btVector3& c, float r, const btVector3& half);
/// ... a sphere of radius `radius` at the origin.
bool SphereTouchesSphere(const btVector3& c, float r, float radius);
/// ... a capsule as in RayCapsule.
bool SphereTouchesCapsule(const btVector3& c, float r, int axis, float half, float radius);

/// Whether two boxes, posed by `a` and `b` with half extents `ha` and `hb`,
/// touch (or overlap): the separating-axis test, on both boxes' face normals
/// and the nine crossings of their edges.
bool BoxesTouch(const btTransform& a, const btVector3& ha, const btTransform& b, const btVector3& hb);

}  // namespace engine::physics_detail
