#pragma once
// LoadingScreen: lives in the loading scene. It loads the game scene in the
// background and shows the progress on a slider; the load counts as complete
// for the slider at progress 0.9 (everything is loaded, only activation is left).
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/Slider.h"

namespace engine {
class AsyncOperation;
}

class LoadingScreen : public engine::Behaviour {
  SAWDASH_COMPONENT(LoadingScreen)
 public:
  static constexpr float kLoadedProgress = 0.9f;

  engine::Ref<engine::ui::Slider> slider;
  /// Build index of the game scene.
  int gameSceneIndex = 1;

  /// Loads `sceneIndex` in the background, showing the progress every frame until done.
  engine::Routine LoadAsynchronously(int sceneIndex);
  /// Starts LoadAsynchronously(gameSceneIndex) again.
  void LoadGame();
  /// The slider value for a load progress: progress / 0.9, within 0..1.
  static float SliderValue(float progress);

  void Start() override;
  void Fields(engine::FieldVisitor& v) override;
  bool Call(std::string_view operation) override;
};
