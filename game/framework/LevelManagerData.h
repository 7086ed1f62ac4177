#pragma once
// LevelManagerData: the designer's level list, kept on a template of its own
// and referenced by the level manager. Each entry is a level template (an
// object tree instantiated as a whole into the gameplay scene).
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace Norvel {

class LevelManagerData : public engine::Component {
  SAWDASH_COMPONENT(LevelManagerData)
 public:
  /// The level spawned for a boss fight.
  engine::Ref<engine::GameObject> bossFightLevel;
  /// The boss-fight level of test builds (GlobalVariables.CPIEnvironment).
  engine::Ref<engine::GameObject> CPIbossFightLevel;
  /// The normal levels, in play order; the list repeats once the level number passes its end.
  std::vector<engine::Ref<engine::GameObject>> levelTemplates;

  engine::GameObject* BossFightLevel() const { return bossFightLevel.get(); }
  void SetBossFightLevel(engine::GameObject* level) { bossFightLevel = level; }
  engine::GameObject* CPIBossFightLevel() const { return CPIbossFightLevel.get(); }
  void SetCPIBossFightLevel(engine::GameObject* level) { CPIbossFightLevel = level; }
  const std::vector<engine::Ref<engine::GameObject>>& LevelTemplates() const { return levelTemplates; }
  void SetLevelTemplates(std::vector<engine::Ref<engine::GameObject>> levels) {
    levelTemplates = std::move(levels);
  }

  void Fields(engine::FieldVisitor& v) override;
};

}  // namespace Norvel
