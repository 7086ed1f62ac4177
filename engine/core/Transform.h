#pragma once
// Transform: position, rotation and scale of a GameObject, relative to its
// parent. World values are derived and cached; setting any local value marks
// the subtree dirty.
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Transform final : public Component {
  SAWDASH_COMPONENT(Transform)
 public:
  Transform* parent() const { return parent_; }
  /// Re-parents. With worldPositionStays the world pose is kept (the local
  /// values change); otherwise the local values are kept.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  /// Detaches from the parent keeping the world pose.
  void DetachFromParent() { SetParent(nullptr, true); }
  Transform* root();

  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const { return children_.at(static_cast<size_t>(index)); }
  const std::vector<Transform*>& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  /// A descendant by name, or a path of names separated by '/'.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform* ancestor) const;

  const Vec3& localPosition() const { return localPosition_; }
  void SetLocalPosition(const Vec3& p);
  const Quat& localRotation() const { return localRotation_; }
  void SetLocalRotation(const Quat& q);
  const Vec3& localScale() const { return localScale_; }
  void SetLocalScale(const Vec3& s);
  Vec3 localEulerAngles() const { return math::EulerAngles(localRotation_); }
  void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(math::Euler(degrees)); }

  Vec3 position() const;
  void SetPosition(const Vec3& p);
  Quat rotation() const;
  void SetRotation(const Quat& q);
  Vec3 eulerAngles() const { return math::EulerAngles(rotation()); }
  void SetEulerAngles(const Vec3& degrees) { SetRotation(math::Euler(degrees)); }
  /// World scale, ignoring skew.
  Vec3 lossyScale() const;
  void SetPositionAndRotation(const Vec3& p, const Quat& q);

  Vec3 forward() const;
  Vec3 right() const;
  Vec3 up() const;
  /// Turns so that forward points at `target` (world point).
  void LookAt(const Vec3& target, const Vec3& worldUp = math::kUp);
  void LookAt(const Transform& target, const Vec3& worldUp = math::kUp) {
    LookAt(target.position(), worldUp);
  }

  /// Moves by `delta` in world space (or in local axes when `local`).
  void Translate(const Vec3& delta, bool local = false);
  /// Rotates by Euler degrees in local space (or world space when `!local`).
  void Rotate(const Vec3& degrees, bool local = true);
  void RotateAround(const Vec3& point, const Vec3& axis, float degrees);

  const Mat4& localToWorldMatrix() const;
  Mat4 worldToLocalMatrix() const;
  Vec3 TransformPoint(const Vec3& p) const;
  Vec3 InverseTransformPoint(const Vec3& p) const;
  Vec3 TransformDirection(const Vec3& d) const;  ///< rotation only
  Vec3 InverseTransformDirection(const Vec3& d) const;
  Vec3 TransformVector(const Vec3& v) const;  ///< rotation and scale

  /// Bumped on every change of this transform or an ancestor; lets systems
  /// (physics, render) skip unchanged objects.
  uint64_t Version() const;

  void Fields(FieldVisitor& v) override;

 private:
  friend class GameObject;
  friend class Runtime;
  void MarkDirty();
  void UpdateWorld() const;

  // What a check for change reads (the version, the parent chain, the
  // scale) comes first and together, then the pose: systems that poll every
  // transform each step touch one or two cache lines of each.
  Transform* parent_ = nullptr;
  mutable uint64_t version_ = 1;
  Vec3 localScale_{1.0f};
  mutable bool dirty_ = true;
  Vec3 localPosition_{0.0f};
  Quat localRotation_{1, 0, 0, 0};
  mutable Quat worldRotation_{1, 0, 0, 0};
  mutable Mat4 world_{1.0f};
  std::vector<Transform*> children_;
};

}  // namespace engine
