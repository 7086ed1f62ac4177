// The headless loop's exit status: what the game quit with, or a failure
// with one line saying why when a scene failed to load or a bot did not
// finish its levels (a stall, a level past --frames, a quit before the end).
#include "engine/app/HeadlessLoop.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/app/BotProgress.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine::test {
namespace {

constexpr const char* kFailed = "Headless run failed: ";

// Quits after a number of frames, with a status.
class Quitter final : public Behaviour {
 public:
  const char* TypeName() const override { return "Quitter"; }
  int after = 3;
  int status = 0;
  void Update() override {
    if (--after == 0) Runtime::Current().RequestQuit(status);
  }
};

// Stands in for the bot: ends a level every `framesPerLevel` frames, up to
// `levels` of them, and quits after `quitAfter` levels; `loadAt` > 0 loads
// build index 1 at that frame.
class ScriptedBot final : public Behaviour {
 public:
  const char* TypeName() const override { return "ScriptedBot"; }
  int framesPerLevel = 0;  // 0: no level ever ends
  int levels = 1000000;
  int quitAfter = 0;  // 0: never quits
  int loadAt = 0;
  int frames = 0;
  void Update() override {
    ++frames;
    Runtime& rt = Runtime::Current();
    if (loadAt > 0 && frames == loadAt) rt.LoadScene(1);
    if (framesPerLevel <= 0 || frames % framesPerLevel != 0 || frames / framesPerLevel > levels) return;
    const int ended = ++rt.System<BotProgress>().levelsEnded;
    if (quitAfter > 0 && ended >= quitAfter) rt.RequestQuit();
  }
};

/// A runtime whose scene 1 ("Gameplay") fails to load, with a scripted bot kept across loads.
struct BotRun {
  BotRun() {
    rt.SetBuildList({"Loading", "Gameplay"});
    rt.SetSceneLoader([](int index, Scene&) { return index == 0; });
    GameObject* go = rt.CreateObject("Bot", nullptr);
    rt.DontDestroyOnLoad(go);
    bot = go->AddComponent<ScriptedBot>();
    options.autoplay = true;
  }
  int Run() {
    const LogCapture log;
    const int status = RunHeadless(rt, options);
    for (const LogLine& l : log.Lines())
      if (l.text.rfind(kFailed, 0) == 0) failures.push_back(l.text);
    return status;
  }
  Runtime rt;
  ScriptedBot* bot = nullptr;
  AppOptions options;
  std::vector<std::string> failures;
};

TEST(HeadlessLoopTest, TheRunEndsWithTheStatusTheGameQuitWith) {
  struct Case {
    int status;
  } cases[] = {{0}, {1}, {7}};
  for (const Case& c : cases) {
    Runtime rt;
    Quitter* q = rt.CreateObject("Quitter", nullptr)->AddComponent<Quitter>();
    q->status = c.status;
    AppOptions options;
    options.autoplay = true;
    EXPECT_EQ(RunHeadless(rt, options), c.status);
  }
}

TEST(HeadlessLoopTest, NoLevelEndingForTenMinutesOfGameTimeIsAStall) {
  BotRun run;
  run.bot->framesPerLevel = 60 * 500;  // one level in 500 s, then none for the next 600 s
  run.bot->levels = 1;
  EXPECT_EQ(run.Run(), kUnfinishedStatus);
  EXPECT_EQ(run.bot->frames, 60 * (500 + 600));
  ASSERT_EQ(run.failures.size(), 1u);
  EXPECT_EQ(run.failures[0],
            std::string(kFailed) + "no level ended for 600 s of game time; the bot stalled after 1 level");
}

TEST(HeadlessLoopTest, ARunOfLevelsHasNoLimitAsAWhole) {
  // Eight levels of nine minutes each: far past an hour, never ten minutes without an end.
  BotRun run;
  run.bot->framesPerLevel = 60 * 540;
  run.bot->quitAfter = 8;
  run.options.levels = 8;
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(run.bot->frames, 8 * 60 * 540);
  EXPECT_TRUE(run.failures.empty()) << run.failures.front();
}

TEST(HeadlessLoopTest, WithTheBotTheFrameLimitIsPerLevel) {
  struct Case {
    int framesPerLevel;
    int status;
    int framesRun;
    const char* failure;
  } cases[] = {
      {90, 0, 5 * 90, nullptr},  // five levels of 90 frames under a limit of 100
      {150, kUnfinishedStatus, 100,
       "no level ended within 100 frames (--frames); the bot stopped after 0 of 5 levels"},
  };
  for (const Case& c : cases) {
    BotRun run;
    run.bot->framesPerLevel = c.framesPerLevel;
    run.bot->quitAfter = 5;
    run.options.levels = 5;
    run.options.frames = 100;
    EXPECT_EQ(run.Run(), c.status) << c.framesPerLevel;
    EXPECT_EQ(run.bot->frames, c.framesRun) << c.framesPerLevel;
    if (c.failure) {
      ASSERT_EQ(run.failures.size(), 1u) << c.framesPerLevel;
      EXPECT_EQ(run.failures[0], std::string(kFailed) + c.failure);
    } else {
      EXPECT_TRUE(run.failures.empty()) << run.failures.front();
    }
  }
}

TEST(HeadlessLoopTest, WithoutTheBotTheFrameLimitBoundsTheRun) {
  BotRun run;
  run.options.autoplay = false;
  run.options.frames = 10;
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(run.bot->frames, 10);
  EXPECT_TRUE(run.failures.empty());
}

TEST(HeadlessLoopTest, ASceneThatFailsToLoadEndsTheRun) {
  struct Case {
    bool autoplay;
    bool atStartUp;
  } cases[] = {{true, false}, {true, true}, {false, false}};
  for (const Case& c : cases) {
    BotRun run;
    run.options.autoplay = c.autoplay;
    run.options.levels = 3;
    if (c.atStartUp)
      run.rt.LoadSceneImmediate(1);
    else
      run.bot->loadAt = 5;
    EXPECT_EQ(run.Run(), kUnfinishedStatus);
    // The load is at the end of frame 5; nothing runs after it.
    EXPECT_EQ(run.bot->frames, c.atStartUp ? 0 : 5);
    ASSERT_EQ(run.failures.size(), 1u);
    EXPECT_EQ(run.failures[0], std::string(kFailed) + "scene 1 ('Gameplay') failed to load");
  }
}

TEST(HeadlessLoopTest, AGameThatQuitsBeforeTheBotsLevelsAreDoneFails) {
  BotRun run;
  run.bot->framesPerLevel = 30;
  run.bot->quitAfter = 2;
  run.options.levels = 3;
  EXPECT_EQ(run.Run(), kUnfinishedStatus);
  ASSERT_EQ(run.failures.size(), 1u);
  EXPECT_EQ(run.failures[0],
            std::string(kFailed) + "the game quit before the bot finished its levels: 2 of 3 levels played");
}

TEST(HeadlessLoopTest, ALaterSuccessfulQuitKeepsAnEarlierFailure) {
  Runtime rt;
  rt.RequestQuit(2);
  rt.RequestQuit();
  EXPECT_EQ(rt.ExitStatus(), 2);
}

}  // namespace
}  // namespace engine::test
