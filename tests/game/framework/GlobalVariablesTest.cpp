/*
 * Checks how one road flag on the scene's holder decides the chainsaw colour and two road
 * textures, and when that decision reaches the materials. The road cases store a callback in
 * extraContent, which fills the holder while the scene is being built; loading then wakes the
 * holder, and the first frame applies the choice. Materials and textures belong to the test object
 * rather than the scene, so their state can be read after a load. The other cases cover which
 * holder keeps the static instance, what a reload resets, the defaults, and filling the fields
 * from JSON.
 */
#include "game/framework/GlobalVariables.h"

#include "engine/content/JsonFields.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureLibrary.h"
#include "game/framework/ReferenceManager.h"
#include "tests/game/framework/SpineFixture.h"

namespace Norvel::test {
namespace {

class GlobalVariablesTest : public SpineFixture {
 protected:
  // The two colours differ only in red, 0.9 against 0.1, which is enough for the equality checks
  // to tell them apart.
  const engine::Color kNormal{0.9f, 0.1f, 0.1f, 1.0f};
  const engine::Color kDark{0.1f, 0.1f, 0.1f, 1.0f};
  std::shared_ptr<engine::Material> chainsaw = engine::Material::Create("Chainsaw");
  std::shared_ptr<engine::Material> road = engine::Material::Create("Road");
  std::shared_ptr<engine::Material> road2 = engine::Material::Create("Road2");
  std::shared_ptr<engine::Texture> lightRoad = engine::Texture::Solid(240, 240, 240, 255, "LightRoad");
  std::shared_ptr<engine::Texture> darkRoad = engine::Texture::Solid(30, 30, 30, 255, "DarkRoad");
  std::shared_ptr<engine::Texture> lightRoad2 = engine::Texture::Solid(230, 230, 230, 255, "LightRoad2");
  std::shared_ptr<engine::Texture> darkRoad2 = engine::Texture::Solid(20, 20, 20, 255, "DarkRoad2");

  // Sets the flag together with both variants of each asset, so the flag alone decides the
  // outcome. It only fills fields; the materials themselves stay untouched until the choice is
  // applied.
  void SetMaterials(GlobalVariables& g, bool lightRoadChoice) {
    g.CPILightRoad = lightRoadChoice;
    g.CPIChainsawMat = chainsaw;
    g.CPIChainsawMatNormalColor = kNormal;
    g.CPIChainsawMatDarkColor = kDark;
    g.CPIRoadMat = road;
    g.CPILightRoadTexture = lightRoad;
    g.CPIDarkRoadTexture = darkRoad;
    g.CPIRoad2Mat = road2;
    g.CPILightRoad2Texture = lightRoad2;
    g.CPIDarkRoad2Texture = darkRoad2;
  }
  /// Loads a scene whose holder has the given road choice, materials holding the other one.
  void LoadWithRoadChoice(bool lightRoadChoice) {
    // Each material starts with the value the choice must replace. For true, the chainsaw starts
    // at kNormal and the roads dark, and they must end at kDark and light; without this a load
    // that applied nothing could still pass.
    chainsaw->SetColor(lightRoadChoice ? kNormal : kDark);
    road->SetMainTexture(lightRoadChoice ? darkRoad : lightRoad);
    road2->SetMainTexture(lightRoadChoice ? darkRoad2 : lightRoad2);
    // The flag is captured by value because the callback stays in the fixture and runs later,
    // during the load, when a reference to the parameter could dangle.
    extraContent = [this, lightRoadChoice](engine::Scene& scene) {
      SetMaterials(*scene.Find("GlobalVariables")->GetComponent<GlobalVariables>(), lightRoadChoice);
    };
    LoadAndStart();
  }
};

// The pairing is crossed: a light road goes with the dark chainsaw, and a dark road with the
// normal one.
TEST_F(GlobalVariablesTest, LightRoadAppliesLightTexturesAndTheDarkChainsaw) {
  LoadWithRoadChoice(true);
  EXPECT_EQ(chainsaw->color(), kDark);
  EXPECT_EQ(road->mainTexture(), lightRoad);
  EXPECT_EQ(road2->mainTexture(), lightRoad2);
}

TEST_F(GlobalVariablesTest, DarkRoadAppliesDarkTexturesAndTheNormalChainsaw) {
  LoadWithRoadChoice(false);
  EXPECT_EQ(chainsaw->color(), kNormal);
  EXPECT_EQ(road->mainTexture(), darkRoad);
  EXPECT_EQ(road2->mainTexture(), darkRoad2);
}

TEST_F(GlobalVariablesTest, ChoiceIsAppliedBeforeTheFirstFrameNotAtCreation) {
  chainsaw->SetColor(kDark);
  extraContent = [this](engine::Scene& scene) {
    SetMaterials(*scene.Find("GlobalVariables")->GetComponent<GlobalVariables>(), false);
  };
  // Load wakes the objects but runs no frame, so the colour seeded above must still be there; the
  // single Frame that follows is what changes it to kNormal.
  Load();
  EXPECT_EQ(chainsaw->color(), kDark);
  Frame();
  EXPECT_EQ(chainsaw->color(), kNormal);
}

TEST_F(GlobalVariablesTest, MissingMaterialsAreNamedAndTheRestApplied) {
  extraContent = [this](engine::Scene& scene) {
    auto& g = *scene.Find("GlobalVariables")->GetComponent<GlobalVariables>();
    SetMaterials(g, true);
    // Clears one field after SetMaterials filled them all, so exactly one material is missing and
    // the chainsaw and second road must still be handled.
    g.CPIRoadMat = engine::MaterialField();
  };
  engine::LogCapture log;
  LoadAndStart();
  // The count is exact: one missing field gives one warning that names it.
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "GlobalVariables: CPIRoadMat is not set"), 1);
  EXPECT_EQ(chainsaw->color(), kDark);
  EXPECT_EQ(road2->mainTexture(), lightRoad2);
}

