/*
 * Keeps weak entries for the enabled followers and places them once per frame from an AfterUpdate
 * hook. Entries whose follower is gone are dropped in Remove and before each pass.
 */
#include "engine/spline/SplineSystem.h"

#include <algorithm>

#include "engine/core/GameObject.h"  // Scene.h needs it complete
#include "engine/core/Runtime.h"
#include "engine/spline/SplineFollower.h"

namespace engine {

SplineSystem::SplineSystem(Runtime& runtime) : runtime_(runtime) {
  hook_ = runtime_.AddHook(FramePhase::AfterUpdate, kHookOrder, [this] { PlaceAll(); });
}

// The hook captures this, so it must go before the system does.
SplineSystem::~SplineSystem() { runtime_.RemoveHook(hook_); }

void SplineSystem::Add(SplineFollower* follower) {
  // A second Add of the same follower is ignored, so none is placed twice in a pass.
  for (auto& f : followers_)
    if (f.get() == follower) return;
  followers_.emplace_back(follower);
}

void SplineSystem::Remove(SplineFollower* follower) {
  std::erase_if(followers_, [follower](const Ref<SplineFollower>& f) { return !f || f.get() == follower; });
}

void SplineSystem::PlaceAll() {
  std::erase_if(followers_, [](const Ref<SplineFollower>& f) { return !f; });
  // Indexing with a fresh size each turn stays valid if the list grows during the loop.
  for (size_t i = 0; i < followers_.size(); ++i)
    if (SplineFollower* f = followers_[i].get(); f && f->IsActiveAndEnabled()) f->Place();
}

size_t SplineSystem::FollowerCount() const {
  return static_cast<size_t>(
      std::count_if(followers_.begin(), followers_.end(), [](const auto& f) { return bool(f); }));
}

}  // namespace engine
