#pragma once
// AnimatorSystem: advances every enabled Animator of a runtime once a frame,
// after Update and before the tweens and LateUpdate (AfterUpdate hook, order −10).
#include <cstddef>
#include <vector>

namespace engine {
class Runtime;
}

namespace engine::anim {

class Animator;

class AnimatorSystem {
 public:
  explicit AnimatorSystem(Runtime& rt);
  ~AnimatorSystem();
  AnimatorSystem(const AnimatorSystem&) = delete;
  AnimatorSystem& operator=(const AnimatorSystem&) = delete;

  void Add(Animator* a);
  void Remove(Animator* a);
  size_t count() const { return animators_.size(); }

 private:
  Runtime& rt_;
  int hook_ = 0;
  std::vector<Animator*> animators_;
  std::vector<Animator*> scratch_;
};

}  // namespace engine::anim