// The second holders are added after the fixture's own, so they wake while an instance is already
// registered.
TEST_F(GlobalVariablesTest, SecondHoldersRemoveThemselvesAndLeaveTheFirst) {
  extraContent = [this](engine::Scene& scene) {
    SetMaterials(*scene.Find("GlobalVariables")->GetComponent<GlobalVariables>(), false);
    auto* second = rt.CreateObject("SecondGlobals", nullptr, &scene)->AddComponent<GlobalVariables>();
    // The opposite choice makes a wrong winner visible: if this holder applied its values, the
    // chainsaw would end at kDark instead of kNormal.
    SetMaterials(*second, true);  // must not win
    rt.CreateObject("SecondReferences", nullptr, &scene)->AddComponent<ReferenceManager>();
  };
  Load();
  GlobalVariables* firstGlobals = rt.activeScene().Find("GlobalVariables")->GetComponent<GlobalVariables>();
  ReferenceManager* firstRefs = rt.activeScene().Find("ReferenceManager")->GetComponent<ReferenceManager>();
  EXPECT_EQ(GlobalVariables::instance.get(), firstGlobals);
  EXPECT_EQ(ReferenceManager::instance.get(), firstRefs);
  Frame();
  // The duplicates are gone only after a frame has run, and their removal must not clear the
  // instance that the first holder registered.
  EXPECT_EQ(rt.activeScene().Find("SecondGlobals"), nullptr);
  EXPECT_EQ(rt.activeScene().Find("SecondReferences"), nullptr);
  EXPECT_EQ(GlobalVariables::instance.get(), firstGlobals);
  EXPECT_EQ(ReferenceManager::instance.get(), firstRefs);
  EXPECT_EQ(chainsaw->color(), kNormal);
}

TEST_F(GlobalVariablesTest, EachSceneLoadRegistersFreshHolders) {
  LoadAndStart();
  // Held as Ref and not as raw pointers, because these handles test false once their objects are
  // destroyed, which the checks after the reload depend on.
  engine::Ref<GlobalVariables> oldGlobals = GlobalVariables::instance;
  engine::Ref<ReferenceManager> oldRefs = ReferenceManager::instance;
  // A listener is left on the old holder on purpose; the new holder's event must start empty, so
  // subscribers have to register again after each load.
  GlobalVariables::instance->onPlayerLevelChanged.Add(this, [] {});
  Load();
  EXPECT_FALSE(oldGlobals);
  EXPECT_FALSE(oldRefs);
  // ASSERT stops the test here on failure, since the lines below dereference the instance.
  ASSERT_TRUE(GlobalVariables::instance);
  ASSERT_TRUE(ReferenceManager::instance);
  EXPECT_EQ(GlobalVariables::instance.get(),
            rt.activeScene().Find("GlobalVariables")->GetComponent<GlobalVariables>());
  EXPECT_TRUE(GlobalVariables::instance->onPlayerLevelChanged.Empty());
}

TEST_F(GlobalVariablesTest, DefaultsOfTheTuningValues) {
  LoadAndStart();
  EXPECT_EQ(GlobalVariables::instance->levelsToChangeEnv, 5);
  EXPECT_FALSE(GlobalVariables::instance->playerController);
  EXPECT_FALSE(GlobalVariables::instance->joystick);
}

// Reads the fields straight from JSON without loading a scene. Registering comes first so that the
// names in the text can be resolved to these same objects.
TEST_F(GlobalVariablesTest, ContentNamesTheSharedMaterialsAndTextures) {
  engine::MaterialLibrary::Register(chainsaw);
  engine::MaterialLibrary::Register(road);
  engine::TextureLibrary::Register(darkRoad);
  const auto scene = nlohmann::json::parse(R"({
    "CPILightRoad": false, "levelsToChangeEnv": 4,
    "CPIChainsawMat": {"material": "Chainsaw"}, "CPIChainsawMatNormalColor": [0.9, 0.1, 0.1, 1],
    "CPIRoadMat": {"material": "Road"}, "CPIDarkRoadTexture": {"texture": "DarkRoad"}
  })");
  auto* g = rt.CreateObject("GlobalVariables", nullptr)->AddComponent<GlobalVariables>();
  std::vector<std::string> errors;
  engine::JsonFieldReader reader(scene, "gameplay.json", "GlobalVariables", nullptr, errors);
  g->Fields(reader);
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(g->CPIRoadMat.get(), road);
  EXPECT_EQ(g->levelsToChangeEnv, 4);
  // Starts the road on the light texture so that ApplyRoadChoice has a visible change to make. It
  // is called directly because no frame runs here to apply the choice.
  road->SetMainTexture(lightRoad);
  g->ApplyRoadChoice();
  EXPECT_EQ(road->mainTexture(), darkRoad);
  EXPECT_EQ(chainsaw->color(), kNormal);
}

}  // namespace
}  // namespace Norvel::test
