// RunReplay on a runtime of its own: each recorded frame gets its frame time,
// its window notices and its device events, and the end is compared.
#include "engine/app/Replay.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <filesystem>

#include "engine/app/Recorder.h"
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/WallClock.h"
#include "engine/input/InputSystem.h"
#include "engine/services/KeyValueStore.h"

namespace engine::test {
namespace {

// Logs what each frame brings: its time, fingers and window notices.
class FrameLog : public Behaviour {
  SAWDASH_COMPONENT(FrameLog)
 public:
  // One list for updates, fingers and notices, so a comparison checks their order within a frame
  // as well as their content.
  std::vector<std::string> lines;
  // The finger callback comes before Update in a frame, which is why "2 down" stands ahead of "2
  // dt" in the expected lines.
  void OnEnable() override { InputSystem::Current().onFingerDown.Add(this, &FrameLog::Down); }
  void Update() override {
    lines.push_back(fmt::format("{} dt={:.3f} screen={}x{}", Time::frameCount(), Time::unscaledDeltaTime(),
                                Screen::width(), Screen::height()));
  }
  void Down(const Finger& f) {
    lines.push_back(fmt::format("{} down ({:.0f},{:.0f})", Time::frameCount(), f.ScreenPosition().x,
                                f.ScreenPosition().y));
  }
  // Has no frame number, as the notice is delivered between frames; its place in the list shows
  // which frame it precedes.
  void OnApplicationFocus(bool focused) override { lines.push_back(fmt::format("focus {}", focused)); }
};

// Frame times are given only where they change: frame 2 still runs with 0.02 and frame 4 with
// 0.05. HASH cannot match a computed hash, so this recording replays fully but ends as a mismatch.
constexpr const char* kRecording = R"(sawdash-recording 1
clock 1000000
1 dt 0.02
1 screen 800 600 1
2 focus 0
2 down 7 1 100 50
3 dt 0.05
end 4 HASH
)";

class ReplayTest : public ::testing::Test {
 protected:
  // The screen size and the pinned clock are static and outlive the runtime. A replay changes
  // both, so they are put back here for the tests that follow in the same process.
  ~ReplayTest() override {
    Screen::Set(720, 1280);
    WallClock::Unpin();
  }
  InputRecording Read(const std::string& text) {
    InputRecording r;
    std::string error;
    // An EXPECT, because GoogleTest's ASSERT macros return without a value and do not compile in a
    // function that returns one.
    EXPECT_TRUE(InputRecording::Parse(text, "r.txt", r, error)) << error;
    return r;
  }
  Runtime rt;
};

TEST_F(ReplayTest, EachFrameGetsWhatWasRecordedForIt) {
  auto* log = rt.CreateObject("log", nullptr)->AddComponent<FrameLog>();
  AppOptions options;
  options.replayPath = "r.txt";
  InputRecording r = Read(kRecording);
  // The live devices are not heard during a replay.
  rt.System<InputSystem>().InjectFingerDown(0, {1, 1});
  testing::internal::CaptureStdout();
  const int status = RunReplay(rt, r, options);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 1) << "the hash in the text is not this runtime's";
  EXPECT_THAT(out, testing::HasSubstr("r.txt recorded 4 frames, hash=HASH: the run went otherwise"));
  // Six lines for four frames: an update for each, plus the focus loss and the finger of frame 2.
  // The finger injected at (1,1) is missing, which shows that live input was ignored.
  EXPECT_EQ(log->lines, (std::vector<std::string>{"1 dt=0.020 screen=800x600", "focus false",
                                                  "2 down (100,50)", "2 dt=0.020 screen=800x600",
                                                  "3 dt=0.050 screen=800x600", "4 dt=0.050 screen=800x600"}));
  EXPECT_FALSE(rt.System<InputSystem>().Replaying()) << "the devices are heard again afterwards";
}

TEST_F(ReplayTest, AReplayThatEndsAsRecordedSucceeds) {
  rt.CreateObject("log", nullptr)->AddComponent<FrameLog>();
  // The same runtime state as a fresh replay of it: a second runtime, the same frames.
  std::string hash;
  {
    Runtime other;
    other.CreateObject("log", nullptr)->AddComponent<FrameLog>();
    // Four frames of 0.02, the same as the recording below, which names the time once and ends at
    // frame 4. The scene must match too, as its objects go into the hash; hence the same "log"
    // object in both runtimes.
    for (int i = 0; i < 4; ++i) other.Frame(0.02f);
    hash = Recorder::EndHash(other);
  }
  InputRecording r = Read(fmt::format("sawdash-recording 1\n1 dt 0.02\nend 4 {}\n", hash));
  AppOptions options;
  options.replayPath = "r.txt";
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunReplay(rt, r, options), 0);
  EXPECT_THAT(testing::internal::GetCapturedStdout(),
              testing::HasSubstr("replay: 4 frames, hash=" + hash + ", as recorded"));
}

TEST_F(ReplayTest, TheReplayStartsFromTheRecordedStoreInAScratchFolder) {
  InputRecording r = Read(
      "sawdash-recording 1\narg \"--autoplay\"\narg \"--seed=9\"\nclock 5000\n"
      "store int \"COINS\" \"12\"\nstore float \"VOLUME\" \"0.25\"\nstore string \"NAME\" \"a b\"\n");
  AppOptions given, options;
  // The caller's options name the file and ask for a profile. Autoplay and the seed come from the
  // recording's own arguments, and the result must combine the two.
  given.replayPath = "r.txt";
  given.profile = true;
  std::string error;
  ASSERT_TRUE(PrepareReplay(r, given, options, error)) << error;
  EXPECT_TRUE(options.headless);
  EXPECT_TRUE(options.autoplay);
  EXPECT_EQ(options.seed, 9u);
  EXPECT_TRUE(options.profile);
  // The recorded clock is in milliseconds since 1970 and is pinned by PrepareReplay, before any
  // frame runs.
  EXPECT_EQ(WallClock::PinnedStart(), WallClock::Clock::time_point(std::chrono::milliseconds(5000)));
  {
    // Scoped so that the store is gone before RemoveReplayFolder deletes the file under it.
    KeyValueStore store;
    ASSERT_TRUE(store.Open(options.dataDir / "prefs.db"));
    EXPECT_EQ(store.GetInt("COINS"), 12);
    // 0.25 is exact in binary, so comparing with == is sound here.
    EXPECT_EQ(store.GetFloat("VOLUME"), 0.25f);
    EXPECT_EQ(store.GetString("NAME"), "a b");
  }
  const auto folder = options.dataDir;
  RemoveReplayFolder(options);
  EXPECT_FALSE(std::filesystem::exists(folder));

  // Parse keeps arguments as plain text, so Read accepts this one; the value is first checked when
  // PrepareReplay turns the arguments into options. The store value "many" below gets through
  // Parse in the same way.
  InputRecording bad = Read("sawdash-recording 1\narg \"--seed=x\"\n");
  EXPECT_FALSE(PrepareReplay(bad, given, options, error));
  EXPECT_EQ(error, "r.txt: its options: --seed: expected a whole number, got 'x'");
  InputRecording badValue = Read("sawdash-recording 1\nstore int \"COINS\" \"many\"\n");
  EXPECT_FALSE(PrepareReplay(badValue, given, options, error));
  EXPECT_EQ(error, "r.txt: store value 'COINS': 'many' is not of type int");
}

}  // namespace
}  // namespace engine::test
