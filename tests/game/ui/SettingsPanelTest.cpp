// The settings on the shipped start screen, played by taps: the gear opens a
// panel whose toggles store music, sounds and haptics and apply them at once,
// a press on the panel never starts the run, and the choice survives a reload.
#include "game/ui/SettingsPanel.h"

#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/input/InputSystem.h"
#include "engine/services/Haptics.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/presentation/AudioManager.h"
#include "game/presentation/GameSettings.h"
#include "game/presentation/VibrationManager.h"
#include "tests/game/ui/GameplayFixture.h"

namespace Norvel::test {
namespace {

class SettingsPanelTest : public GameplayFixture {
 protected:
  void Open() {
    Load();
    RunFor(2.0f);  // the entry transition is over
    settings = Find<SettingsPanel>();
    ASSERT_NE(settings, nullptr);
  }
  // The canvas point at the middle of an element.
  static engine::Vec2 Middle(engine::Component* c) {
    const engine::Mat4 m = engine::ui::RectTransform::LocalToCanvas(c->transform());
    return engine::Vec2(m * engine::Vec4(0, 0, 0, 1));
  }
  void TapOn(engine::Component* c) {
    Tap(Middle(c));
    Frame();
  }
  static std::string State(engine::ui::Button* toggle) {
    return toggle->transform()->Find("State")->GetComponent<engine::ui::Text>()->text();
  }
  Sound* Row(const char* name) { return AudioManager::instance->Find(name); }

  SettingsPanel* settings = nullptr;
};

TEST_F(SettingsPanelTest, TheGearShowsWithTheStartScreenAndOpensThePanelWithoutStartingTheRun) {
  Load();
  Frame();
  settings = Find<SettingsPanel>();
  ASSERT_NE(settings, nullptr);
  EXPECT_FALSE(Visible(settings->settingsButton)) << "not under the cover";
  RunFor(2.0f);
  ASSERT_TRUE(Visible(settings->settingsButton));
  TapOn(settings->settingsButton.get());
  EXPECT_TRUE(settings->IsOpen());
  EXPECT_FALSE(gm().isGameStarted);
  // A press anywhere on the open panel, through the runner's finger input too.
  auto& input = engine::InputSystem::Current();
  input.InjectFingerDown(0, Px({300, -700}));
  Frame();
  input.InjectFingerUp(0, Px({300, -700}));
  Frame();
  EXPECT_FALSE(gm().isGameStarted);
  TapOn(settings->closeButton.get());
  EXPECT_FALSE(settings->IsOpen());
  // Now the road starts the run, and the gear goes.
  input.InjectFingerDown(0, Px({300, -300}));
  Frame();
  EXPECT_TRUE(gm().isGameStarted);
  EXPECT_FALSE(Visible(settings->settingsButton));
}

TEST_F(SettingsPanelTest, EachToggleIsStoredAndAppliedAtOnce) {
  Open();
  TapOn(settings->settingsButton.get());
  ASSERT_TRUE(settings->IsOpen());
  Sound* music = Row(GameSettings::kMusicSound);
  Sound* slice = Row("Slice");
  ASSERT_NE(music, nullptr) << "the table has the music";
  ASSERT_NE(slice, nullptr);
  EXPECT_TRUE(music->source->isPlaying());
  EXPECT_EQ(State(settings->musicToggle.get()), "ON");

  TapOn(settings->soundsToggle.get());
  EXPECT_EQ(engine::Prefs::GetInt(StoredKeys::kSounds.name, 1), 0);
  EXPECT_EQ(State(settings->soundsToggle.get()), "OFF");
  EXPECT_FLOAT_EQ(slice->source->volume, 0.0f);
  EXPECT_FLOAT_EQ(music->source->volume, music->volume) << "the music is not a sound effect";
  TapOn(settings->soundsToggle.get());
  EXPECT_FLOAT_EQ(slice->source->volume, slice->volume);

  TapOn(settings->musicToggle.get());
  EXPECT_EQ(engine::Prefs::GetInt(StoredKeys::kMusic.name, 1), 0);
  EXPECT_FALSE(music->source->isPlaying());
  TapOn(settings->musicToggle.get());
  EXPECT_TRUE(music->source->isPlaying());

  TapOn(settings->hapticsToggle.get());
  EXPECT_EQ(engine::Prefs::GetInt(StoredKeys::kHaptics.name, 1), 0);
  engine::Haptics::Current().ClearHistory();
  VibrationManager::timeVibrate = 1.0f;
  VibrationManager::VIB_Heavy_Instance();
  EXPECT_TRUE(engine::Haptics::Current().history().empty());
  TapOn(settings->hapticsToggle.get());
  VibrationManager::timeVibrate = 1.0f;
  VibrationManager::VIB_Heavy_Instance();
  EXPECT_EQ(engine::Haptics::Current().history().size(), 1u);
}

TEST_F(SettingsPanelTest, TheChoiceSurvivesAReload) {
  Open();
  TapOn(settings->settingsButton.get());
  TapOn(settings->soundsToggle.get());
  TapOn(settings->musicToggle.get());
  gm().Restart();
  RunFor(3.5f);  // out through the cover and in again
  settings = Find<SettingsPanel>();
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(State(settings->soundsToggle.get()), "OFF");
  EXPECT_EQ(State(settings->musicToggle.get()), "OFF");
  EXPECT_EQ(State(settings->hapticsToggle.get()), "ON");
  EXPECT_FLOAT_EQ(Row("Slice")->source->volume, 0.0f);
  EXPECT_FALSE(Row(GameSettings::kMusicSound)->source->isPlaying());
}

}  // namespace
}  // namespace Norvel::test
