/*
 * Stores each node's pose relative to its parent and derives the world pose on demand. Local
 * setters mark the subtree dirty, and the next world read rebuilds the cached matrix and rotation,
 * asking the parent first. World-space setters convert into the parent's space and end in the
 * local setters. SetParent also moves the tree to its new root's scene and tells the Runtime when
 * the active state changed.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

namespace engine {

// Does not stop at nodes already dirty: each change must raise the version of the whole subtree,
// even if nobody read the world pose in between.
void Transform::MarkDirty() {
  dirty_ = true;
  ++version_;
  for (Transform* c : children_) c->MarkDirty();
}

void Transform::UpdateWorld() const {
  if (!dirty_) return;
  Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
               glm::scale(Mat4(1.0f), localScale_);
  if (parent_) {
    world_ = parent_->localToWorldMatrix() * local;
    // Rotation is composed from quaternions, not extracted from the matrix, which may carry scale
    // and shear; normalizing keeps rounding errors from piling up down the chain.
    worldRotation_ = glm::normalize(parent_->rotation() * localRotation_);
  } else {
    world_ = local;
    worldRotation_ = localRotation_;
  }
  dirty_ = false;
}

const Mat4& Transform::localToWorldMatrix() const {
  UpdateWorld();
  return world_;
}
Mat4 Transform::worldToLocalMatrix() const {
  const Mat4& m = localToWorldMatrix();
  // A uniform world scale of 0.001 has determinant 1e-9 and takes the plain inverse; 0.00001 gives
  // 1e-15 and falls through.
  if (std::fabs(glm::determinant(m)) > 1e-12f) return glm::inverse(m);
  // A zero scale on the way up (a pop-out tween's end) makes the matrix
  // singular and its inverse NaN, which SetPosition would store for good.
  // Undo the pose instead, with the collapsed axes mapped to 0.
  const Vec3 s = lossyScale();
  // A world scale of (2, 0, 1) gives the factors (0.5, 0, 1).
  auto inv = [](float v) { return std::fabs(v) > 1e-6f ? 1.0f / v : 0.0f; };
  return glm::scale(Mat4(1.0f), Vec3(inv(s.x), inv(s.y), inv(s.z))) *
         glm::mat4_cast(glm::inverse(rotation())) * glm::translate(Mat4(1.0f), -position());
}

uint64_t Transform::Version() const { return version_; }

void Transform::SetLocalPosition(const Vec3& p) {
  localPosition_ = p;
  MarkDirty();
}
void Transform::SetLocalRotation(const Quat& q) {
  localRotation_ = glm::normalize(q);
  MarkDirty();
}
void Transform::SetLocalScale(const Vec3& s) {
  localScale_ = s;
  MarkDirty();
}

Vec3 Transform::position() const { return Vec3(localToWorldMatrix()[3]); }
void Transform::SetPosition(const Vec3& p) {
  // Under a parent with a collapsed axis, the local coordinate on that axis becomes 0.
  SetLocalPosition(parent_ ? Vec3(parent_->worldToLocalMatrix() * Vec4(p, 1.0f)) : p);
}
Quat Transform::rotation() const {
  UpdateWorld();
  return worldRotation_;
}
void Transform::SetRotation(const Quat& q) {
  SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}
void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
  SetPosition(p);
  SetRotation(q);
}
// Multiplies the scales axis by axis and ignores rotations between the levels, so it is only
// approximate when a rotated child sits under a non-uniformly scaled parent.
Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  for (Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
  return s;
}

Vec3 Transform::forward() const { return rotation() * math::kForward; }
Vec3 Transform::right() const { return rotation() * math::kRight; }
Vec3 Transform::up() const { return rotation() * math::kUp; }

void Transform::LookAt(const Vec3& target, const Vec3& worldUp) {
  const Vec3 d = target - position();
  // A target closer than about 1e-6 units gives no usable direction, so the rotation is kept.
  if (glm::dot(d, d) < 1e-12f) return;
  SetRotation(math::LookRotation(d, worldUp));
}

void Transform::Translate(const Vec3& delta, bool local) {
  SetPosition(position() + (local ? rotation() * delta : delta));
}
void Transform::Rotate(const Vec3& degrees, bool local) {
  const Quat r = math::Euler(degrees);
  if (local) {
    // Multiplying on the right turns about the object's own axes; on the left, as below, about the
    // world axes.
    SetLocalRotation(localRotation_ * r);
  } else {
    SetRotation(r * rotation());
  }
}
void Transform::RotateAround(const Vec3& point, const Vec3& axis, float degrees) {
  const Quat r = glm::angleAxis(degrees * math::kDeg2Rad, glm::normalize(axis));
  // Rotates the offset from the pivot: half a turn about Y around the origin takes (2, 0, 0) to
  // (-2, 0, 0).
  SetPosition(point + r * (position() - point));
  SetRotation(r * rotation());
}

Vec3 Transform::TransformPoint(const Vec3& p) const { return Vec3(localToWorldMatrix() * Vec4(p, 1.0f)); }
Vec3 Transform::InverseTransformPoint(const Vec3& p) const {
  return Vec3(worldToLocalMatrix() * Vec4(p, 1.0f));
}
Vec3 Transform::TransformDirection(const Vec3& d) const { return rotation() * d; }
Vec3 Transform::InverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }
Vec3 Transform::TransformVector(const Vec3& v) const { return Vec3(localToWorldMatrix() * Vec4(v, 0.0f)); }

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == ancestor) return true;
  return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  assert(!(parent && parent->IsChildOf(this)) && "SetParent would make a cycle");
  // Where asserts are compiled out, a cycle is still refused, as the recursive walks over children
  // would never end.
  if (parent && parent->IsChildOf(this)) return;
  // The world pose must be read before relinking, since afterwards it would be computed through
  // the new parent.
  const Vec3 wp = position();
  const Quat wr = rotation();
  const Vec3 ws = lossyScale();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  // An object detached to no parent stays in the scene it was in.
  if (Scene* to = parent_ ? parent_->gameObject()->scene() : nullptr; to && to != gameObject()->scene())
    Scene::MoveSubtree(gameObject(), to);
  if (worldPositionStays) {
    const Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1.0f);
    // A world scale of 6 under a parent scale of 2 becomes a local 3. Where the parent's scale is
    // 0, the world value is kept to avoid dividing by zero.
    localScale_ =
        Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z);
    MarkDirty();
    SetRotation(wr);
    SetPosition(wp);
  } else {
    MarkDirty();
  }
  GameObject* go = gameObject();
  // The old state is taken before the refresh so that the Runtime hears only of real changes;
  // without a parent, the hierarchy above counts as active.
  const bool was = go->activeInHierarchy();
  go->RefreshActiveInHierarchy(parent_ ? parent_->gameObject()->activeInHierarchy() : true);
  if (was != go->activeInHierarchy() && Runtime::HasCurrent()) Runtime::Current().OnActiveChanged(go, was);
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& s = parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& s = parent_->children_;
  std::erase(s, this);
  // The index counts among the remaining siblings: moving A to 2 in A, B, C leaves B, C and then
  // yields B, C, A.
  index = std::clamp(index, 0, static_cast<int>(s.size()));
  s.insert(s.begin() + index, this);
}

void Transform::SetAsLastSibling() {
  // The count still includes this child, so it is one too high after the removal and gets clamped
  // to the end.
  SetSiblingIndex(parent_ ? static_cast<int>(parent_->children_.size()) : 0);
}

Transform* Transform::Find(std::string_view path) const {
  const size_t slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  for (Transform* c : children_) {
    if (!c->IsAlive() || c->gameObject()->name() != head) continue;
    if (slash == std::string_view::npos) return c;
    // When several children share the name, a failed search below one goes on with the next.
    if (Transform* t = c->Find(path.substr(slash + 1))) return t;
  }
  return nullptr;
}

void Transform::Fields(FieldVisitor& v) {
  v("localPosition", localPosition_);
  v("localRotation", localRotation_);
  v("localScale", localScale_);
  // The visitor gets the fields directly, bypassing the setters, so the cached world pose is
  // marked stale here in case it wrote to them.
  MarkDirty();
}

}  // namespace engine
