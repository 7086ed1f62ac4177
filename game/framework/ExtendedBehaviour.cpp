#include "game/framework/ExtendedBehaviour.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/services/Prefs.h"
#include "game/framework/GManager.h"
#include "game/framework/GameData.h"
#include "game/framework/StoredKeys.h"
#include "game/ui/UIManager.h"

namespace Norvel {

namespace {

// Handed out when the scene has no game flow manager: whatever subscribes to
// it is dropped at the next hand-out and never raised.
engine::Event<>& InertEvent(const char* name) {
  // One object serves all four accessors, so asking for any one of them clears what was added
  // through another. It is static because callers receive a reference that must outlive this call.
  static engine::Event<> inert;
  inert.Clear();
  engine::Log::Warningf("ExtendedBehaviour: no GManager in the scene; {} is not connected", name);
  return inert;
}

}  // namespace

// Looked up on each call and not cached, so a behaviour does not hold on to a manager whose scene
// is gone.
GManager* ExtendedBehaviour::GameManager() const { return GManager::instance.get(); }

// The return type needs the Norvel prefix because, inside this class, plain GameData names the
// method.
Norvel::GameData* ExtendedBehaviour::GameData() const { return Norvel::GameData::instance.get(); }

engine::Event<>& ExtendedBehaviour::onGameStarted() const {
  GManager* m = GameManager();
  // Both branches are references to an event, so the caller subscribes to the manager's own event
  // and not to a copy.
  return m ? m->onGameStarted : InertEvent("onGameStarted");
}
engine::Event<>& ExtendedBehaviour::onGameOver() const {
  GManager* m = GameManager();
  return m ? m->onGameOver : InertEvent("onGameOver");
}
engine::Event<>& ExtendedBehaviour::onGameCompleted() const {
  GManager* m = GameManager();
  return m ? m->onGameCompleted : InertEvent("onGameCompleted");
}
engine::Event<>& ExtendedBehaviour::onTransitionEnded() const {
  GManager* m = GameManager();
  return m ? m->onTransitionEnded : InertEvent("onTransitionEnded");
}

bool ExtendedBehaviour::IsGameOver() const {
  GManager* m = GameManager();
  return m && m->isGameOver;
}
bool ExtendedBehaviour::IsGameCompleted() const {
  GManager* m = GameManager();
  return m && m->isGameCompleted;
}
bool ExtendedBehaviour::IsGameStarted() const {
  GManager* m = GameManager();
  return m && m->isGameStarted;
}
bool ExtendedBehaviour::IsAbleToPlay() const {
  GManager* m = GameManager();
  return m && m->isAbleToPlay;
}

// An object named "Door" with type name "Enemy" gives "Door (Enemy)"; without a game object the
// result is " (Enemy)". IsFirstTime builds its key from this text, so renaming the object starts a
// new key, and equal texts share one.
std::string ExtendedBehaviour::TextForm() const {
  const std::string objectName = gameObject() ? gameObject()->name() : std::string();
  return objectName + " (" + TypeName() + ")";
}

bool ExtendedBehaviour::IsFirstTime() {
  const std::string key = StoredKeys::FirstStartKey(TextForm());
  // Read before the write below, or the answer would always be false. An absent key reads as the
  // pattern's default.
  const int stored = engine::Prefs::GetInt(key, StoredKeys::kFirstStartPattern.defaultValue);
  engine::Prefs::SetInt(key, 1);
  return stored == 0;
}

void ExtendedBehaviour::LoadScene(int sceneIndex, bool instant) {
  if (instant) {
    engine::Runtime::Current().LoadScene(sceneIndex);
    return;
  }
  // The interface manager takes over the load here, so this method must not load the scene as
  // well.
  if (UIManager* ui = UIManager::instance.get()) {
    ui->StartLoadingScene(sceneIndex);
    return;
  }
  // Without an interface manager there is no transition to play; the load
  // itself must still happen.
  engine::Log::Warning("ExtendedBehaviour: no UIManager in the scene; loading without the transition");
  engine::Runtime::Current().LoadScene(sceneIndex);
}

void ExtendedBehaviour::DestroyChilds(bool isEditor) { DestroyChilds(transform(), isEditor); }

void ExtendedBehaviour::DestroyChilds(engine::Transform* node, bool isEditor) {
  if (!node) return;
  engine::Runtime& rt = engine::Runtime::Current();
  // Last first: an immediate destruction removes the child from the list.
  for (int i = node->childCount() - 1; i >= 0; --i) {
    engine::GameObject* child = node->GetChild(i)->gameObject();
    // The countdown visits each index once, so it also suits deferred destruction, where a child
    // may still be listed after the call and a loop waiting for an empty list would not finish.
    if (isEditor)
      rt.DestroyImmediate(child);
    else
      rt.Destroy(child);
  }
}

}  // namespace Norvel
