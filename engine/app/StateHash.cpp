/*
 * Folds values into one running 64-bit word, each Add ending in Bytes, which updates h_ and
 * returns the object for chaining. The result depends on the order of the calls and on each
 * value's width, so two runs compare only if they add the same things in the same sequence.
 */
#include "engine/app/StateHash.h"

#include <fmt/format.h>

#include <cstring>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/services/KeyValueStore.h"

namespace engine {

StateHash& StateHash::Bytes(const void* data, size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    h_ ^= p[i];
    h_ *= 1099511628211ull;
  }
  return *this;
}

StateHash& StateHash::Add(int64_t v) { return Bytes(&v, sizeof v); }

StateHash& StateHash::Add(float v) {
  // -0 equals 0, so this turns -0 into +0, whose bits differ.
  if (v == 0.0f) v = 0.0f;
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return Bytes(&bits, sizeof bits);
}

StateHash& StateHash::Add(double v) {
  if (v == 0.0) v = 0.0;
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return Bytes(&bits, sizeof bits);
}

StateHash& StateHash::Add(std::string_view text) {
  // The length first, so that ("ab", "c") and ("a", "bc") differ.
  Add(static_cast<int64_t>(text.size()));
  return Bytes(text.data(), text.size());
}

StateHash& StateHash::AddScene(Runtime& rt) {
  // Active scene first, then persistent: swapping them would change the hash.
  for (Scene* scene : {&rt.activeScene(), &rt.persistentScene()}) {
    Add(scene->name());
    for (GameObject* go : scene->Objects()) {
      Add(go->name()).Add(go->activeSelf());
      Add(go->transform()->position());
    }
  }
  return *this;
}

StateHash& StateHash::AddStore(const KeyValueStore& store) {
  for (const KeyValueStore::Entry& e : store.Entries()) Add(e.key).Add(e.type).Add(e.value);
  return *this;
}

std::string StateHash::Hex() const { return fmt::format("{:016x}", h_); }

}  // namespace engine
