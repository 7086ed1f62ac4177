/*
 * Sets an obstacle in motion through tweens once the game-started event fires, or when Call names
 * the operation. StartMovement handles travel and spin independently, so an obstacle may do both
 * at once.
 */
#include "game/world/ObstacleMovement.h"

#include <glm/geometric.hpp>

#include "engine/core/Fields.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"

SAWDASH_REGISTER_COMPONENT(ObstacleMovement);

using engine::tween::Ease;
using engine::tween::kEndless;
using engine::tween::LoopType;
using engine::tween::Tweens;

void ObstacleMovement::Start() {
  onGameStarted().Add(this, &ObstacleMovement::StartMovement);
  subscribed_ = true;
}

void ObstacleMovement::OnDestroy() {
  // Removes the handler only if Start added it and the game manager is still there.
  if (subscribed_ && GameManager()) onGameStarted().Remove(this, &ObstacleMovement::StartMovement);
}

void ObstacleMovement::StartMovement() {
  engine::Transform* t = transform();
  if (moveBackAndForth && targetPos && firstTargetPos) {
    const engine::Ref<engine::Transform> first = firstTargetPos;
    const float speed = moveSpeed;
    // The first leg runs from wherever the obstacle stands to targetPos; the endless yoyo to the
    // other end starts only on arrival. At speed 3 a leg of 6 units takes 2 seconds.
    Tweens::Move(t, targetPos->position(), speed)
        .SetSpeedBased()
        .SetEase(Ease::Linear)
        .OnComplete([t, first, speed] {
          if (!first) return;
          Tweens::Move(t, first->position(), speed)
              .SetSpeedBased()
              .SetEase(Ease::Linear)
              .SetLoops(kEndless, LoopType::Yoyo);
        });
  }
  if (rotate) {
    // Whole turns are not a change of orientation, so the spin is a number
    // tween of the turned fraction applied on top of the starting rotation.
    const engine::Vec3 turn = rotation * 360.0f;
    // The length of the turn sets the loop time: rotation (0, 1, 0) at 150 degrees per second
    // takes 360 / 150 = 2.4 seconds. A zero turn or speed leaves here, before the division.
    const float degrees = glm::length(turn);
    if (degrees <= 0.0f || rotateSpeed <= 0.0f) return;
    // Each step is computed from this fixed start, so no error builds up. Whole numbers in
    // rotation make the end of a loop match its beginning, and the restart does not show.
    const engine::Quat start = t->localRotation();
    Tweens::Value(0.0f, 1.0f, degrees / rotateSpeed,
                  [t, start, turn](float f) { t->SetLocalRotation(start * engine::math::Euler(turn * f)); })
        .SetEase(Ease::Linear)
        .SetLoops(kEndless, LoopType::Restart)
        .SetTarget(t);
  }
}

void ObstacleMovement::Fields(engine::FieldVisitor& v) {
  v("moveBackAndForth", moveBackAndForth);
  v("firstTargetPos", firstTargetPos);
  v("targetPos", targetPos);
  v("moveSpeed", moveSpeed);
  v("rotate", rotate);
  v("rotation", rotation);
  v("rotateSpeed", rotateSpeed);
}

bool ObstacleMovement::Call(std::string_view operation) {
  if (operation != "StartMovement") return false;
  StartMovement();
  return true;
}
