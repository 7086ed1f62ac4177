/*
 * Queries the objects a scene owns and hands whole trees over to another scene. Objects sit in
 * owning slots, and the queries skip both empty slots and objects no longer alive, so a destroyed
 * object drops out of the results before its slot is gone.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace engine {

Scene::Scene(SceneKind kind, std::string name, int buildIndex)
    : kind_(kind), name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() = default;

std::vector<GameObject*> Scene::GetRootGameObjects() const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (o && o->IsAlive() && !o->transform()->parent()) out.push_back(o.get());
  return out;
}

std::vector<GameObject*> Scene::Objects() const {
  std::vector<GameObject*> out;
  out.reserve(objects_.size());
  for (auto& o : objects_)
    if (o && o->IsAlive()) out.push_back(o.get());
  return out;
}

GameObject* Scene::Find(std::string_view name) const {
  for (auto& o : objects_)
    if (o && o->IsAlive() && o->name() == name) return o.get();
  return nullptr;
}

void Scene::MoveSubtree(GameObject* go, Scene* to) {
  if (Scene* from = go->scene_; from && from != to) {
    // Without the move the old scene would free the object at its unload
    // while it still hung, registered and updating, under the new root.
    for (auto& slot : from->objects_)
      if (slot.get() == go) {
        // Only ownership moves; the object keeps its address, so pointers to it stay valid.
        to->objects_.push_back(std::move(slot));
        go->scene_ = to;
        break;
      }
    std::erase_if(from->objects_, [](const std::unique_ptr<GameObject>& o) { return o == nullptr; });
  }
  // Children are visited even when `go` was already in `to`, so a descendant still held by another
  // scene follows too.
  for (Transform* c : go->transform()->children()) MoveSubtree(c->gameObject(), to);
}

size_t Scene::ObjectCount() const {
  size_t n = 0;
  for (auto& o : objects_) n += (o && o->IsAlive()) ? 1 : 0;
  return n;
}

}  // namespace engine
