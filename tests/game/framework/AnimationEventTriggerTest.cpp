// The animation-event relay: each named call raises its own hook and nothing else.
#include "game/framework/AnimationEventTrigger.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace Norvel::test {
namespace {

// Listen hangs a counter on a hook under a given name, so `raised` tells how often each hook has
// fired since it was last cleared. Punch carries an int and is wired by hand, adding its argument
// to `punches`.
class AnimationEventTriggerTest : public ::testing::Test {
 protected:
  AnimationEventTriggerTest() {
    relay = rt.CreateObject("Zombie", nullptr)->AddComponent<AnimationEventTrigger>();
    Listen("Event", relay->Event);
    Listen("Trigger1Event", relay->Trigger1Event);
    Listen("OnWalking", relay->OnWalking);
    Listen("OnRunning", relay->OnRunning);
    Listen("OnAnimationEnd", relay->OnAnimationEnd);
    relay->Punch.listeners.Add(this, [this](int n) {
      ++raised["Punch"];
      punches += n;
    });
  }
  void Listen(const char* name, AnimationEventTrigger::Hook<>& hook) {
    // The lambda keeps only the pointer `name`, which stays valid because the callers pass string
    // literals.
    hook.listeners.Add(this, [this, name] { ++raised[name]; });
  }

  engine::Runtime rt;
  AnimationEventTrigger* relay = nullptr;
  std::map<std::string, int> raised;
  int punches = 0;
};

TEST_F(AnimationEventTriggerTest, EachOperationRaisesOnlyItsHook) {
  struct Case {
    const char* call;
    const char* hook;
  } cases[] = {{"Walking", "OnWalking"},
               {"Running", "OnRunning"},
               {"Trigger1", "Trigger1Event"},
               {"OnEvent", "Event"},
               {"OnAnimationEnded", "OnAnimationEnd"},
               {"OnPunch 3", "Punch"}};
  for (const Case& c : cases) {
    raised.clear();
    EXPECT_TRUE(relay->Call(c.call)) << c.call;
    // Comparing the whole map catches two errors at once: a foreign hook would add a second key,
    // and a hook raised twice would hold 2 instead of 1.
    EXPECT_EQ(raised, (std::map<std::string, int>{{c.hook, 1}})) << c.call;
  }
  // "OnPunch 3" is the only case with an argument; a sum of 3 shows that the number after the name
  // reached the listener.
  EXPECT_EQ(punches, 3);
  EXPECT_FALSE(relay->Call("Jumping"));
}

TEST_F(AnimationEventTriggerTest, DesignerActionsRunBesideTheListeners) {
  engine::GameObject* confetti = rt.CreateObject("Confetti", nullptr);
  confetti->SetActive(false);
  engine::HookAction show;
  show.target = confetti;
  relay->OnWalking.actions.actions.push_back(show);
  relay->Walking();
  EXPECT_TRUE(confetti->activeSelf());
  EXPECT_EQ(raised["OnWalking"], 1);
}

TEST_F(AnimationEventTriggerTest, EventsIndexNeedsAValidIndexAndAPresentHook) {
  // Valid indices are now 0 to 2, but only 1 gets a listener, so 2 is in range and still has no
  // hook.
  relay->EventsIndex.resize(3);
  int second = 0;
  relay->EventsIndex[1].listeners.Add(this, [&] { ++second; });
  relay->OnEventsIndex(1);
  EXPECT_TRUE(relay->Call("OnEventsIndex 1"));
  EXPECT_EQ(second, 2);
  engine::LogCapture log;
  relay->OnEventsIndex(3);   // past the end
  relay->OnEventsIndex(-1);  // before the start
  relay->OnEventsIndex(2);   // no hook there
  EXPECT_EQ(second, 2);
  EXPECT_EQ(log.CountContaining("EventsIndex"), 3);
}

TEST_F(AnimationEventTriggerTest, AbsentHooksAreSkippedQuietly) {
  // A runtime of its own gives a trigger to which nothing has been attached. Unlike a bad
  // EventsIndex, an absent named hook leaves no log line.
  engine::Runtime own;
  auto* bare = own.CreateObject("Bare", nullptr)->AddComponent<AnimationEventTrigger>();
  engine::LogCapture log;
  bare->Walking();
  bare->OnPunch(2);
  bare->OnAnimationEnded();
  EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
}  // namespace Norvel::test
