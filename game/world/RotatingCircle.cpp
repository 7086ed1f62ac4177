/*
 * Turns its object by frame time while play is possible; otherwise the angle is kept, and turning
 * resumes from there.
 */
#include "game/world/RotatingCircle.h"

#include "engine/core/Fields.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

SAWDASH_REGISTER_COMPONENT(RotatingCircle);

void RotatingCircle::Update() {
  if (!IsAbleToPlay()) return;
  transform()->Rotate({0.0f, speed * engine::Time::deltaTime(), 0.0f}, /*local=*/true);
}

void RotatingCircle::Fields(engine::FieldVisitor& v) { v("speed", speed); }
