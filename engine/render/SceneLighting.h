#pragma once
// SceneLighting: sets the scene's sky and ambient light when it is enabled
// (content: {"type": "SceneLighting", "skybox": {"material": "SkyDay"},
// "ambientLight": "#707880"}).
#include "engine/core/Behaviour.h"
#include "engine/render/MaterialField.h"

namespace engine {

class SceneLighting final : public Behaviour {
  SAWDASH_COMPONENT(SceneLighting)
 public:
  MaterialField skybox;
  Color ambientLight{0.45f, 0.47f, 0.52f, 1.0f};

  void OnEnable() override;
  void Fields(FieldVisitor& v) override;
};

}  // namespace engine
