#pragma once
// RenderSettings: the lighting of the current scene — the sky material and the
// ambient light. Per runtime; a scene sets them through a SceneLighting
// component or from code (the level environment swaps the sky).
#include <memory>

#include "engine/core/Math.h"
#include "engine/render/Material.h"

namespace engine {

class Runtime;

class RenderSettings {
 public:
  explicit RenderSettings(Runtime& rt);

  /// The current runtime's settings.
  static RenderSettings& Current();
  /// The scene's sky material (a vertical gradient: colour at the top,
  /// horizonColor, groundColor below), or nullptr for the camera's plain colour.
  static std::shared_ptr<Material> skybox() { return Current().skybox_; }
  static void SetSkybox(std::shared_ptr<Material> sky) { Current().skybox_ = std::move(sky); }
  static Color ambientLight() { return Current().ambient_; }
  static void SetAmbientLight(const Color& c) { Current().ambient_ = c; }

 private:
  std::shared_ptr<Material> skybox_;
  Color ambient_{0.45f, 0.47f, 0.52f, 1.0f};
};

}  // namespace engine
