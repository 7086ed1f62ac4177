#pragma once
// Scene singletons keep a static Ref<T> instance. A new scene's manager claims
// it even though the static still names the previous scene's (destroyed) one;
// a second live manager destroys its own object.
//
//   void GManager::Awake() { if (!ClaimInstance(instance, this)) return; ... }
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"

namespace engine {

template <class T>
bool ClaimInstance(Ref<T>& instance, T* self) {
  if (instance && instance.get() != self) {
    Runtime::Current().Destroy(self->gameObject());
    return false;
  }
  instance = self;
  return true;
}

}  // namespace engine
