#pragma once
// Cuttable targets built in code on top of WorldFixture: a zombie (a rig with
// a character slicer, a Sliceable and an EnemyController with a level label)
// and a crate (a box with an object slicer). A private content folder holds a
// "GameAssets" template whose blood burst is a small particle effect, and
// the level-plate materials.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <unistd.h>

#include "engine/content/ContentLoader.h"
#include "engine/content/Resources.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/render/CharacterRig.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/WorldText.h"
#include "engine/slicer/CharacterSlicer.h"
#include "engine/slicer/ObjectSlicer.h"
#include "engine/slicer/SliceTrigger.h"
#include "game/world/BloodTemplate.h"
#include "game/world/EnemyController.h"
#include "game/world/Sliceable.h"
#include "tests/game/world/WorldFixture.h"

namespace world_test {

class SliceFixture : public WorldFixture {
 protected:
  SliceFixture() {
    namespace fs = std::filesystem;
    static int counter = 0;
    // The project's materials are loaded once per process: load them before the swap.
    engine::MaterialLibrary::EnsureContentLoaded();
    previousRoot_ = engine::ContentLoader::Root();
    root_ = fs::temp_directory_path() /
            ("sawdash-world-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::create_directories(root_ / "templates");
    std::ofstream(root_ / "templates" / "GameAssets.json") << R"({"name": "GameAssets", "components": [
      {"type": "GameAssets", "bloodExplosion": {"template": "test_blood"},
       "redLevelPanelMat": {"material": "TestRedPanel"}, "greenLevelPanelMat": {"material": "TestGreenPanel"}}]})";
    std::ofstream(root_ / "templates" / "test_blood.json") << R"({"name": "test_blood", "components": [
      {"type": "ParticleSystem", "preset": "Blood", "playOnAwake": true}, {"type": "BloodTemplate"}]})";
    engine::ContentLoader::SetRoot(root_);
    engine::Resources::Clear();
  }
  ~SliceFixture() override {
    engine::ContentLoader::SetRoot(previousRoot_);
    engine::Resources::Clear();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  /// A zombie standing at `at` (feet at y = at.y), built inactive so that
  /// every component finds the others when it wakes.
  engine::GameObject* Zombie(engine::Vec3 at, int level, const std::function<void(Sliceable&)>& setup = {}) {
    engine::GameObject* go = Make("Zombie");
    go->SetActive(false);
    go->transform()->SetPosition(at);
    engine::CharacterRig::Build(go, "Zombie");
    auto* body = go->AddComponent<engine::CapsuleCollider>();
    body->SetIsTrigger(true);
    body->SetCenter({0, 1, 0});
    body->SetHeight(2.0f);
    body->SetRadius(0.5f);
    go->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    auto* slicer = go->AddComponent<engine::CharacterSlicer>();
    slicer->bloodTemplate = engine::Resources::Load("test_blood");
    go->AddComponent<engine::SliceTrigger>();
    auto* sliceable = go->AddComponent<Sliceable>();
    auto* enemy = go->AddComponent<EnemyController>();
    enemy->level = level;
    engine::GameObject* label = Make("Label", go->transform());
    label->transform()->SetLocalPosition({0, 2.5f, 0});
    enemy->levelText = label->AddComponent<engine::WorldText>();
    engine::GameObject* plate = Make("Plate", label->transform());
    enemy->levelTextPanel = plate->AddComponent<engine::MeshRenderer>();
    if (setup) setup(*sliceable);
    go->SetActive(true);
    return go;
  }

  /// A 1×1×1 crate centred at `at`.
  engine::GameObject* Crate(engine::Vec3 at, const std::function<void(Sliceable&)>& setup = {}) {
    engine::GameObject* go = Make("Crate");
    go->SetActive(false);
    go->transform()->SetPosition(at);
    go->AddComponent<engine::MeshFilter>()->SetSharedMesh(
        std::make_shared<engine::MeshData>(engine::MeshBuilder::Box()));
    go->AddComponent<engine::MeshRenderer>();
    auto* box = go->AddComponent<engine::BoxCollider>();
    box->SetIsTrigger(true);
    go->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    go->AddComponent<engine::ObjectSlicer>();
    go->AddComponent<engine::SliceTrigger>();
    auto* sliceable = go->AddComponent<Sliceable>();
    if (setup) setup(*sliceable);
    go->SetActive(true);
    return go;
  }

  /// Cuts `target` along a horizontal plane at height y.
  static bool CutAt(engine::GameObject* target, float y) {
    auto* slicer = target->GetComponent<engine::TargetSlicer>();
    return slicer && slicer->Slice(engine::SlicePlane::FromPointNormal({0, y, 0}, {0, 1, 0}));
  }

  std::filesystem::path root_, previousRoot_;
};

}  // namespace world_test
