/*
 * Checks what a component gains by deriving from ExtendedBehaviour: a stored first-time flag,
 * shortcuts to the managers, removal of child objects and scene loading. A FirstStartProbe is
 * attached to a new object and asked for these services, and the results are compared with the
 * fixture's managers, the preference store and the scene load count. The fixture's scene has to be
 * loaded before a probe is made, because a later load replaces the scene's objects. One test uses
 * a bare runtime to show what the shortcuts give when no manager exists.
 */
#include "game/framework/ExtendedBehaviour.h"

#include "tests/game/framework/SpineFixture.h"

namespace Norvel::test {
namespace {

class ExtendedBehaviourTest : public SpineFixture {
 protected:
  FirstStartProbe* Probe(const char* name) {
    return rt.CreateObject(name, nullptr)->AddComponent<FirstStartProbe>();
  }
};

TEST_F(ExtendedBehaviourTest, IsFirstTimeIsTrueOnceAndStored) {
  LoadAndStart();
  FirstStartProbe* probe = Probe("Hand");
  EXPECT_TRUE(probe->firstTime);
  // The key is built from the object's name and the component's type, so renaming an object makes
  // it count as new.
  EXPECT_EQ(engine::Prefs::GetInt("is-Hand (FirstStartProbe)-first-start"), 1);
  EXPECT_FALSE(probe->IsFirstTime());
  EXPECT_FALSE(probe->IsFirstTime());
  // Another object has its own key; the same object text after a reload does not.
  EXPECT_TRUE(Probe("Arrow")->firstTime);
  Load();
  EXPECT_FALSE(Probe("Hand")->firstTime);
}

TEST_F(ExtendedBehaviourTest, AccessorsReachTheManagersOfTheLoadedScene) {
  LoadAndStart();
  FirstStartProbe* probe = Probe("Probe");
  EXPECT_EQ(probe->GameManager(), &gm());
  EXPECT_EQ(probe->GameData(), &data());
  int started = 0;
  probe->onGameStarted().Add(this, [&] { ++started; });
  EXPECT_FALSE(probe->IsGameStarted());
  gm().GameStartBtn();
  EXPECT_EQ(started, 1);
  EXPECT_TRUE(probe->IsGameStarted());
  EXPECT_TRUE(probe->IsAbleToPlay());
  gm().onGameOver.Invoke();
  EXPECT_TRUE(probe->IsGameOver());
  EXPECT_FALSE(probe->IsGameCompleted());
  EXPECT_FALSE(probe->IsAbleToPlay());
  // Subscribing through the accessors changes the manager's own events.
  const size_t before = gm().onTransitionEnded.Count();
  probe->onTransitionEnded().Add(this, [] {});
  probe->onGameCompleted().Add(this, [] {});
  // Two handlers were added but the count grows by one, because the other went to onGameCompleted.
  // RemoveAll then drops only the handlers registered under this owner.
  EXPECT_EQ(gm().onTransitionEnded.Count(), before + 1);
  probe->onTransitionEnded().RemoveAll(this);
  EXPECT_EQ(gm().onTransitionEnded.Count(), before);
}

TEST(ExtendedBehaviourAloneTest, WithoutManagersFlagsAreFalseAndEventsInert) {
  engine::Runtime rt;
  auto* probe = rt.CreateObject("Probe", nullptr)->AddComponent<FirstStartProbe>();
  EXPECT_EQ(probe->GameManager(), nullptr);
  EXPECT_EQ(probe->GameData(), nullptr);
  EXPECT_FALSE(probe->IsGameStarted() || probe->IsAbleToPlay() || probe->IsGameOver() ||
               probe->IsGameCompleted());
  engine::LogCapture log;
  int called = 0;
  probe->onGameStarted().Add(probe, [&] { ++called; });
  probe->onGameStarted().Invoke();  // a fresh inert event: the handler above is gone
  EXPECT_EQ(called, 0);
  // The capture begins after the flag checks, so the 2 stands for the two onGameStarted() calls,
  // one warning for each.
  EXPECT_EQ(log.CountContaining("no GManager"), 2);
}

// Builds Owner with the children A, B and C, and A1 below A. The objects are held as Ref because a
// Ref turns false once its object is destroyed, which the tests use to see who is still alive.
class DestroyChildsTest : public SpineFixture {
 protected:
  DestroyChildsTest() {
    LoadAndStart();
    owner = Probe("Owner");
    for (const char* n : {"A", "B", "C"}) children.push_back(rt.CreateObject(n, owner->transform()));
    grandChild = rt.CreateObject("A1", children[0]->transform());
  }
  FirstStartProbe* Probe(const char* name) {
    return rt.CreateObject(name, nullptr)->AddComponent<FirstStartProbe>();
  }
  FirstStartProbe* owner = nullptr;
  std::vector<engine::Ref<engine::GameObject>> children;
  engine::Ref<engine::GameObject> grandChild;
};

TEST_F(DestroyChildsTest, DeferredDestructionAtTheEndOfTheFrame) {
  owner->DestroyChilds(false);
  // With false the children are only marked; they live on until the frame ends, and A1 then goes
  // together with its parent A.
  for (auto& c : children) EXPECT_TRUE(c);
  Frame();
  for (auto& c : children) EXPECT_FALSE(c);
  EXPECT_FALSE(grandChild);
  EXPECT_TRUE(owner->IsAlive());
  EXPECT_EQ(owner->transform()->childCount(), 0);
}

TEST_F(DestroyChildsTest, ImmediateDestructionForEditorUse) {
  owner->DestroyChilds(true);
  for (auto& c : children) EXPECT_FALSE(c);
  EXPECT_FALSE(grandChild);
  EXPECT_EQ(owner->transform()->childCount(), 0);
}

TEST_F(DestroyChildsTest, OtherNodeAndEmptyNode) {
  // The children of another node only.
  ExtendedBehaviour::DestroyChilds(children[0]->transform(), true);
  EXPECT_FALSE(grandChild);
  EXPECT_TRUE(children[0]);
  // A node without children: nothing happens.
  engine::GameObject* leaf = children[1].get();
  ExtendedBehaviour::DestroyChilds(leaf->transform(), true);
  ExtendedBehaviour::DestroyChilds(leaf->transform(), false);
  // A deferred destruction would show only after a frame, so one has to pass before the checks.
  Frame();
  EXPECT_TRUE(children[1]);
  EXPECT_EQ(owner->transform()->childCount(), 3);
}

TEST_F(ExtendedBehaviourTest, LoadSceneAtOnceOrThroughTheInterfaceManager) {
  LoadAndStart();
  FirstStartProbe* probe = Probe("Probe");
  probe->LoadScene(kGameplayScene, true);
  Frame();
  // The first load came from LoadAndStart, so one more makes 2.
  EXPECT_EQ(rt.SceneLoadCount(), 2);
  // The old probe went away with the old scene; the pointer has to be renewed before the next
  // call.
  probe = Probe("Probe");
  probe->LoadScene(kGameplayScene, false);
  Frame();
  EXPECT_EQ(rt.SceneLoadCount(), 3);
  // Without an interface manager the load still happens, with a warning.
  rt.DestroyImmediate(ui().gameObject());
  engine::LogCapture log;
  probe = Probe("Probe");
  probe->LoadScene(kGameplayScene, false);
  Frame();
  EXPECT_EQ(rt.SceneLoadCount(), 4);
  EXPECT_EQ(log.CountContaining("loading without the transition"), 1);
}

}  // namespace
}  // namespace Norvel::test
