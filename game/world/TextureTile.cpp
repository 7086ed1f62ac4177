/*
 * Scrolls a texture by elapsed time, using the renderer that Start looks up.
 */
#include "game/world/TextureTile.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Renderer.h"

SAWDASH_REGISTER_COMPONENT(TextureTile);

void TextureTile::Start() { rend = GetComponent<engine::Renderer>(); }

void TextureTile::Update() {
  scaleX += engine::Time::deltaTime() * tileSpeed;
  // The overshoot is dropped: 100.2 becomes 0, not 0.2. The offset keeps advancing even without a
  // renderer.
  if (scaleX >= 100.0f) scaleX = 0.0f;
  if (!rend) return;
  if (auto material = rend->sharedMaterial()) material->SetMainTextureOffset({scaleX, 0.0f});
}

void TextureTile::Fields(engine::FieldVisitor& v) {
  v("tileSpeed", tileSpeed);
  v("scaleX", scaleX);
}
