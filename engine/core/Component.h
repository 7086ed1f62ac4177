#pragma once
// Component: a part of a GameObject. Components list their designer-set fields
// once in Fields(visitor); that list drives the content loader, the copier used
// by Instantiate and the debug dump.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class GameObject;
class Transform;
class FieldVisitor;

class Component : public Object {
 public:
  ~Component() override;

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;
  /// The registered type name ("Rigidbody", "PlayerController").
  virtual const char* TypeName() const = 0;
  /// Designer-set fields, listed once: `v("speed", speed); v("target", target);`
  virtual void Fields(FieldVisitor&) {}
  /// Runs a named operation for designer hooks ("Open", "Finish"); false if unknown.
  virtual bool Call(std::string_view /*operation*/) { return false; }

  const std::string& name() const;
  const std::string& tag() const;
  bool CompareTag(const std::string& tag) const;

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

 protected:
  Component() = default;

 private:
  friend class GameObject;
  friend class Runtime;
  GameObject* gameObject_ = nullptr;
};

}  // namespace engine

/// Declares the type name inside a component class. Pair it with
/// SAWDASH_REGISTER_COMPONENT(T) in the .cpp so content can create it by name.
#define SAWDASH_COMPONENT(T)                   \
 public:                                       \
  static constexpr const char* kTypeName = #T; \
  const char* TypeName() const override { return kTypeName; }
