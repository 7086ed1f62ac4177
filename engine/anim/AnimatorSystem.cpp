#include "engine/anim/AnimatorSystem.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

namespace engine::anim {

AnimatorSystem::AnimatorSystem(Runtime& rt) : rt_(rt) {
  hook_ = rt_.AddHook(FramePhase::AfterUpdate, -10, [this] {
    const float dt = Time::deltaTime();
    // Walk a copy: applying a pose never adds animators, but a destroyed one
    // leaves the list at once (its memory lives until the end of the frame).
    scratch_ = animators_;
    for (Animator* a : scratch_)
      if (a->IsAlive() && a->IsActiveAndEnabled()) a->Advance(dt);
  });
}

AnimatorSystem::~AnimatorSystem() { rt_.RemoveHook(hook_); }

void AnimatorSystem::Add(Animator* a) {
  if (std::find(animators_.begin(), animators_.end(), a) == animators_.end()) animators_.push_back(a);
}

void AnimatorSystem::Remove(Animator* a) {
  animators_.erase(std::remove(animators_.begin(), animators_.end(), a), animators_.end());
}

}  // namespace engine::anim
