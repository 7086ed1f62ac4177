#pragma once
// ExtendedBehaviour: the base of most game behaviours. It reaches the game
// flow manager and the game data of the loaded scene (through their static
// instances), and offers a first-start test, scene loading through the
// loading transition and removal of child objects.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Transform.h"

namespace Norvel {

class GManager;
class GameData;

class ExtendedBehaviour : public engine::Behaviour {
 public:
  /// GManager::instance; nullptr when the scene has none.
  GManager* GameManager() const;
  /// GameData::instance; nullptr when the scene has none.
  Norvel::GameData* GameData() const;

  // The same-named events of the scene's manager. Without a manager they are
  // an inert stand-in (a warning says so), so that subscribing never crashes.
  engine::Event<>& onGameStarted() const;
  engine::Event<>& onGameOver() const;
  engine::Event<>& onGameCompleted() const;
  engine::Event<>& onTransitionEnded() const;

  // The manager's flags; all false without a manager.
  bool IsGameOver() const;
  bool IsGameCompleted() const;
  bool IsGameStarted() const;
  bool IsAbleToPlay() const;

  /// True exactly once per behaviour and install: the first call ever for its
  /// key ("is-{0}-first-start" with TextForm()) stores 1 and returns true.
  bool IsFirstTime();
  /// The behaviour's text form in stored keys: "ObjectName (TypeName)".
  std::string TextForm() const;
  /// Loads a scene by build index: at once, or through the interface
  /// manager's exit transition.
  void LoadScene(int sceneIndex, bool instant);
  /// Destroys this behaviour's child objects, last first: immediately when
  /// `isEditor` (outside play), otherwise at the end of the frame.
  void DestroyChilds(bool isEditor);
  /// Destroys the child objects of `node`, last first.
  static void DestroyChilds(engine::Transform* node, bool isEditor);

 protected:
  ExtendedBehaviour() = default;
};

}  // namespace Norvel
