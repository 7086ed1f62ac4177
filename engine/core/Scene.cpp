#include "engine/core/Scene.h"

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

size_t Scene::ObjectCount() const {
  size_t n = 0;
  for (auto& o : objects_) n += (o && o->IsAlive()) ? 1 : 0;
  return n;
}

}  // namespace engine
