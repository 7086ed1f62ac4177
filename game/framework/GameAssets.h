#pragma once
// GameAssets: the registry of shared effect templates and materials. It sits
// on the stored template named "GameAssets" and is made on first use: the
// first read of instance() in a scene instantiates that template into the
// scene, and later reads in the same scene return the same registry. The
// registry belongs to the scene, so each scene load makes it again.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/render/MaterialField.h"

namespace Norvel {

class GameAssets : public engine::Behaviour {
  SAWDASH_COMPONENT(GameAssets)
 public:
  static constexpr const char* kResourceName = "GameAssets";

  /// The registry of the loaded scene, loaded on first use; nullptr (with an
  /// error) when the "GameAssets" template or its component is missing.
  static GameAssets* instance();

  engine::Ref<engine::GameObject> gObject;
  /// Coin pickup effect on the track.
  engine::Ref<engine::GameObject> cashExplosion;
  /// Blood burst of a sliced character.
  engine::Ref<engine::GameObject> bloodExplosion;
  /// Effect when chainsaws are lost.
  engine::Ref<engine::GameObject> chainsawExplosion;
  /// The arcade stage, spawned from the finish.
  engine::Ref<engine::GameObject> arcadeIdle;
  /// The finish, spawned by the finish spawner.
  engine::Ref<engine::GameObject> finishManager;
  /// Test-build environment.
  engine::Ref<engine::GameObject> CPIEnvironment;
  /// Test-build boss environment.
  engine::Ref<engine::GameObject> CPIBossEnvironment;
  engine::MaterialField slicedMaterial;
  std::vector<engine::MaterialField> excludedMaterials;
  /// Enemy level label of an enemy stronger than the player.
  engine::MaterialField redLevelPanelMat;
  /// Enemy level label of an enemy weaker than the player.
  engine::MaterialField greenLevelPanelMat;

  void Fields(engine::FieldVisitor& v) override;

 private:
  static engine::Ref<GameAssets> _i;
};

}  // namespace Norvel
