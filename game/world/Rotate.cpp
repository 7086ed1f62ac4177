/*
 * Turns its object by an amount scaled with frame time, so speed 50 gives the same turn per second
 * at any frame rate.
 */
#include "game/world/Rotate.h"

#include "engine/core/Fields.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

SAWDASH_REGISTER_COMPONENT(Rotate);

void Rotate::Update() { transform()->Rotate(rotation * speed * engine::Time::deltaTime(), rotateSelf); }

void Rotate::Fields(engine::FieldVisitor& v) {
  v("rotation", rotation);
  v("speed", speed);
  v("rotateSelf", rotateSelf);
}
