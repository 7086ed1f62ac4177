// The input system's recording and replay seams: a recorder hears every
// event a frame applies, and a replay source stands in for the devices.
#include "tests/engine/input/InputFixture.h"

namespace engine::test {
namespace {

using DeviceEvent = InputSystem::DeviceEvent;

TEST_F(InputFixture, TheRecorderHearsEveryAppliedEventInOrderWithItsFrame) {
  std::vector<std::pair<int64_t, DeviceEvent>> heard;
  In().SetRecorder([&](const DeviceEvent& e) { heard.emplace_back(rt_.time().frameCount, e); });
  In().InjectFingerDown(0, {100, 200});
  In().InjectKeyDown(Key::N);
  Frame();
  In().InjectFingerMove(0, {130, 200});
  In().InjectFingerUp(0, {130, 200});
  In().InjectMouseDown({10, 20});
  Frame(2);
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  In().HandleSdlEvent(focus);
  Frame();
  In().SetRecorder(nullptr);
  In().InjectKeyUp(Key::N);
  Frame();

  using K = DeviceEvent::Kind;
  ASSERT_EQ(heard.size(), 6u);
  const std::vector<std::pair<int64_t, K>> expected = {{1, K::Down}, {1, K::KeyDown}, {2, K::Move},
                                                       {2, K::Up},   {2, K::Down},    {4, K::LiftAll}};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(heard[i].first, expected[i].first) << i;
    EXPECT_EQ(heard[i].second.kind, expected[i].second) << i;
  }
  EXPECT_EQ(heard[0].second.device, InputSystem::kInjectedTouchDevice);
  EXPECT_FLOAT_EQ(heard[0].second.position.x, 100.0f);
  EXPECT_EQ(heard[1].second.key, Key::N);
  EXPECT_TRUE(heard[4].second.mouse);
}

TEST_F(InputFixture, AReplaySourceDrivesTheFingersAndTheDevicesAreNotHeard) {
  // Record a drag, then play it back with a different live drag going on.
  std::vector<std::pair<int64_t, DeviceEvent>> recorded;
  In().SetRecorder([&](const DeviceEvent& e) { recorded.emplace_back(rt_.time().frameCount, e); });
  In().InjectFingerDown(0, {100, 600});
  Frame();
  In().InjectFingerMove(0, {160, 600});
  Frame();
  In().InjectFingerUp(0, {160, 600});
  Frame();
  In().SetRecorder(nullptr);
  const Lines live = log->Take();
  ASSERT_FALSE(live.empty());

  const int64_t offset = rt_.time().frameCount;
  size_t next = 0;
  In().SetReplaySource([&](std::vector<DeviceEvent>& out) {
    while (next < recorded.size() && recorded[next].first + offset <= rt_.time().frameCount)
      out.push_back(recorded[next++].second);
  });
  EXPECT_TRUE(In().Replaying());
  In().InjectFingerDown(1, {500, 900});  // a device the replay does not listen to
  Frame();
  In().InjectFingerMove(1, {520, 900});
  Frame(2);
  In().SetReplaySource(nullptr);
  EXPECT_EQ(log->Take(), live);
  EXPECT_EQ(In().FingerCount(), 0);
}

}  // namespace
}  // namespace engine::test
