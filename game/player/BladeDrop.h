#pragma once
// BladeDrop: carries its object (a kinematic blade) in a straight line at a
// steady speed, moved in the physics steps rather than once per drawn frame,
// then calls back. A blade moved per frame can jump from above a target to
// below it between two steps on a slow device and never touch it; moved in
// the steps, which catch up at a low frame rate, the contacts see it at every
// step whatever the frame rate. The fall runs on the physics clock: at normal
// speed that is real time, and while the game is paused the blade waits.
#include <functional>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"

class BladeDrop : public engine::Behaviour {
  SAWDASH_COMPONENT(BladeDrop)
 public:
  /// Moves from where the object is now to `to` (world space) over `seconds`;
  /// `onLanded` runs in the step that reaches it. Replaces a drop under way.
  void Drop(const engine::Vec3& to, float seconds, std::function<void()> onLanded = {});
  bool Dropping() const { return dropping_; }

  void FixedUpdate() override;

 private:
  engine::Vec3 from_{0.0f};
  engine::Vec3 to_{0.0f};
  float seconds_ = 0.0f;
  float elapsed_ = 0.0f;
  bool dropping_ = false;
  std::function<void()> onLanded_;
};
