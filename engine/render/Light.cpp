/*
 * Keeps a light registered with the current scene renderer while it is enabled, and reads its
 * direction from the transform at each call, so no stored copy goes stale.
 */
#include "engine/render/Light.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Transform.h"
#include "engine/render/SceneRenderer.h"

namespace engine {

SAWDASH_REGISTER_COMPONENT(Light);

Vec3 Light::direction() const { return transform()->forward(); }
void Light::OnEnable() { SceneRenderer::Current().AddLight(this); }
void Light::OnDisable() { SceneRenderer::Current().RemoveLight(this); }

void Light::Fields(FieldVisitor& v) {
  v("color", color);
  v("intensity", intensity);
}

}  // namespace engine
