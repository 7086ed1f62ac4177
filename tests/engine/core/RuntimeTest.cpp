/*
 * Checks the runtime's handling of object lifetime, scene loads, frame hooks and time. Each test
 * makes its own Runtime, sets up objects or hooks, and steps it with Frame, since deferred
 * destroys and scene loads take effect at the end of a frame. Ref handles are kept wherever an
 * object may go away, because they read empty afterwards while a raw pointer would dangle.
 * Manager::instance is static and outlives each test's Runtime, so a later test relies on the old
 * handle reading empty.
 */
#include <gtest/gtest.h>

#include "TestComponents.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Singleton.h"
#include "engine/core/Time.h"

namespace engine::test {
namespace {

// Shorter than the 0.02 s fixed step, so a frame of this length does not match one physics step;
// the test that follows physics hooks passes 0.02f instead.
constexpr float kFrame = 1.0f / 60.0f;

class Manager : public Behaviour {
  SAWDASH_COMPONENT(Manager)
 public:
  // A handle and not a pointer: once the old manager is destroyed it reads empty, which lets the
  // manager of a reloaded scene claim it.
  static inline Ref<Manager> instance;
  void Awake() override { ClaimInstance(instance, this); }
};

TEST(RuntimeTest, HandlesReadAbsentOnceTheObjectIsGone) {
  Runtime rt;
  auto* go = rt.CreateObject("thing", nullptr);
  auto* sample = go->AddComponent<Sample>();
  Ref<GameObject> goRef = go;
  Ref<Sample> compRef = sample;
  rt.DestroyImmediate(go);
  // Both handles must be empty at once, before a frame has run, though the memory is still held.
  EXPECT_FALSE(goRef);
  EXPECT_FALSE(compRef);
  EXPECT_EQ(compRef.get(), nullptr);
  rt.Frame(kFrame);  // memory released here; the handles stay safely empty
  EXPECT_FALSE(goRef);
}

TEST(RuntimeTest, DestroyingAComponentLeavesTheObject) {
  Runtime rt;
  auto* go = rt.CreateObject("thing", nullptr);
  Ref<Sample> s = go->AddComponent<Sample>();
  rt.Destroy(s.get());
  rt.Frame(kFrame);
  EXPECT_FALSE(s);
  EXPECT_EQ(go->GetComponent<Sample>(), nullptr);
  EXPECT_NE(GameObject::Find("thing"), nullptr);
}

TEST(RuntimeTest, DelayedDestroyFollowsScaledTime) {
  Runtime rt;
  Ref<GameObject> go = rt.CreateObject("timed", nullptr);
  // The second is counted in scaled time: at half speed it takes 120 frames, so the object is
  // alive after 90 and gone after 130.
  rt.Destroy(go.get(), 1.0f);
  rt.time().timeScale = 0.5f;
  for (int i = 0; i < 90; ++i) rt.Frame(kFrame);  // 1.5 s real, 0.75 s scaled
  EXPECT_TRUE(go);
  for (int i = 0; i < 40; ++i) rt.Frame(kFrame);  // past 1.0 s scaled
  EXPECT_FALSE(go);
}

TEST(RuntimeTest, DestroyedParentTakesItsChildren) {
  Runtime rt;
  auto* parent = rt.CreateObject("parent", nullptr);
  Ref<GameObject> child = rt.CreateObject("child", parent->transform());
  rt.Destroy(parent);
  rt.Frame(kFrame);
  EXPECT_FALSE(child);
}

TEST(RuntimeTest, SceneLoadHappensAtEndOfFrameAndSingletonMovesToTheNewScene) {
  Runtime rt;
  rt.SetBuildList({"Loading", "Gameplay"});
  // Stands in for reading a scene: whatever it creates belongs to the scene being loaded, and
  // returning true reports success.
  rt.SetSceneLoader([&rt](int, Scene&) {
    rt.CreateObject("GManager", nullptr)->AddComponent<Manager>();
    return true;
  });
  ASSERT_TRUE(rt.LoadSceneImmediate(1));
  Ref<Manager> first = Manager::instance;
  ASSERT_TRUE(first);
  // Queued until the end of the frame, where the old scene is destroyed before the loader runs. In
  // the other order the new manager would find the instance taken and destroy itself.
  rt.LoadScene(1);
  EXPECT_TRUE(first) << "the old scene lives until the end of the frame";
  rt.Frame(kFrame);
  EXPECT_FALSE(first);
  ASSERT_TRUE(Manager::instance) << "the reloaded scene's manager claims the instance";
  EXPECT_NE(Manager::instance.get(), nullptr);
  EXPECT_EQ(rt.activeScene().buildIndex(), 1);
  // The immediate load and the deferred one both count.
  EXPECT_EQ(rt.SceneLoadCount(), 2);
}

TEST(RuntimeTest, SecondLiveSingletonDestroysItself) {
  Runtime rt;
  auto* a = rt.CreateObject("a", nullptr)->AddComponent<Manager>();
  // Held as a handle because losing the claim costs the whole object, not just the component.
  Ref<GameObject> b = rt.CreateObject("b", nullptr);
  b->AddComponent<Manager>();
  rt.Frame(kFrame);
  EXPECT_EQ(Manager::instance.get(), a);
  EXPECT_FALSE(b);
}

TEST(RuntimeTest, PersistentObjectsSurviveSceneLoads) {
  Runtime rt;
  rt.SetBuildList({"Only"});
  // Creates nothing, so the objects in play are those the test makes itself.
  rt.SetSceneLoader([](int, Scene&) { return true; });
  ASSERT_TRUE(rt.LoadSceneImmediate(0));
  Ref<GameObject> keeper = rt.CreateObject("Audio", nullptr);
  Ref<GameObject> local = rt.CreateObject("Level", nullptr);
  rt.DontDestroyOnLoad(keeper.get());
  rt.LoadScene(0);
  rt.Frame(kFrame);
  EXPECT_TRUE(keeper);
  EXPECT_FALSE(local);
  EXPECT_EQ(GameObject::Find("Audio"), keeper.get());
}

// An object belongs to its root's scene. A scene object put under a
// persistent one used to stay listed in the old scene, which freed it at the
// next load while it still hung, updating, under its persistent parent.
TEST(RuntimeTest, ReparentingAcrossScenesMovesTheObjectToItsRootsScene) {
  Runtime rt;
  rt.SetBuildList({"Only"});
  rt.SetSceneLoader([](int, Scene&) { return true; });
  ASSERT_TRUE(rt.LoadSceneImmediate(0));
  GameObject* keeper = rt.CreateObject("Audio", nullptr);
  rt.DontDestroyOnLoad(keeper);
  GameObject* adopted = rt.CreateObject("Adopted", nullptr);
  GameObject* grandchild = rt.CreateObject("Grandchild", adopted->transform());
  Ref<Sample> sample = grandchild->AddComponent<Sample>();
  // Moves the whole subtree to the other scene, so the grandchild follows though its own parent
  // did not change, and the active scene is left with no objects.
  adopted->transform()->SetParent(keeper->transform());
  EXPECT_EQ(adopted->scene(), &rt.persistentScene());
  EXPECT_EQ(grandchild->scene(), &rt.persistentScene());
  EXPECT_EQ(rt.activeScene().ObjectCount(), 0u);

  Ref<GameObject> level = rt.CreateObject("Level", nullptr);
  Ref<GameObject> lent = rt.CreateObject("Lent", nullptr);
  // The opposite direction: the object is made persistent first, and parenting it under a scene
  // object then takes that protection away.
  rt.DontDestroyOnLoad(lent.get());
  lent->transform()->SetParent(level->transform());  // goes down with the level
  EXPECT_EQ(lent->scene(), &rt.activeScene());

  rt.LoadScene(0);
  rt.Frame(kFrame);
  // The load is applied at the end of the first frame; the second runs with the new scene in
  // place, when anything wrongly freed would be touched.
  rt.Frame(kFrame);
  EXPECT_FALSE(level);
  EXPECT_FALSE(lent);
  ASSERT_TRUE(sample) << "the adopted tree lives on with its persistent root";
  EXPECT_EQ(keeper->transform()->Find("Adopted/Grandchild"), grandchild->transform());
  EXPECT_EQ(rt.BehaviourCount(), 1u);
}

// Replaces its own scene from within Update. When its object belongs to that scene it gets a
// single Update, since it does not survive the frame.
class ImmediateLoader : public Behaviour {
  SAWDASH_COMPONENT(ImmediateLoader)
 public:
  int loads = 0;
  void Update() override {
    Runtime::Current().LoadSceneImmediate(0);
    ++loads;  // still this object's memory: it lasts to the end of the frame
  }
};

class FrameCounter : public Behaviour {
  SAWDASH_COMPONENT(FrameCounter)
 public:
  int updates = 0, lateUpdates = 0;
  void Update() override { ++updates; }
  void LateUpdate() override { ++lateUpdates; }
};

// A scene replaced at once from inside the frame (a callback calling
// LoadSceneImmediate) used to compact the behaviour list and free the old
// scene under the walk: later behaviours were skipped and indices ran past
// the end of the list, and the caller's own memory was gone.
TEST(RuntimeTest, ImmediateSceneLoadInsideTheFrameKeepsTheWalkAndTheCallerSound) {
  LogCapture quiet;
  Runtime rt;
  rt.SetBuildList({"Only"});
  rt.SetSceneLoader([](int, Scene&) { return true; });
  // Behaviours are walked in creation order, so the scene is replaced with one behaviour already
  // visited and one still to come. The persistent one must keep its place in the walk.
  rt.CreateObject("Before", nullptr)->AddComponent<FrameCounter>();
  Ref<ImmediateLoader> loader = rt.CreateObject("Loader", nullptr)->AddComponent<ImmediateLoader>();
  GameObject* keeper = rt.CreateObject("Keeper", nullptr);
  rt.DontDestroyOnLoad(keeper);
  auto* kept = keeper->AddComponent<FrameCounter>();
  rt.Frame(kFrame);
  EXPECT_FALSE(loader);
  // The loader went down with its scene, so the count stays at one load.
  EXPECT_EQ(rt.SceneLoadCount(), 1);
  EXPECT_EQ(kept->updates, 1) << "the persistent behaviour after the loader still gets its Update";
  EXPECT_EQ(kept->lateUpdates, 1);
  rt.Frame(kFrame);
  EXPECT_EQ(kept->updates, 2);
  EXPECT_EQ(rt.BehaviourCount(), 1u);
}

TEST(RuntimeTest, AsyncLoadReportsProgressAndWaitsForActivation) {
  Runtime rt;
  rt.SetBuildList({"Loading", "Gameplay"});
  int loads = 0;
  rt.SetSceneLoader([&](int, Scene&) {
    ++loads;
    return true;
  });
  auto op = rt.LoadSceneAsync(1);
  // Holds the load at 0.9, short of done, for as long as it stays false.
  op->allowSceneActivation = false;
  // Below any progress value, so the first comparison passes.
  float last = -1;
  for (int i = 0; i < 30; ++i) {
    rt.Frame(kFrame);
    EXPECT_GE(op->progress(), last);
    last = op->progress();
  }
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_FALSE(op->isDone());
  op->allowSceneActivation = true;
  rt.Frame(kFrame);
  rt.Frame(kFrame);
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(rt.activeScene().buildIndex(), 1);
  EXPECT_EQ(loads, 1);
}

TEST(RuntimeTest, FindObjectsOfTypeSkipsInactiveUnlessAsked) {
  Runtime rt;
  rt.CreateObject("on", nullptr)->AddComponent<Sample>();
  auto* off = rt.CreateObject("off", nullptr);
  off->AddComponent<Sample>();
  // Deactivated after the component was added, so the component exists and only the activity of
  // its object hides it.
  off->SetActive(false);
  EXPECT_EQ(rt.FindObjectsOfType<Sample>().size(), 1u);
  EXPECT_EQ(rt.FindObjectsOfType<Sample>(true).size(), 2u);
}

TEST(RuntimeTest, HooksRunInPhaseAndOrder) {
  Runtime rt;
  std::vector<std::string> seen;
  // Hooks are added out of order on purpose: the phase decides first and the number within it
  // second, so "tweens", added third, runs first.
  rt.AddHook(FramePhase::Render, 100, [&] { seen.push_back("ui"); });
  rt.AddHook(FramePhase::Render, 0, [&] { seen.push_back("scene"); });
  int id = rt.AddHook(FramePhase::AfterUpdate, 0, [&] { seen.push_back("tweens"); });
  rt.AddHook(FramePhase::EndOfFrame, 0, [&] { seen.push_back("end"); });
  rt.Frame(kFrame);
  EXPECT_EQ(seen, (std::vector<std::string>{"tweens", "scene", "ui", "end"}));
  rt.RemoveHook(id);
  seen.clear();
  rt.Frame(kFrame);
  EXPECT_EQ(seen, (std::vector<std::string>{"scene", "ui", "end"}));
}

// A module system made lazily inside a hook (the first tween or canvas made
// by a trigger callback) adds hooks of earlier phases; the insertion used to
// shift the running hook forward, so it ran twice in that pass.
TEST(RuntimeTest, AHookAddedWhileHooksRunShiftsNothing) {
  Runtime rt;
  std::vector<std::string> seen;
  bool added = false;
  rt.AddHook(FramePhase::Physics, 0, [&] {
    seen.push_back("physics");
    if (added) return;
    // Set before adding, so the pair of hooks is added once and not again on each later step.
    added = true;
    rt.AddHook(FramePhase::Input, 0, [&] { seen.push_back("input"); });
    rt.AddHook(FramePhase::Physics, 5, [&] { seen.push_back("late physics"); });
  });
  rt.AddHook(FramePhase::Physics, 10, [&] { seen.push_back("after"); });
  rt.Frame(0.02f);  // one fixed step
  // The hook of order 5 falls between 0 and 10 and still joins the running pass. The input phase
  // of this frame is already over, so "input" first appears in the next frame.
  EXPECT_EQ(seen, (std::vector<std::string>{"physics", "late physics", "after"}));
  seen.clear();
  rt.Frame(0.02f);
  EXPECT_EQ(seen, (std::vector<std::string>{"input", "physics", "late physics", "after"}));
}

TEST(RuntimeTest, TimeScaleScalesDeltaTimeButNotUnscaled) {
  Runtime rt;
  // Time's static calls act on the Runtime made above: a 0.1 s frame at scale 0.2 gives a delta of
  // 0.02 s.
  Time::SetTimeScale(0.2f);
  rt.Frame(0.1f);
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0.02f);
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.1f);
  // A negative scale is clamped to 0, so time can stand still but not run backwards.
  Time::SetTimeScale(-3);
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
}

}  // namespace
}  // namespace engine::test
