#include "game/world/PickableAnimation.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"

SAWDASH_REGISTER_COMPONENT(PickableAnimation);

using engine::tween::Tweens;

void PickableAnimation::Start() {
  engine::Transform* t = transform();
  t->SetRotation(engine::Quat(1, 0, 0, 0));
  // A number tween of the angle: a whole turn is no change of orientation.
  Tweens::Value(0.0f, 360.0f, kTurnTime,
                [t](float degrees) {
                  t->SetRotation(glm::angleAxis(degrees * engine::math::kDeg2Rad, engine::math::kUp));
                })
      .SetEase(engine::tween::Ease::Linear)
      .SetLoops(engine::tween::kEndless, engine::tween::LoopType::Restart)
      .SetTarget(t);
}
