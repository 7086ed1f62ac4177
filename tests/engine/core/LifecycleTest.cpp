#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "Probe.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"

namespace engine::test {
namespace {

using ::testing::ElementsAre;

struct Spawner : Behaviour {
  SAWDASH_COMPONENT(Spawner)
  Runtime* rt = nullptr;
  Probe* spawned = nullptr;
  void Update() override {
    if (spawned) return;
    auto* go = rt->CreateObject("late", nullptr);
    spawned = go->AddComponent<Probe>();
  }
};

struct Killer : Behaviour {
  SAWDASH_COMPONENT(Killer)
  Runtime* rt = nullptr;
  GameObject* victim = nullptr;
  void Update() override {
    if (victim) rt->DestroyImmediate(victim);
    victim = nullptr;
  }
};

// Makes objects with behaviours from OnApplicationQuit (a last save that spawns a helper).
struct QuitSpawner : Behaviour {
  SAWDASH_COMPONENT(QuitSpawner)
  void OnApplicationQuit() override {
    for (int i = 0; i < 64; ++i) Runtime::Current().CreateObject("helper", nullptr)->AddComponent<Probe>();
  }
};

// Throws from the calls it is told to (an .at() out of range in game code).
struct Thrower : Behaviour {
  SAWDASH_COMPONENT(Thrower)
  bool inAwake = false, inUpdate = false, inDestroy = false;
  int updates = 0;
  void Awake() override {
    if (inAwake) throw std::out_of_range("awake");
  }
  void Update() override {
    ++updates;
    if (inUpdate) throw std::out_of_range("vector::_M_range_check");
  }
  void OnDestroy() override {
    if (inDestroy) throw 7;
  }
};

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { CallLog().clear(); }
  Probe* MakeProbe(const std::string& label, Transform* parent = nullptr) {
    auto* go = rt.CreateObject(label, parent);
    auto* p = go->AddComponent<Probe>();
    return p;
  }
  static constexpr float kFrame = 0.02f;  // one frame = exactly one fixed step
  Runtime rt;
};

TEST_F(LifecycleTest, FirstFrameRunsCallsInDocumentedOrder) {
  rt.time().fixedAccumulator = 0;
  MakeProbe("a");
  EXPECT_THAT(CallLog(), ElementsAre("a.Awake", "a.OnEnable"));
  CallLog().clear();
  rt.Frame(kFrame);
  EXPECT_THAT(CallLog(), ElementsAre("a.Start", "a.Update", "a.LateUpdate", "a.FixedUpdate"));
}

TEST_F(LifecycleTest, LifecycleOnlyBehavioursGetNoFrameCalls) {
  rt.time().fixedAccumulator = 0;
  Probe* a = MakeProbe("a");
  auto* p = rt.CreateObject("p", nullptr)->AddComponent<LifecycleOnlyProbe>();
  MakeProbe("c");
  EXPECT_THAT(CallLog(),
              ElementsAre("a.Awake", "a.OnEnable", "p.Awake", "p.OnEnable", "c.Awake", "c.OnEnable"));
  CallLog().clear();
  rt.Frame(kFrame);
  EXPECT_THAT(CallLog(), ElementsAre("a.Start", "p.Start", "c.Start", "a.Update", "c.Update", "a.LateUpdate",
                                     "c.LateUpdate", "a.FixedUpdate", "c.FixedUpdate"));

  // After a destroy both lists close up; the frame calls keep creation order.
  rt.Destroy(a->gameObject());
  rt.Frame(kFrame);
  CallLog().clear();
  MakeProbe("d");
  p->SetEnabled(false);
  rt.Frame(kFrame);
  EXPECT_THAT(CallLog(),
              ElementsAre("d.Awake", "d.OnEnable", "p.OnDisable", "d.Start", "c.Update", "d.Update",
                          "c.LateUpdate", "d.LateUpdate", "c.FixedUpdate", "d.FixedUpdate"));
  CallLog().clear();
  rt.Destroy(p->gameObject());
  rt.Frame(kFrame);
  EXPECT_THAT(CallLog(), ElementsAre("c.Update", "d.Update", "c.LateUpdate", "d.LateUpdate", "c.FixedUpdate",
                                     "d.FixedUpdate", "p.OnDestroy"));
}

TEST_F(LifecycleTest, DestroyRunsDisableThenDestroyAtEndOfFrame) {
  Probe* a = MakeProbe("a");
  rt.Frame(kFrame);
  CallLog().clear();
  Ref<Probe> handle = a;
  rt.Destroy(a->gameObject());
  EXPECT_TRUE(handle) << "a deferred destroy keeps the object until the end of the frame";
  rt.Frame(kFrame);
  EXPECT_FALSE(handle);
  // The frame in which the destroy was queued... it was queued between frames,
  // so it applies at the end of the next frame, after that frame's calls.
  EXPECT_THAT(CallLog(),
              ElementsAre("a.Update", "a.LateUpdate", "a.FixedUpdate", "a.OnDisable", "a.OnDestroy"));
}

TEST_F(LifecycleTest, ObjectCreatedDuringUpdateStartsNextFrame) {
  auto* spawner = rt.CreateObject("spawner", nullptr)->AddComponent<Spawner>();
  spawner->rt = &rt;
  rt.Frame(kFrame);
  // No frame call reaches a behaviour before its Start.
  EXPECT_THAT(CallLog(), ElementsAre("late.Awake", "late.OnEnable"));
  CallLog().clear();
  rt.Frame(kFrame);
  EXPECT_THAT(CallLog(), ElementsAre("late.Start", "late.Update", "late.LateUpdate", "late.FixedUpdate"));
}

TEST_F(LifecycleTest, DeactivationDisablesSubtreeAndReactivationNeverRestarts) {
  Probe* parent = MakeProbe("p");
  Probe* child = MakeProbe("c", parent->transform());
  rt.Frame(kFrame);
  CallLog().clear();
  parent->gameObject()->SetActive(false);
  EXPECT_FALSE(child->gameObject()->activeInHierarchy());
  EXPECT_TRUE(child->gameObject()->activeSelf());
  EXPECT_THAT(CallLog(), ElementsAre("p.OnDisable", "c.OnDisable"));
  rt.Frame(kFrame);
  EXPECT_EQ(child->updates, 1) << "inactive objects get no Update";
  CallLog().clear();
  parent->gameObject()->SetActive(true);
  EXPECT_THAT(CallLog(), ElementsAre("p.OnEnable", "c.OnEnable"));
  rt.Frame(kFrame);
  EXPECT_EQ(child->updates, 2);
}

TEST_F(LifecycleTest, ObjectCreatedInactiveAwakesOnFirstActivation) {
  auto* go = rt.CreateObject("idle", nullptr);
  go->SetActive(false);
  go->AddComponent<Probe>();
  rt.Frame(kFrame);
  EXPECT_TRUE(CallLog().empty());
  go->SetActive(true);
  EXPECT_THAT(CallLog(), ElementsAre("idle.Awake", "idle.OnEnable"));
}

TEST_F(LifecycleTest, DisabledBehaviourSkipsFrameCallsAndStartWaitsForEnable) {
  auto* go = rt.CreateObject("d", nullptr);
  auto* p = go->AddComponent<Probe>();
  p->SetEnabled(false);
  CallLog().clear();
  rt.Frame(kFrame);
  EXPECT_TRUE(CallLog().empty());
  p->SetEnabled(true);
  rt.Frame(kFrame);
  EXPECT_THAT(CallLog(), ElementsAre("d.OnEnable", "d.Start", "d.Update", "d.LateUpdate", "d.FixedUpdate"));
}

TEST_F(LifecycleTest, DestroyImmediateDuringUpdateSkipsTheRestOfTheFrame) {
  auto* killer = rt.CreateObject("killer", nullptr)->AddComponent<Killer>();
  Probe* v = MakeProbe("v");
  killer->rt = &rt;
  killer->victim = v->gameObject();
  rt.Frame(kFrame);
  // Pending Starts all run before the first Update of the frame; the victim
  // then dies before its own Update.
  EXPECT_THAT(CallLog(), ElementsAre("v.Awake", "v.OnEnable", "v.Start", "v.OnDisable", "v.OnDestroy"));
}

TEST_F(LifecycleTest, FixedStepsFollowScaledTimeWithACap) {
  MakeProbe("f");
  CallLog().clear();
  auto fixedCount = [] {
    int n = 0;
    for (auto& s : CallLog()) n += s == "f.FixedUpdate";
    return n;
  };
  rt.Frame(0.1f);  // five steps of 0.02
  EXPECT_EQ(fixedCount(), 5);
  CallLog().clear();
  rt.time().timeScale = 0.2f;
  for (int i = 0; i < 10; ++i) rt.Frame(0.1f);  // 0.2 s of scaled time
  EXPECT_EQ(fixedCount(), 10);
  CallLog().clear();
  rt.time().timeScale = 1;
  rt.Frame(5.0f);  // a long hitch: clamped frame time, capped catch-up
  EXPECT_LE(fixedCount(), rt.time().maxFixedStepsPerFrame);
  EXPECT_FLOAT_EQ(rt.time().deltaTime, rt.time().maximumDeltaTime);
}

TEST_F(LifecycleTest, SceneLoadDisablesAndDestroysTheOldSceneAtEndOfFrame) {
  rt.SetBuildList({"Level"});
  int loads = 0;
  rt.SetSceneLoader([&](int, Scene&) {
    auto* go = rt.CreateObject("s" + std::to_string(++loads), nullptr);
    go->AddComponent<Probe>();
    return true;
  });
  ASSERT_TRUE(rt.LoadSceneImmediate(0));
  rt.Frame(kFrame);
  CallLog().clear();
  rt.LoadScene(0);
  rt.Frame(kFrame);
  EXPECT_THAT(CallLog(), ElementsAre("s1.Update", "s1.LateUpdate", "s1.FixedUpdate", "s1.OnDisable",
                                     "s1.OnDestroy", "s2.Awake", "s2.OnEnable"));
  CallLog().clear();
  rt.Frame(kFrame);
  EXPECT_THAT(CallLog(), ElementsAre("s2.Start", "s2.Update", "s2.LateUpdate", "s2.FixedUpdate"));
}

TEST_F(LifecycleTest, ShutdownSendsApplicationQuitThenDestroysEverything) {
  MakeProbe("q");
  rt.Frame(kFrame);
  CallLog().clear();
  rt.Shutdown();
  EXPECT_THAT(CallLog(), ElementsAre("q.OnApplicationQuit", "q.OnDisable", "q.OnDestroy"));
  rt.Shutdown();
  EXPECT_EQ(CallLog().size(), 3u) << "Shutdown is idempotent";
}

// The quit walk went over the behaviour list by iterator while the calls
// could grow it, reading freed memory once it reallocated.
TEST_F(LifecycleTest, BehavioursMadeByApplicationQuitAreSafe) {
  rt.CreateObject("saver", nullptr)->AddComponent<QuitSpawner>();
  MakeProbe("q");
  rt.Frame(kFrame);
  CallLog().clear();
  rt.Shutdown();
  EXPECT_THAT(CallLog(), ::testing::Contains("q.OnApplicationQuit"));
  EXPECT_EQ(rt.BehaviourCount(), 0u) << "the helpers go down with everything else";
}

// Exceptions never cross the frame loop: a throwing behaviour call is
// logged naming the call and the object, and the frame goes on for the rest.
TEST_F(LifecycleTest, AThrowingCallIsLoggedAndTheFrameGoesOn) {
  LogCapture log;
  auto* bad = rt.CreateObject("bad", nullptr)->AddComponent<Thrower>();
  bad->inUpdate = true;
  Probe* after = MakeProbe("after");
  int hookRuns = 0;
  rt.AddHook(FramePhase::Render, 0, [] { throw std::runtime_error("hook"); });
  rt.AddHook(FramePhase::Render, 1, [&] { ++hookRuns; });
  rt.Frame(kFrame);
  rt.Frame(kFrame);
  EXPECT_EQ(bad->updates, 2) << "a throwing Update is called again next frame";
  EXPECT_EQ(after->updates, 2);
  EXPECT_EQ(hookRuns, 2);
  EXPECT_EQ(log.CountContaining("Update of \"bad\" (Thrower) threw: vector::_M_range_check"), 2);
  EXPECT_EQ(log.CountContaining("A frame hook threw: hook"), 2);

  // A throwing Awake still enables and starts the behaviour; a throwing OnDestroy still destroys it.
  GameObject* late = rt.CreateObject("late", nullptr);
  late->SetActive(false);
  auto* t = late->AddComponent<Thrower>();
  t->inAwake = true;
  t->inDestroy = true;
  late->SetActive(true);
  rt.Frame(kFrame);
  EXPECT_EQ(t->updates, 1);
  EXPECT_EQ(log.CountContaining("Awake of \"late\" (Thrower) threw: awake"), 1);
  Ref<Thrower> gone = t;
  rt.Destroy(late);
  rt.Frame(kFrame);
  EXPECT_FALSE(gone);
  EXPECT_EQ(log.CountContaining("OnDestroy of \"late\" (Thrower) threw an unknown exception"), 1);
}

}  // namespace
}  // namespace engine::test
