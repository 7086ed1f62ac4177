/*
 * When enabled, hands its sky material and ambient colour to the shared RenderSettings, where
 * SceneRenderer reads them for each frame it draws.
 */
#include "engine/render/SceneLighting.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/render/RenderSettings.h"

namespace engine {

SAWDASH_REGISTER_COMPONENT(SceneLighting);

void SceneLighting::OnEnable() {
  RenderSettings::SetSkybox(skybox.value);
  RenderSettings::SetAmbientLight(ambientLight);
}

void SceneLighting::Fields(FieldVisitor& v) {
  v("skybox", skybox);
  v("ambientLight", ambientLight);
}

}  // namespace engine
