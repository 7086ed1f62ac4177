// Haptic pulses: the immediate cooldown and the one-a-frame queue.
#include "game/presentation/VibrationManager.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

namespace {

using engine::HapticKind;

// Drives VibrationManager frame by frame and compares the haptics history with the pulses
// expected. The _Instance calls play at once unless the cooldown still runs; the other calls put a
// pulse in a static queue, which the manager component empties one pulse at a time as frames pass.
// The counter and the queue are static and outlive any one manager, so the fixture resets them
// around each test.
class VibrationManagerTest : public ::testing::Test {
 protected:
  // The static counter and queue still hold what an earlier test left, so they are reset before
  // the manager is created.
  VibrationManagerTest() {
    VibrationManager::timeVibrate = 0.0f;
    VibrationManager::vibrates.clear();
    manager = rt.CreateObject("VibrationManager", nullptr)->AddComponent<VibrationManager>();
  }
  ~VibrationManagerTest() override { VibrationManager::vibrates.clear(); }
  // The history adds up over the test until it is cleared, so sizes are totals and not pulses per
  // frame.
  std::vector<HapticKind> Felt() { return engine::Haptics::Current().history().ToVector(); }
  void Frame(float seconds) { rt.Frame(seconds); }

  engine::Runtime rt;
  VibrationManager* manager = nullptr;
};

TEST_F(VibrationManagerTest, ImmediatePulsesCloserThanTheCooldownAreDropped) {
  VibrationManager::VIB_Heavy_Instance();
  EXPECT_TRUE(Felt().empty()) << "the counter starts at 0: nothing fires in the first 0.05 s";
  Frame(0.06f);
  VibrationManager::VIB_Heavy_Instance();
  Frame(0.03f);
  VibrationManager::VIB_Soft_Instance();  // 0.03 s after the first: dropped
  EXPECT_EQ(Felt(), (std::vector<HapticKind>{HapticKind::HeavyImpact}));
  // The dropped pulse did not restart the cooldown: the next is only 0.03 s after it but 0.06 s
  // after the one that fired, and it plays.
  Frame(0.03f);
  VibrationManager::VIB_Failure_Instance();  // 0.06 s after the first
  EXPECT_EQ(Felt(), (std::vector<HapticKind>{HapticKind::HeavyImpact, HapticKind::Failure}));
}

TEST_F(VibrationManagerTest, EveryImmediateFormPlaysItsKind) {
  struct Case {
    void (*pulse)();
    HapticKind kind;
  } cases[] = {{&VibrationManager::VIB_Success_Instance, HapticKind::Success},
               {&VibrationManager::VIB_Warning_Instance, HapticKind::Warning},
               {&VibrationManager::VIB_Failure_Instance, HapticKind::Failure},
               {&VibrationManager::VIB_Light_Instance, HapticKind::LightImpact},
               {&VibrationManager::VIB_Medium_Instance, HapticKind::MediumImpact},
               {&VibrationManager::VIB_Heavy_Instance, HapticKind::HeavyImpact},
               {&VibrationManager::VIB_Rigid_Instance, HapticKind::RigidImpact},
               {&VibrationManager::VIB_Soft_Instance, HapticKind::SoftImpact}};
  for (const Case& c : cases) {
    // Longer than the 0.05 s cooldown, so the pulse before cannot swallow this one. With the
    // history cleared, exactly one kind may be left.
    Frame(0.1f);
    engine::Haptics::Current().ClearHistory();
    c.pulse();
    EXPECT_EQ(Felt(), std::vector<HapticKind>{c.kind});
  }
}

TEST_F(VibrationManagerTest, QueuedPulsesFireOneAFrameInOrder) {
  VibrationManager::VIB_Success();
  VibrationManager::VIB_Rigid();
  VibrationManager::VIB_Light();
  EXPECT_TRUE(Felt().empty()) << "queueing fires nothing";
  std::vector<size_t> countPerFrame;
  for (int i = 0; i < 5; ++i) {
    Frame(0.021f);
    countPerFrame.push_back(Felt().size());
  }
  // Running totals: one new pulse in each of the first three frames, then nothing more from an
  // empty queue.
  EXPECT_EQ(countPerFrame, (std::vector<size_t>{1, 2, 3, 3, 3}));
  EXPECT_EQ(Felt(),
            (std::vector<HapticKind>{HapticKind::Success, HapticKind::RigidImpact, HapticKind::LightImpact}));
}

TEST_F(VibrationManagerTest, QueueRespectsTheDelayBetweenPulses) {
  // With a 0.05 s delay and frames of 0.03 s, the first pulse fires at 0.06 s. At 0.09 s only 0.03
  // s have passed since then, so the second waits until 0.12 s.
  manager->vibrateDelay = 0.05f;
  VibrationManager::VIB_Medium();
  VibrationManager::VIB_Medium();
  Frame(0.03f);
  EXPECT_TRUE(Felt().empty());
  Frame(0.03f);
  EXPECT_EQ(Felt().size(), 1u);
  Frame(0.03f);
  EXPECT_EQ(Felt().size(), 1u);
  Frame(0.03f);
  EXPECT_EQ(Felt().size(), 2u);
}

TEST_F(VibrationManagerTest, StateSurvivesTheManagerAndWaitsForANewOne) {
  VibrationManager::VIB_Warning();
  // Only the component goes; the queued pulse is in the static list and stays there.
  rt.DestroyImmediate(manager->gameObject());
  Frame(0.1f);
  EXPECT_TRUE(Felt().empty()) << "nothing advances without a manager";
  EXPECT_EQ(VibrationManager::vibrates.size(), 1u);
  rt.CreateObject("VibrationManager", nullptr)->AddComponent<VibrationManager>();
  // The new manager takes over the queue as it finds it and plays the pulse that was added before
  // it existed.
  Frame(0.03f);
  EXPECT_EQ(Felt(), std::vector<HapticKind>{HapticKind::Warning});
}

}  // namespace
