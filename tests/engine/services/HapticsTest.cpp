/*
 * Checks that a pulse played through the static Haptics::Play is recorded in the current Runtime's
 * history and passed to its backend, if it has one. The tests swap the backend for a recording one
 * or for none, and read the history and the desktop backend's own count to tell the two paths
 * apart. Every test creates a Runtime before its first pulse, since the history and the backend
 * belong to it.
 */
#include "engine/services/Haptics.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/services/HapticsDesktop.h"

namespace engine::test {

class RecordingHaptics final : public HapticsBackend {
 public:
  // Keeps a reference, so the vector must outlive the backend; the test declares it outside the
  // Runtime's scope for that reason.
  explicit RecordingHaptics(std::vector<HapticKind>& out) : out_(out) {}
  void Pulse(HapticKind kind) override { out_.push_back(kind); }

 private:
  std::vector<HapticKind>& out_;
};

TEST(HapticsTest, EveryKindIsOneCallAndIsLoggedAtDebugLevel) {
  Runtime rt;
  LogCapture log;
  const std::pair<HapticKind, const char*> kinds[] = {
      {HapticKind::Success, "Haptics: success"},
      {HapticKind::Warning, "Haptics: warning"},
      {HapticKind::Failure, "Haptics: failure"},
      {HapticKind::LightImpact, "Haptics: light impact"},
      {HapticKind::MediumImpact, "Haptics: medium impact"},
      {HapticKind::HeavyImpact, "Haptics: heavy impact"},
      {HapticKind::RigidImpact, "Haptics: rigid impact"},
      {HapticKind::SoftImpact, "Haptics: soft impact"},
  };
  // A new kind without a row here stops the build, so the table can't fall behind the enum.
  static_assert(std::size(kinds) == kHapticKindCount);
  for (const auto& [kind, line] : kinds) {
    Haptics::Play(kind);
    EXPECT_EQ(log.Count(LogLevel::Debug, line), 1) << line;
  }
  // Fatal on a wrong size, because the loop below indexes the history up to 7.
  ASSERT_EQ(Haptics::Current().history().size(), 8u);
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(Haptics::Current().history()[i], kinds[i].first);
  auto* desktop = dynamic_cast<HapticsDesktop*>(Haptics::Current().backend());
  ASSERT_NE(desktop, nullptr);
  EXPECT_EQ(desktop->pulses(), kHapticKindCount);
}

TEST(HapticsTest, BackendsCanBeReplacedAndEachRuntimeHasItsOwn) {
  std::vector<HapticKind> played;
  {
    Runtime rt;
    Haptics::Current().SetBackend(std::make_unique<RecordingHaptics>(played));
    Haptics::Play(HapticKind::HeavyImpact);
    Haptics::Play(HapticKind::SoftImpact);
    EXPECT_EQ(played, (std::vector<HapticKind>{HapticKind::HeavyImpact, HapticKind::SoftImpact}));
    // No backend is a valid state: the history grows to 3 while the recording stays at 2.
    Haptics::Current().SetBackend(nullptr);
    Haptics::Play(HapticKind::Failure);  // recorded, played nowhere
    EXPECT_EQ(played.size(), 2u);
    EXPECT_EQ(Haptics::Current().history().size(), 3u);
  }
  Runtime fresh;
  EXPECT_TRUE(Haptics::Current().history().empty());
}

TEST(HapticsTest, DesktopPulsesNeverStartControllerSupportEvenInAWindowedGame) {
  // A windowed game has SDL's video running; a pulse must still leave every controller alone.
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  // Without a display the offscreen driver is chosen first, and the 0 passed to setenv keeps a
  // driver already set by the environment.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  {
    Runtime rt;
    // The cast relies on the kinds being numbered from 0 without gaps.
    for (int k = 0; k < kHapticKindCount; ++k) Haptics::Play(static_cast<HapticKind>(k));
    auto* desktop = dynamic_cast<HapticsDesktop*>(Haptics::Current().backend());
    ASSERT_NE(desktop, nullptr);
    EXPECT_EQ(desktop->pulses(), kHapticKindCount);
    // SDL_WasInit returns those of the asked subsystems that are running, so a false result means
    // none of the three is.
    EXPECT_FALSE(SDL_WasInit(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC | SDL_INIT_JOYSTICK));
  }
  // Comes after the Runtime's scope, so the backend is gone before video shuts down.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(HapticsTest, TheHistoryKeepsOnlyTheNewestPulses) {
  Runtime rt;
  Haptics::Current().SetBackend(nullptr);
  const size_t extra = 25;
  for (size_t i = 0; i < Haptics::kHistory + extra; ++i)
    Haptics::Play(i % 2 ? HapticKind::LightImpact : HapticKind::HeavyImpact);
  Haptics::Play(HapticKind::Failure);
  const auto& h = Haptics::Current().history();
  EXPECT_EQ(h.size(), Haptics::kHistory);
  EXPECT_EQ(h.total(), Haptics::kHistory + extra + 1);
  EXPECT_EQ(h.back(), HapticKind::Failure);
  // Pulses 0 .. extra were dropped; the oldest kept is number extra + 1 (even: heavy).
  EXPECT_EQ(h.front(), HapticKind::HeavyImpact);
  // With one more pulse than the loop made, 26 were dropped, numbers 0 to 25. Entry 0 is number 26
  // and entry 1 is number 27, which is odd and so light.
  EXPECT_EQ(h[1], HapticKind::LightImpact);
}

}  // namespace engine::test
