#include "engine/services/Haptics.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/services/HapticsDesktop.h"

namespace engine::test {

class RecordingHaptics final : public HapticsBackend {
 public:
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
  static_assert(std::size(kinds) == kHapticKindCount);
  for (const auto& [kind, line] : kinds) {
    Haptics::Play(kind);
    EXPECT_EQ(log.Count(LogLevel::Debug, line), 1) << line;
  }
  ASSERT_EQ(Haptics::Current().history().size(), 8u);
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(Haptics::Current().history()[i], kinds[i].first);
  // Headless: no game-controller support running, so nothing rumbles.
  auto* desktop = dynamic_cast<HapticsDesktop*>(Haptics::Current().backend());
  ASSERT_NE(desktop, nullptr);
  EXPECT_EQ(desktop->lastRumbled(), 0);
}

TEST(HapticsTest, BackendsCanBeReplacedAndEachRuntimeHasItsOwn) {
  std::vector<HapticKind> played;
  {
    Runtime rt;
    Haptics::Current().SetBackend(std::make_unique<RecordingHaptics>(played));
    Haptics::Play(HapticKind::HeavyImpact);
    Haptics::Play(HapticKind::SoftImpact);
    EXPECT_EQ(played, (std::vector<HapticKind>{HapticKind::HeavyImpact, HapticKind::SoftImpact}));
    Haptics::Current().SetBackend(nullptr);
    Haptics::Play(HapticKind::Failure);  // recorded, played nowhere
    EXPECT_EQ(played.size(), 2u);
    EXPECT_EQ(Haptics::Current().history().size(), 3u);
  }
  Runtime fresh;
  EXPECT_TRUE(Haptics::Current().history().empty());
}

TEST(HapticsTest, RumblesAreShortAndDistinct) {
  std::set<std::tuple<float, float, int>> seen;
  for (int k = 0; k < kHapticKindCount; ++k) {
    const Rumble r = HapticsDesktop::RumbleFor(static_cast<HapticKind>(k));
    EXPECT_GT(r.low + r.high, 0.0f);
    EXPECT_LE(r.low, 1.0f);
    EXPECT_LE(r.high, 1.0f);
    EXPECT_GT(r.milliseconds, 0);
    EXPECT_LE(r.milliseconds, 250);
    seen.insert({r.low, r.high, r.milliseconds});
  }
  EXPECT_EQ(seen.size(), size_t(kHapticKindCount));
  // Heavier impacts push the heavy motor harder.
  EXPECT_LT(HapticsDesktop::RumbleFor(HapticKind::LightImpact).low,
            HapticsDesktop::RumbleFor(HapticKind::MediumImpact).low);
  EXPECT_LT(HapticsDesktop::RumbleFor(HapticKind::MediumImpact).low,
            HapticsDesktop::RumbleFor(HapticKind::HeavyImpact).low);
}

}  // namespace engine::test
