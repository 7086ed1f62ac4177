/*
 * Adds up an angle from frame time and rebuilds the rotation from it.
 */
#include "game/world/UIRotate.h"

#include "engine/core/Fields.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

SAWDASH_REGISTER_COMPONENT(UIRotate);

void UIRotate::Update() {
  // Only z changes: amount 30 over 0.1 s adds 3 degrees.
  rotationEuler += engine::Vec3(0.0f, 0.0f, 1.0f) * amount * engine::Time::deltaTime();
  transform()->SetRotation(engine::math::Euler(rotationEuler));
}

void UIRotate::Fields(engine::FieldVisitor& v) {
  v("rotationEuler", rotationEuler);
  v("amount", amount);
}
