#pragma once
// SplineSystem: the per-runtime list of enabled followers and the frame hook
// that keeps them on their splines. Followers register themselves; game code
// has no need to touch it.
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class Runtime;
class SplineFollower;

class SplineSystem {
 public:
  /// Order of the AfterUpdate hook: after the tweens, which run at lower orders.
  static constexpr int kHookOrder = 500;

  explicit SplineSystem(Runtime& runtime);
  ~SplineSystem();
  SplineSystem(const SplineSystem&) = delete;
  SplineSystem& operator=(const SplineSystem&) = delete;

  void Add(SplineFollower* follower);
  void Remove(SplineFollower* follower);
  /// Places every enabled follower (the frame hook calls it).
  void PlaceAll();
  size_t FollowerCount() const;

 private:
  Runtime& runtime_;
  int hook_ = 0;
  std::vector<Ref<SplineFollower>> followers_;
};

}  // namespace engine
