#pragma once
// Ref<T>: a handle to a scene object or component that reads as absent once
// the object is destroyed. Keep Refs (never raw pointers) across frames.
//
//   Ref<GManager> instance;          // a scene singleton
//   if (instance) instance->Finish();
#include <cstddef>
#include <memory>

#include "engine/core/Assert.h"
#include "engine/core/Object.h"

namespace engine {

/// The untyped part of a handle, used by the field reflection.
class RefBase {
 public:
  RefBase() = default;
  explicit RefBase(Object* o) { Reset(o); }

  bool IsSet() const { return obj_ != nullptr && life_ && life_->alive; }
  explicit operator bool() const { return IsSet(); }
  /// The object, or nullptr once destroyed.
  Object* GetObject() const { return IsSet() ? obj_ : nullptr; }
  void Reset(Object* o = nullptr) {
    obj_ = o;
    life_ = o ? o->Life() : nullptr;
  }

 protected:
  Object* obj_ = nullptr;
  std::shared_ptr<LifeFlag> life_;
};

template <class T>
class Ref : public RefBase {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : RefBase(p) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& o) : RefBase(o.get()) {}

  T* get() const { return IsSet() ? static_cast<T*>(obj_) : nullptr; }
  /// Reaching through a Ref asserts that it is set: test it (or get()) first
  /// where the object may be gone.
  T* operator->() const {
    SAWDASH_ASSERT(IsSet(),
                   obj_ ? "a Ref to a destroyed object was dereferenced" : "an empty Ref was dereferenced");
    return get();
  }
  T& operator*() const {
    SAWDASH_ASSERT(IsSet(),
                   obj_ ? "a Ref to a destroyed object was dereferenced" : "an empty Ref was dereferenced");
    return *get();
  }
  operator T*() const { return get(); }

  Ref& operator=(T* p) {
    Reset(p);
    return *this;
  }
  Ref& operator=(std::nullptr_t) {
    Reset();
    return *this;
  }
};

}  // namespace engine
