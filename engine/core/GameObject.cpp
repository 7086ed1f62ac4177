/*
 * Creates, finds and switches objects and attaches components, handing the lifecycle work to
 * Runtime. activeInHierarchy_ is a cache: the object's own flag and its parent's effective one,
 * refreshed down the subtree before the runtime is told of a change. Attach is where a component
 * gets its owner and where the runtime learns of it.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

namespace engine {

GameObject* GameObject::Create(std::string name, Transform* parent) {
  return Runtime::Current().CreateObject(std::move(name), parent);
}

GameObject* GameObject::Find(std::string_view name) {
  Runtime& rt = Runtime::Current();
  if (GameObject* g = rt.activeScene().Find(name)) return g;
  return rt.persistentScene().Find(name);
}

GameObject::~GameObject() = default;

void GameObject::SetLayer(int layer) { layer_ = std::clamp(layer, 0, 31); }

bool GameObject::IsTemplateTree() const { return scene_ && scene_->kind() == SceneKind::Templates; }

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  const bool was = activeInHierarchy_;
  activeSelf_ = active;
  const Transform* p = transform_->parent();
  RefreshActiveInHierarchy(p ? p->gameObject()->activeInHierarchy() : true);
  // Switching an object on under an inactive parent changes activeSelf_ alone, so the runtime
  // isn't called.
  if (was != activeInHierarchy_ && Runtime::HasCurrent()) Runtime::Current().OnActiveChanged(this, was);
}

void GameObject::RefreshActiveInHierarchy(bool parentActive) {
  activeInHierarchy_ = parentActive && activeSelf_;
  for (Transform* c : transform_->children()) c->gameObject()->RefreshActiveInHierarchy(activeInHierarchy_);
}

// Owner and list entry are set first because OnComponentAdded may run Awake at once, which can
// already use gameObject_ and GetComponent.
void GameObject::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->gameObject_ = this;
  components_.push_back(std::move(c));
  if (Runtime::HasCurrent()) Runtime::Current().OnComponentAdded(raw);
}

Component* GameObject::AddComponentByName(std::string_view typeName) {
  auto c = ComponentRegistry::Create(typeName);
  if (!c) return nullptr;
  Component* raw = c.get();
  Attach(std::move(c));
  return raw;
}

}  // namespace engine
