/*
 * Loads the game scene in the background while a slider follows the progress. Start zeroes the
 * slider and calls LoadGame, which starts a routine that polls the operation once per frame.
 * LoadGame can also be triggered by name through Call.
 */
#include "game/presentation/LoadingScreen.h"

#include <algorithm>

#include "engine/core/Fields.h"
#include "engine/core/Runtime.h"

SAWDASH_REGISTER_COMPONENT(LoadingScreen);

float LoadingScreen::SliderValue(float progress) {
  // Progress 0.45 shows as 0.5; from 0.9 on, the clamp holds it at 1.
  return std::clamp(progress / kLoadedProgress, 0.0f, 1.0f);
}

void LoadingScreen::Start() {
  if (slider) slider->SetValue(0.0f);
  LoadGame();
}

void LoadingScreen::LoadGame() { StartRoutine(LoadAsynchronously(gameSceneIndex)); }

engine::Routine LoadingScreen::LoadAsynchronously(int sceneIndex) {
  std::shared_ptr<engine::AsyncOperation> operation = engine::Runtime::Current().LoadSceneAsync(sceneIndex);
  while (!operation->isDone()) {
    if (slider) slider->SetValue(SliderValue(operation->progress()));
    co_await engine::NextFrame{};
  }
}

void LoadingScreen::Fields(engine::FieldVisitor& v) {
  v("slider", slider);
  v("gameSceneIndex", gameSceneIndex);
}

bool LoadingScreen::Call(std::string_view operation) {
  if (operation != "LoadGame") return false;
  LoadGame();
  return true;
}
