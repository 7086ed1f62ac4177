#pragma once
// Field reflection. Every component lists its designer-set fields once:
//
//   void Fields(FieldVisitor& v) override {
//     v("sideSpeed", sideSpeed);
//     v("target", target);            // Ref<GameObject> or Ref<SomeComponent>
//     v("levels", levels);            // std::vector of any field type
//     v("gate", gateData);            // a struct with its own Fields(v)
//   }
//
// Visitors: the JSON loader (content), the copier behind Instantiate, the
// debug dump. Inside a list the element name is nullptr.
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

/// How a Ref field accepts an object: returns what the field should hold for
/// `candidate` (a GameObject or a component), or nullptr if it does not fit.
struct RefType {
  Object* (*resolve)(Object* candidate);
  const char* name;  ///< "GameObject" or the component's type name, for messages
};

template <class T>
Object* ResolveRef(Object* candidate) {
  if (!candidate) return nullptr;
  if constexpr (std::is_same_v<T, GameObject>) {
    if (auto* go = dynamic_cast<GameObject*>(candidate)) return go;
    if (auto* c = dynamic_cast<Component*>(candidate)) return c->gameObject();
    return nullptr;
  } else {
    if (auto* t = dynamic_cast<T*>(candidate)) return t;
    if (auto* go = dynamic_cast<GameObject*>(candidate)) return go->template GetComponent<T>();
    if (auto* c = dynamic_cast<Component*>(candidate)) return c->gameObject()->template GetComponent<T>();
    return nullptr;
  }
}

template <class T>
const char* RefTypeName() {
  if constexpr (std::is_same_v<T, GameObject>) {
    return "GameObject";
  } else if constexpr (requires { T::kTypeName; }) {
    return T::kTypeName;
  } else {
    return "Component";
  }
}

template <class T>
concept HasFields = requires(T& t, class FieldVisitor& v) {
  t.Fields(v);
};

class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;

  virtual void Visit(const char* name, bool& v) = 0;
  virtual void Visit(const char* name, int& v) = 0;
  virtual void Visit(const char* name, float& v) = 0;
  virtual void Visit(const char* name, std::string& v) = 0;
  virtual void Visit(const char* name, Vec2& v) = 0;
  virtual void Visit(const char* name, Vec3& v) = 0;
  virtual void Visit(const char* name, Vec4& v) = 0;
  virtual void Visit(const char* name, Quat& v) = 0;
  virtual void VisitRef(const char* name, RefBase& r, const RefType& type) = 0;
  /// Enters a list. `count` holds the current size; a loader sets it to the
  /// stored size. Returns false to skip the list (no elements are visited).
  virtual bool BeginList(const char* name, size_t& count) = 0;
  virtual void EndList() = 0;
  /// Enters a nested struct; false skips it.
  virtual bool BeginStruct(const char* name) = 0;
  virtual void EndStruct() = 0;

  void operator()(const char* n, bool& v) { Visit(n, v); }
  void operator()(const char* n, int& v) { Visit(n, v); }
  void operator()(const char* n, float& v) { Visit(n, v); }
  void operator()(const char* n, std::string& v) { Visit(n, v); }
  void operator()(const char* n, Vec2& v) { Visit(n, v); }
  void operator()(const char* n, Vec3& v) { Visit(n, v); }
  void operator()(const char* n, Vec4& v) { Visit(n, v); }
  void operator()(const char* n, Quat& v) { Visit(n, v); }
  template <class E>
  requires std::is_enum_v<E>
  void operator()(const char* n, E& v) {
    int i = static_cast<int>(v);
    Visit(n, i);
    v = static_cast<E>(i);
  }
  template <class T>
  void operator()(const char* n, Ref<T>& r) {
    static const RefType type{&ResolveRef<T>, RefTypeName<T>()};
    VisitRef(n, r, type);
  }
  template <class T>
  void operator()(const char* n, std::vector<T>& list) {
    size_t count = list.size();
    if (!BeginList(n, count)) return;
    list.resize(count);
    for (auto& e : list) (*this)(nullptr, e);
    EndList();
  }
  void operator()(const char* n, std::vector<bool>& list) {
    size_t count = list.size();
    if (!BeginList(n, count)) return;
    list.resize(count);
    for (size_t i = 0; i < count; ++i) {
      bool b = list[i];
      Visit(nullptr, b);
      list[i] = b;
    }
    EndList();
  }
  template <class S>
  requires HasFields<S> &&(!std::is_base_of_v<Component, S>)void operator()(const char* n, S& s) {
    if (!BeginStruct(n)) return;
    s.Fields(*this);
    EndStruct();
  }
};

}  // namespace engine
