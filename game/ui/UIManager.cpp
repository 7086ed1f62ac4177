#include "game/ui/UIManager.h"

#include "engine/core/Fields.h"
#include "engine/core/Runtime.h"
#include "engine/core/Singleton.h"
#include "game/framework/GManager.h"

namespace Norvel {

SAWDASH_REGISTER_COMPONENT(UIManager);

engine::Ref<UIManager> UIManager::instance;

void UIManager::Awake() { engine::ClaimInstance(instance, this); }

void UIManager::StartLoadingScene(int sceneIndex) { engine::Runtime::Current().LoadScene(sceneIndex); }

void UIManager::EnableFinalPanel(bool /*instant*/) {
  if (enabledFinalPanel) return;
  enabledFinalPanel = true;
  if (GManager* m = GameManager()) m->isAbleToPlay = false;
}

void UIManager::EnableLosePanel(bool /*instant*/) {
  if (enabledLosePanel) return;
  enabledLosePanel = true;
  if (GManager* m = GameManager()) m->isAbleToPlay = false;
}

void UIManager::Fields(engine::FieldVisitor& v) {
  v("startButton", startButton);
  v("restartButton", restartButton);
  v("nextButton", nextButton);
  v("finishButton", finishButton);
}

}  // namespace Norvel
