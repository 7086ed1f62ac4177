#pragma once
// UIManager: the one interface manager of the gameplay scene. It holds every
// screen element of the game and shows the screens as the run moves on.
//
// So far it holds the four main buttons that the game flow manager wires, and
// the entry points the framework calls: loading a scene and opening the
// result panels. The screens, the loading transition, the heads-up display
// and the panels' count-up chains are added to this class with the interface
// work.
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "game/framework/ExtendedBehaviour.h"

namespace Norvel {

class UIManager : public ExtendedBehaviour {
  SAWDASH_COMPONENT(UIManager)
 public:
  /// The interface manager of the loaded scene.
  static engine::Ref<UIManager> instance;

  // Buttons, wired by the game flow manager to GameStartBtn, Restart, Next, Finish.
  engine::Ref<engine::ui::Button> startButton;
  engine::Ref<engine::ui::Button> restartButton;
  engine::Ref<engine::ui::Button> nextButton;
  engine::Ref<engine::ui::Button> finishButton;

  /// Once-only guards of the result panels.
  bool enabledFinalPanel = false;
  bool enabledLosePanel = false;

  /// Loads the scene with that build index (the exit transition comes first
  /// once the transition exists; until then the load happens at once).
  void StartLoadingScene(int sceneIndex);
  /// Opens the win panel, once per scene; play stops at once.
  void EnableFinalPanel(bool instant);
  /// Opens the lose panel, once per scene; play stops at once.
  void EnableLosePanel(bool instant);

  void Awake() override;
  void Fields(engine::FieldVisitor& v) override;
};

}  // namespace Norvel
