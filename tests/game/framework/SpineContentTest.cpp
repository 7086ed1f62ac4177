// The spine's managers as a level designer writes them in a scene file.
#include <gtest/gtest.h>

#include "engine/content/ContentLoader.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/services/AdvertisingDouble.h"
#include "engine/services/AnalyticsDouble.h"
#include "engine/services/Prefs.h"
#include "engine/services/Services.h"
#include "game/framework/GManager.h"
#include "game/framework/GameData.h"
#include "game/framework/GlobalVariables.h"
#include "game/framework/LevelManager.h"
#include "game/framework/ReferenceManager.h"
#include "game/ui/UIManager.h"

namespace Norvel::test {
namespace {

// Unlike the fixture's scene, all six managers share one object here, and the buttons are wired by
// path, such as Canvas/StartButton. Confetti starts inactive so that the start event has something
// visible to change.
constexpr const char* kScene = R"({ "objects": [
  { "name": "Canvas", "components": [ {"type": "Canvas"} ], "children": [
    { "name": "StartButton", "components": [ {"type": "RectTransform", "sizeDelta": [400, 150]}, {"type": "Button"} ] },
    { "name": "RestartButton", "components": [ {"type": "RectTransform"}, {"type": "Button"} ] },
    { "name": "NextButton", "components": [ {"type": "RectTransform"}, {"type": "Button"} ] },
    { "name": "FinishButton", "components": [ {"type": "RectTransform"}, {"type": "Button"} ] } ] },
  { "name": "Confetti", "active": false },
  { "name": "Managers", "components": [
    {"type": "GameData", "coins": 50},
    {"type": "LevelManager"},
    {"type": "UIManager", "startButton": {"ref": "Canvas/StartButton"}, "restartButton": {"ref": "Canvas/RestartButton"},
     "nextButton": {"ref": "Canvas/NextButton"}, "finishButton": {"ref": "Canvas/FinishButton"}},
    {"type": "GManager", "GameStartEvent": {"actions": [ {"target": {"ref": "Confetti"}, "action": "SetActive", "value": true} ]}},
    {"type": "GlobalVariables", "levelsToChangeEnv": 3, "CPIZoomedCam": true},
    {"type": "ReferenceManager"} ] } ] })";

// Follows one start press through the whole chain: the button click starts the run, GManager's
// event from the scene file switches Confetti on, and the start is reported to analytics.
TEST(SpineContentTest, SceneFileBuildsAWorkingSpine) {
  engine::Runtime rt;
  engine::Screen::Set(1080, 1920);
  // The doubles are installed before the load, so they are in place when the managers wake. The
  // reference is kept to read the recorded events at the end.
  auto& analytics = engine::Services::Get().Install(std::make_unique<engine::AnalyticsDouble>());
  engine::Services::Get().Install(std::make_unique<engine::AdvertisingDouble>());
  engine::ContentErrors errors;
  // The build index is ignored because there is only one scene. The loader captures errors by
  // reference, so that object must outlive each load.
  rt.SetSceneLoader([&](int, engine::Scene& scene) {
    return engine::ContentLoader::LoadSceneText(kScene, "Gameplay.json", scene, &errors);
  });
  ASSERT_TRUE(rt.LoadSceneImmediate(1));
  ASSERT_TRUE(errors.ok()) << errors.messages.front();
  // Waking happens during the load, but Start waits for a frame, so one has to run before the
  // button is clicked.
  rt.Frame(1.0f / 60.0f);
  ASSERT_TRUE(GManager::instance && GameData::instance && UIManager::instance && LevelManager::instance &&
              GlobalVariables::instance && ReferenceManager::instance);
  // The values 50 and 3 come from the scene text; 3 also differs from the default of 5, so a field
  // that was not read would show.
  EXPECT_EQ(GameData::instance->Coins(), 50);
  EXPECT_EQ(GlobalVariables::instance->levelsToChangeEnv, 3);
  EXPECT_TRUE(GlobalVariables::instance->CPIZoomedCam);
  UIManager::instance->startButton->Click();
  EXPECT_TRUE(GManager::instance->isGameStarted);
  EXPECT_TRUE(rt.activeScene().Find("Confetti")->activeSelf());
  // ASSERT protects the indexing below, and the exact size shows that the start is reported once.
  ASSERT_EQ(analytics.Events().size(), 1u);
  // No level was stored, so the run is reported as Level0, and the score equals the 50 coins given
  // in the scene.
  EXPECT_EQ(analytics.Events()[0].progression, "Level0");
  EXPECT_EQ(analytics.Events()[0].score, 50);
}

}  // namespace
}  // namespace Norvel::test
