/*
 * Eases the main camera toward a point that turns with the target, after the frame's updates, and
 * does nothing without a camera or target.
 */
#include "game/presentation/VirtualCamera.h"

#include <algorithm>

#include "engine/core/Fields.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "game/framework/Helpers.h"

SAWDASH_REGISTER_COMPONENT(VirtualCamera);

void VirtualCamera::LateUpdate() {
  engine::Camera* cam = Norvel::Helpers::Camera();
  if (!cam || !follow) return;
  engine::Transform* t = cam->transform();
  const engine::Vec3 goal = follow->position() + follow->rotation() * offset;
  // At 60 frames a second, damping 8 covers about 0.13 of the remaining distance per frame. The
  // cap at 1 stops frames longer than 0.125 s from overshooting the goal.
  const float k = damping > 0.0f ? std::min(1.0f, damping * engine::Time::deltaTime()) : 1.0f;
  t->SetPosition(glm::mix(t->position(), goal, k));
  t->LookAt(follow->position());
}

void VirtualCamera::Fields(engine::FieldVisitor& v) {
  v("follow", follow);
  v("offset", offset);
  v("damping", damping);
}
