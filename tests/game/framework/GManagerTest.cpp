/*
 * Drives a run from waiting through play to a won or lost result and checks the manager's flags,
 * log lines, analytics events and scene loads on the way. Input comes either as taps at screen
 * positions, as direct calls, or by invoking the manager's events, which its own handlers turn
 * into state changes. The analytics and advertising services are doubles that record what they are
 * told. Stored values and extra scene objects have to be set up before the scene is loaded, since
 * the managers read them at creation.
 */
#include "game/framework/GManager.h"

#include <climits>

#include "engine/core/ActionList.h"
#include "engine/core/Time.h"
#include "engine/tween/TweenSystem.h"
#include "tests/game/framework/SpineFixture.h"

namespace Norvel::test {
namespace {

using engine::ProgressionEvent;
using engine::ProgressionStatus;

class GManagerTest : public SpineFixture {};

// The flags stand in the order started, able to play, completed, over. Between play and result
// there is a pending state: started, no longer playable, but with neither result set.
constexpr RunFlags kWaiting{false, false, false, false};
constexpr RunFlags kPlaying{true, true, false, false};
constexpr RunFlags kResultPending{true, false, false, false};
constexpr RunFlags kCompleted{true, false, true, false};
constexpr RunFlags kOver{true, false, false, true};

TEST_F(GManagerTest, RunMovesThroughItsStates) {
  LoadAndStart();
  EXPECT_EQ(State(), kWaiting);
  gm().onGameStarted.Invoke();
  EXPECT_EQ(State(), kPlaying);
  // Opening the panel only takes away the ability to play. The completed flag waits for
  // onGameCompleted, which is raised separately here.
  ui().EnableFinalPanel(false);
  EXPECT_EQ(State(), kResultPending);
  gm().onGameCompleted.Invoke();
  EXPECT_EQ(State(), kCompleted);
}

TEST_F(GManagerTest, LosingEndsInOver) {
  LoadAndStart();
  gm().onGameStarted.Invoke();
  ui().EnableLosePanel(false);
  EXPECT_EQ(State(), kResultPending);
  gm().onGameOver.Invoke();
  EXPECT_EQ(State(), kOver);
}

TEST_F(GManagerTest, PressOverTheInterfaceDoesNotStartTheRun) {
  LoadAndStart();
  Tap(kPanelAt);
  EXPECT_EQ(State(), kWaiting);
  // Starting a run sends an analytics event, so an empty list confirms that the tap did not get
  // through to the start.
  EXPECT_TRUE(analytics->Events().empty());
}

TEST_F(GManagerTest, StartButtonStartsTheRunOnce) {
  LoadAndStart();
  engine::LogCapture log;
  Tap(kStartAt);
  EXPECT_EQ(State(), kPlaying);
  Tap(kStartAt);
  Tap(kPlayFieldAt);
  gm().GameStartBtn();
  // After the first tap come a second tap, a press on the play field and a direct call. A single
  // log line and a single event show that none of them started the run again.
  EXPECT_EQ(log.Count(engine::LogLevel::Info, "Game Started GManager"), 1);
  // ASSERT rather than EXPECT, because the next line reads element 0 and must not run on an empty
  // list.
  ASSERT_EQ(analytics->Events().size(), 1u);
  EXPECT_EQ(analytics->Events()[0].status, ProgressionStatus::Start);
}

TEST_F(GManagerTest, PlayFieldPressStartsAndTheButtonThenDoesNothing) {
  LoadAndStart();
  engine::LogCapture log;
  int raised = 0;
  // Counting on the event itself shows that GameStartBtn checks the state before it raises
  // anything. The log line alone could not tell this from a handler that ignores repeats.
  gm().onGameStarted.Add(this, [&] { ++raised; });
  Tap(kPlayFieldAt);
  Tap(kStartAt);
  EXPECT_EQ(raised, 1);  // GameStartBtn after the start does not raise the event
  EXPECT_EQ(log.Count("Game Started GManager"), 1);
  EXPECT_EQ(analytics->Events().size(), 1u);
}

TEST_F(GManagerTest, RepeatedResultsAreIgnored) {
  LoadAndStart();
  engine::LogCapture log;
  gm().onGameStarted.Invoke();
  gm().onGameCompleted.Invoke();
  gm().onGameCompleted.Invoke();
  gm().LvlCompleted();
  gm().onGameOver.Invoke();
  gm().onGameOver.Invoke();
  EXPECT_EQ(log.Count("level completed GManager"), 1);
  EXPECT_EQ(log.Count("Game Over GManager"), 1);
  // Repeats are dropped per result, not per run: a game over after a completion is still taken
  // once. That makes one start, one complete and one fail.
  EXPECT_EQ(analytics->Events().size(), 3u);  // start, complete, fail
}

// What the win panel does before it raises onGameCompleted: a normal level
// advances the stored level number, a boss fight does not.
struct ProgressionCase {
  const char* name;
  int storedLevel;
  int bossFightFlag;
  bool won;
  bool winAdvancesLevel;
  const char* startName;
  const char* endName;
};

// GoogleTest finds this overload by argument lookup and prints the case name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const ProgressionCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds the parameter to a fixture that already has a test base class;
// TestWithParam would bring in a second one.
class ProgressionNameTest : public SpineFixture, public ::testing::WithParamInterface<ProgressionCase> {};

TEST_P(ProgressionNameTest, StartAndEndEventsCarryTheLevelName) {
  const ProgressionCase& c = GetParam();
  // The store is filled before the load so that the managers already find these values when they
  // are created.
  engine::Prefs::SetInt(StoredKeys::kVirtualLevel.name, c.storedLevel);
  engine::Prefs::SetInt(StoredKeys::kBossFight.name, c.bossFightFlag);
  engine::Prefs::SetInt(StoredKeys::kCoins.name, 42);
  LoadAndStart();
  gm().onGameStarted.Invoke();
  data().AddLevelCoins(3);
  if (c.won) {
    // A win is reported under the stored number minus one. At level 3 the panel has moved the
    // number to 4, so the event says Level3. A boss fight leaves 5 in place, so its win is
    // reported as BOSS FIGHT4. A loss uses the number as it stands.
    if (c.winAdvancesLevel) levels().SetLevel(levels().Level() + 1);
    gm().onGameCompleted.Invoke();
  } else {
    gm().onGameOver.Invoke();
  }
  const ProgressionStatus end = c.won ? ProgressionStatus::Complete : ProgressionStatus::Fail;
  // The third field is the balance at the time of the event: 42 at the start, and 42 + 3 = 45 at
  // the end.
  const std::vector<ProgressionEvent> expected = {{ProgressionStatus::Start, c.startName, 42},
                                                  {end, c.endName, 45}};
  EXPECT_EQ(analytics->Events(), expected);
}

// The last argument turns the case name into the test name. GoogleTest needs these names to be
// unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Levels, ProgressionNameTest,
    ::testing::Values(ProgressionCase{"NormalWonAt3", 3, 0, true, true, "Level3", "Level3"},
                      ProgressionCase{"NormalLostAt3", 3, 0, false, false, "Level3", "Level3"},
                      ProgressionCase{"FreshInstall", 0, 0, false, false, "Level0", "Level0"},
                      ProgressionCase{"BossWonAt5", 5, 1, true, false, "BOSS FIGHT5", "BOSS FIGHT4"},
                      ProgressionCase{"BossLostAt5", 5, 1, false, false, "BOSS FIGHT5", "BOSS FIGHT5"},
                      // Only exactly 1 marks a boss fight.
                      ProgressionCase{"FlagTwoIsNormal", 5, 2, false, false, "Level5", "Level5"},
                      // The number before the lowest one stays the lowest instead of wrapping.
                      ProgressionCase{"BossWonAtTheLowestLevel", INT_MIN, 1, true, false,
                                      "BOSS FIGHT-2147483648", "BOSS FIGHT-2147483648"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GManagerTest, FinishOpensTheWinPanelOnce) {
  LoadAndStart();
  gm().onGameStarted.Invoke();
  gm().Finish();
  EXPECT_TRUE(ui().enabledFinalPanel);
  EXPECT_EQ(State(), kResultPending);
  // Re-arm the panel's own guard: only the manager's guard stands in the way now.
  ui().enabledFinalPanel = false;
  gm().Finish();
  Tap(kFinishAt);
  // If either the direct call or the tap had got past the manager, the panel would have set this
  // flag again.
  EXPECT_FALSE(ui().enabledFinalPanel);
}

TEST_F(GManagerTest, FinishButtonOpensTheWinPanel) {
  LoadAndStart();
  gm().onGameStarted.Invoke();
  ui().EnableFinishButton();  // as the arena's finish spot does
  // The button needs some time to appear before a tap can hit it.
  RunFor(0.5f);
  Tap(kFinishAt);
  EXPECT_TRUE(ui().enabledFinalPanel);
  EXPECT_FALSE(gm().isAbleToPlay);
}

TEST_F(GManagerTest, RestartRaisesRestartedThenReloadsTheScene) {
  LoadAndStart();
  // Kept only to compare addresses; after the reload this pointer must not be followed.
  GManager* before = &gm();
  gm().onGameStarted.Invoke();
  gm().onGameOver.Invoke();
  RunFor(0.5f);  // the restart button pops in
  int restarted = 0;
  gm().onGameRestarted.Add(this, [&] {
    ++restarted;
    // The handler still sees the first load only, so the event comes before the new scene.
    EXPECT_EQ(rt.SceneLoadCount(), 1);
  });
  Tap(kRestartAt);
  EXPECT_EQ(restarted, 1);
  Frame();  // the load happens at the end of the frame
  EXPECT_EQ(rt.SceneLoadCount(), 2);
  ASSERT_TRUE(GManager::instance);
  EXPECT_NE(GManager::instance.get(), before);
  EXPECT_EQ(State(), kWaiting);
}

TEST_F(GManagerTest, RestartRaisesRestartedBeforeAskingForTheReload) {
  LoadAndStart();
  // A handler that removes the level manager: had the reload been asked for
  // before the event, the scene would still reload.
  gm().onGameRestarted.Add(this, [&] { rt.DestroyImmediate(levels().gameObject()); });
  engine::LogCapture log;
  // With the level manager removed by the handler, Restart finds nobody to ask for the reload. It
  // warns once and the load count stays at 1.
  gm().Restart();
  Frame();
  EXPECT_EQ(rt.SceneLoadCount(), 1);
  EXPECT_EQ(log.CountContaining("no LevelManager"), 1);
}

TEST_F(GManagerTest, NextReloadsWithoutTouchingTheStoredLevel) {
  engine::Prefs::SetInt(StoredKeys::kVirtualLevel.name, 4);
  LoadAndStart();
  gm().onGameStarted.Invoke();
  // Raised directly, without the win panel that would advance the level. A change of the stored 4
  // could therefore only come from Next.
  gm().onGameCompleted.Invoke();
  RunFor(0.5f);  // the next button pops in
  Tap(kNextAt);
  Frame();
  EXPECT_EQ(rt.SceneLoadCount(), 2);
  EXPECT_EQ(engine::Prefs::GetInt(StoredKeys::kVirtualLevel.name), 4);
}

TEST_F(GManagerTest, ReEnablingSubscribesOwnHandlersOnceAndKeepsOthers) {
  LoadAndStart();
  int others = 0;
  gm().onGameStarted.Add(this, [&] { ++others; });
  gm().onGameCompleted.Add(this, [&] { ++others; });
  gm().onGameOver.Add(this, [&] { ++others; });
  // Other parts (the interface manager) subscribe too; only the manager's own handlers move.
  const size_t started = gm().onGameStarted.Count(), completed = gm().onGameCompleted.Count(),
               over = gm().onGameOver.Count();
  // Two rounds make a leak visible: if disabling did not unsubscribe, each round would leave one
  // more handler, and the counts would end 2 higher.
  for (int i = 0; i < 2; ++i) {
    gm().SetEnabled(false);
    gm().SetEnabled(true);
  }
  EXPECT_EQ(gm().onGameStarted.Count(), started);
  EXPECT_EQ(gm().onGameCompleted.Count(), completed);
  EXPECT_EQ(gm().onGameOver.Count(), over);
  engine::LogCapture log;
  gm().onGameStarted.Invoke();
  gm().onGameCompleted.Invoke();
  gm().onGameOver.Invoke();
  // One call from each of the three events. The single log lines below show the same for the
  // manager's own handlers.
  EXPECT_EQ(others, 3);
  EXPECT_EQ(log.Count("Game Started GManager"), 1);
  EXPECT_EQ(log.Count("level completed GManager"), 1);
  EXPECT_EQ(log.Count("Game Over GManager"), 1);
}

TEST_F(GManagerTest, DisabledManagerIgnoresTheEventsOthersStillHearThem) {
  LoadAndStart();
  int others = 0;
  gm().onGameStarted.Add(this, [&] { ++others; });
  gm().SetEnabled(false);
  gm().onGameStarted.Invoke();
  EXPECT_EQ(others, 1);
  // Disabling takes away the manager's own subscription, not the event, so the test's handler runs
  // while the flag stays false.
  EXPECT_FALSE(gm().isGameStarted);
}

TEST_F(GManagerTest, CreationStepsAndFirstFrame) {
  // A value other than 0 is set first, so that the 0 read after the load must come from the
  // scene's creation.
  engine::Time::SetTargetFrameRate(60);
  Load();
  EXPECT_EQ(engine::Time::targetFrameRate(), 0);
  EXPECT_GE(engine::tween::TweenSystem::Current().TweenCapacity(), 500);
  EXPECT_GE(engine::tween::TweenSystem::Current().SequenceCapacity(), 50);
  EXPECT_TRUE(analytics->IsInitialized());
  EXPECT_EQ(analytics->TrackingRequests(), 0);  // no permission prompt off iOS
  EXPECT_FALSE(ads->IsInitialized());           // buttons and ads wait for the first frame
  EXPECT_EQ(ui().startButton->onClick.Count(), 0u);
  // Load covers only the creation steps; advertising and the button handlers are set up in the
  // first frame.
  Frame();
  EXPECT_TRUE(ads->IsInitialized());
  EXPECT_TRUE(ads->IsBannerShown());
  EXPECT_EQ(ads->BannerPlace(), engine::BannerPosition::Bottom);
  for (engine::ui::Button* b :
       {ui().startButton.get(), ui().restartButton.get(), ui().nextButton.get(), ui().finishButton.get()})
    EXPECT_EQ(b->onClick.Count(), 1u) << b->name();
}

TEST_F(GManagerTest, AwakeEventRunsAtCreation) {
  // The hooks have to be filled while the scene is being built. AwakeEvent fires during creation,
  // so an action added after Load would come too late to run.
  extraContent = [this](engine::Scene& scene) {
    engine::GameObject* confetti = rt.CreateObject("Confetti", nullptr, &scene);
    confetti->SetActive(false);
    engine::HookAction show;
    show.target = confetti;
    show.action = "SetActive";
    show.value = true;
    GManager* m = scene.Find("GManager")->GetComponent<GManager>();
    m->AwakeEvent.actions.push_back(show);
    engine::HookAction started = show;
    started.value = false;
    m->GameStartEvent.actions.push_back(started);
  };
  Load();
  engine::GameObject* confetti = rt.activeScene().Find("Confetti");
  // Checked before any frame has run: the awake action has already shown the object, and the start
  // action hides it again later.
  EXPECT_TRUE(confetti->activeSelf());
  Frame();
  gm().onGameStarted.Invoke();
  EXPECT_FALSE(confetti->activeSelf());
}

TEST_F(GManagerTest, EveryTrackingAnswerInitialisesAnalytics) {
  using engine::TrackingAuthorization;
  for (TrackingAuthorization answer :
       {TrackingAuthorization::NotDetermined, TrackingAuthorization::Restricted,
        TrackingAuthorization::Denied, TrackingAuthorization::Authorized}) {
    // A new double for each answer starts out uninitialised, so one round cannot pass on the
    // result of the one before.
    auto& fresh = engine::Services::Get().Install(std::make_unique<engine::AnalyticsDouble>());
    fresh.deferTrackingAnswer = true;
    fresh.trackingOutcome = answer;
    // No scene is loaded in this test; the callback works without a manager. Because the answer is
    // deferred, analytics stays uninitialised until AnswerTracking delivers it.
    fresh.RequestTrackingAuthorization(&GManager::OnTrackingAuthorization);
    EXPECT_FALSE(fresh.IsInitialized());
    fresh.AnswerTracking();
    EXPECT_TRUE(fresh.IsInitialized()) << static_cast<int>(answer);
    EXPECT_TRUE(fresh.Events().empty());
  }
}

TEST_F(GManagerTest, SecondManagerRemovesItselfAndTheFirstStays) {
  extraContent = [this](engine::Scene& scene) {
    rt.CreateObject("SecondGManager", nullptr, &scene)->AddComponent<GManager>();
  };
  Load();
  GManager* first = rt.activeScene().Find("GManager")->GetComponent<GManager>();
  EXPECT_EQ(GManager::instance.get(), first);
  // The second manager is never the instance, but its object leaves the scene only once a frame
  // has passed.
  Frame();
  EXPECT_EQ(rt.activeScene().Find("SecondGManager"), nullptr);
  EXPECT_EQ(GManager::instance.get(), first);
  // Only the claimed manager's buttons start the run.
  engine::LogCapture log;
  Tap(kStartAt);
  EXPECT_EQ(log.Count("Game Started GManager"), 1);
  EXPECT_EQ(analytics->Events().size(), 1u);
}

TEST_F(GManagerTest, ManagerOfAReloadedSceneClaimsTheInstance) {
  LoadAndStart();
  engine::Ref<GManager> old = GManager::instance;
  Load();
  // The Ref turns false when the old scene's manager is destroyed. The instance has to be free by
  // then, or the new manager would take itself for a second one and remove itself.
  EXPECT_FALSE(old);
  ASSERT_TRUE(GManager::instance);
  EXPECT_EQ(rt.activeScene().Find("GManager")->GetComponent<GManager>(), GManager::instance.get());
}

TEST_F(GManagerTest, DesignerHooksCallOperationsByName) {
  LoadAndStart();
  EXPECT_TRUE(gm().Call("GameStartBtn"));
  EXPECT_TRUE(gm().isGameStarted);
  EXPECT_TRUE(gm().Call("Finish"));
  EXPECT_TRUE(ui().enabledFinalPanel);
  // Call returns false for a name it does not know, so a mistyped hook can be noticed.
  EXPECT_FALSE(gm().Call("NoSuchOperation"));
}

// Runs without the fixture, so no scene provides an interface or level manager. The two services
// are installed by hand because the first frame and the start of a run use them.
TEST(GManagerAloneTest, MissingSceneReferencesWarnAndPlayGoesOn) {
  engine::Runtime rt;
  engine::Services::Get().Install(std::make_unique<engine::AnalyticsDouble>());
  engine::Services::Get().Install(std::make_unique<engine::AdvertisingDouble>());
  engine::LogCapture log;
  GManager* m = rt.CreateObject("GManager", nullptr)->AddComponent<GManager>();
  rt.Frame(1.0f / 60.0f);
  EXPECT_EQ(log.CountContaining("no UIManager"), 1);
  m->GameStartBtn();
  EXPECT_TRUE(m->isGameStarted);
  // Without a level manager the stored number names the level.
  EXPECT_EQ(engine::Services::Get().analytics().Events().at(0).progression, "Level0");
  m->Finish();
  m->Restart();
  m->Next();
  // One warning from Restart and one from Next; neither can reload without a level manager.
  EXPECT_EQ(log.CountContaining("no LevelManager"), 2);
}

}  // namespace
}  // namespace Norvel::test
