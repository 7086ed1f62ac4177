#pragma once
// Scene: the objects of one loaded scene, in creation order. The Runtime keeps
// three: the active scene (replaced by scene loads), the persistent scene
// (objects marked to survive loads) and the template store (never awake).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;

enum class SceneKind { Active, Persistent, Templates };

class Scene {
 public:
  Scene(SceneKind kind, std::string name, int buildIndex);
  ~Scene();

  SceneKind kind() const { return kind_; }
  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  /// Live objects without a parent, in creation order.
  std::vector<GameObject*> GetRootGameObjects() const;
  /// Every live object, in creation order.
  std::vector<GameObject*> Objects() const;
  GameObject* Find(std::string_view name) const;
  size_t ObjectCount() const;

 private:
  friend class Runtime;
  friend class GameObject;
  friend class Transform;
  /// Moves `go` and its subtree into `to`: an object belongs to its root's
  /// scene, so that unloading a scene takes exactly the trees of its roots.
  static void MoveSubtree(GameObject* go, Scene* to);
  SceneKind kind_;
  std::string name_;
  int buildIndex_;
  std::vector<std::unique_ptr<GameObject>> objects_;
};

}  // namespace engine
