// The pause on the shipped scene: losing focus or going to the background
// stops the clock and the sounds, covers the game with "PAUSED – tap to
// continue" and stores the offline income's quit time; a tap brings the game
// back with the clock it had.
#include "game/presentation/PauseOverlay.h"

#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/input/InputSystem.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Text.h"
#include "game/economy/OfflineIncome.h"
#include "game/player/PlayerController.h"
#include "tests/game/ui/GameplayFixture.h"

namespace Norvel::test {
namespace {

class PauseOverlayTest : public GameplayFixture {
 protected:
  void SetUp() override {
    OfflineIncome::SetClock([this] { return now; });
    tweak = [](engine::Scene& s) { In<UIManager>(s)->sceneLoadTransition = false; };
    Load();
    Frame();
    pause = Find<PauseOverlay>();
    ASSERT_NE(pause, nullptr);
    player = GlobalVariables::instance->playerController.get();
  }
  void TearDown() override {
    OfflineIncome::SetClock({});
    engine::AudioListener::SetPause(false);
    engine::Time::SetTimeScale(1.0f);
  }
  bool CoverShows() { return Visible(pause->screen); }
  void TapTheCover() {
    Tap({0, 0});
    Frame();
  }

  OfflineIncome::Clock::time_point now = OfflineIncome::Clock::from_time_t(1767225600);  // 2026-01-01
  PauseOverlay* pause = nullptr;
  PlayerController* player = nullptr;
};

TEST_F(PauseOverlayTest, LosingFocusStopsTheGameUntilATap) {
  gm().GameStartBtn();
  RunFor(0.5f);
  engine::Prefs::DeleteKey(StoredKeys::kLastLogin.name);
  rt.NotifyFocus(false);
  Frame();
  EXPECT_TRUE(pause->Paused());
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);
  EXPECT_TRUE(engine::AudioListener::pause()) << "the sounds hold";
  ASSERT_TRUE(CoverShows());
  EXPECT_EQ(pause->screen->GetComponentInChildren<engine::ui::Text>()->text(),
            "PAUSED \u2013 tap to continue");
  EXPECT_EQ(engine::Prefs::GetString(StoredKeys::kLastLogin.name, ""), OfflineIncome::FormatLocalTime(now))
      << "the quit time is kept in case the app is not woken again";

  // The runner stands still while the game is paused, whatever the time.
  const float at = player->splineController->AbsolutePosition();
  RunFor(1.0f);
  EXPECT_FLOAT_EQ(player->splineController->AbsolutePosition(), at);
  // Focus alone does not resume: the player taps when ready.
  rt.NotifyFocus(true);
  Frame();
  EXPECT_TRUE(pause->Paused());

  TapTheCover();
  EXPECT_FALSE(pause->Paused());
  EXPECT_FALSE(CoverShows());
  EXPECT_FALSE(engine::Prefs::HasKey(StoredKeys::kLastLogin.name))
      << "back in the game: the pause was no time away, and playing on is not paid as offline";
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
  EXPECT_FALSE(engine::AudioListener::pause());
  RunFor(0.5f);
  EXPECT_GT(player->splineController->AbsolutePosition(), at + 3.0f) << "running again";
}

TEST_F(PauseOverlayTest, TheBackgroundPausesTooAndTheClockInForceComesBack) {
  gm().GameStartBtn();
  engine::Time::SetTimeScale(0.3f);  // slow motion when the phone went to the background
  rt.NotifyPause(true);
  EXPECT_TRUE(pause->Paused());
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);
  // A second report of the same absence changes nothing.
  rt.NotifyFocus(false);
  EXPECT_FLOAT_EQ(pause->SavedTimeScale(), 0.3f);
  // An interface delay on real time that sets the clock meanwhile only changes what comes back.
  engine::tween::Tweens::DelayedCall(
      0.1f, [] { engine::Time::SetTimeScale(1.0f); }, /*unscaled=*/true);
  RunFor(0.3f);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);
  TapTheCover();
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);

  engine::Time::SetTimeScale(0.3f);
  rt.NotifyPause(true);
  TapTheCover();
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.3f);
}

TEST_F(PauseOverlayTest, AnUnclaimedQuitTimeSurvivesAPauseAndAResume) {
  engine::Prefs::SetString(StoredKeys::kLastLogin.name, "12/31/2025 23:00:00");
  rt.NotifyPause(true);
  EXPECT_EQ(engine::Prefs::GetString(StoredKeys::kLastLogin.name, ""), OfflineIncome::FormatLocalTime(now));
  TapTheCover();
  EXPECT_EQ(engine::Prefs::GetString(StoredKeys::kLastLogin.name, ""), "12/31/2025 23:00:00");
}

TEST_F(PauseOverlayTest, ATapOnTheCoverBeforeTheRunDoesNotStartIt) {
  rt.NotifyFocus(false);
  Frame();
  auto& input = engine::InputSystem::Current();
  input.InjectFingerDown(0, Px({0, -300}));
  Frame();
  input.InjectFingerUp(0, Px({0, -300}));
  Frame();
  EXPECT_FALSE(pause->Paused());
  EXPECT_FALSE(gm().isGameStarted) << "the tap went to the cover";
}

}  // namespace
}  // namespace Norvel::test
