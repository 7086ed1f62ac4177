/*
 * Exercises coroutine routines owned by a behaviour, from their first wait to the ways they can
 * end. The Runner's routines append a mark after a wait, so the order of marks shows when each was
 * resumed. The fixture makes one Runner on an object named "runner"; a test starts routines on it,
 * steps the runtime frame by frame and compares the marks. Handles from StartRoutine tell whether
 * a routine still runs, even after its owner is gone.
 */
#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"

namespace engine::test {
namespace {

constexpr float kFrame = 0.1f;

class Runner : public Behaviour {
  SAWDASH_COMPONENT(Runner)
 public:
  std::vector<std::string> marks;
  bool ready = false;

  Routine Waits(float seconds) {
    marks.push_back("begin");
    co_await WaitForSeconds{seconds};
    marks.push_back("scaled");
  }
  Routine WaitsReal(float seconds) {
    co_await WaitForSecondsRealtime{seconds};
    marks.push_back("real");
  }
  Routine Frames() {
    co_await NextFrame{};
    marks.push_back("frame1");
    co_await EndOfFrame{};
    marks.push_back("end1");
    co_await NextFrame{};
    marks.push_back("frame2");
  }
  Routine Child() {
    co_await NextFrame{};
    marks.push_back("child");
  }
  Routine Parent() {
    co_await Child();
    marks.push_back("parent");
  }
  Routine Gate() {
    // The condition captures this, so it may be asked only while the Runner exists; stopping the
    // routine together with its owner keeps that true.
    co_await WaitUntil{[this] { return ready; }};
    marks.push_back("open");
  }
  Routine Throws() {
    // The wait comes first so that the exception is raised while the runtime resumes the routine
    // inside a frame, not within StartRoutine.
    co_await NextFrame{};
    throw std::runtime_error("boom");
  }
  // Conditions that stop their own routine, as a condition calling game code may.
  Routine GateThatDisables() {
    // Returning true asks for the routine to go on although its owner has just been disabled; an
    // "after" mark would show that the stop was ignored.
    co_await WaitUntil{[this] {
      SetEnabled(false);
      return true;
    }};
    marks.push_back("after");
  }
  // A condition that throws, in a routine whose frame tells when it is freed.
  struct Sentinel {
    // The object lives in the coroutine's frame. As the body never gets past its wait, the
    // destructor runs when the frame itself is destroyed, and the flag reports that.
    bool* freed;
    ~Sentinel() { *freed = true; }
  };
  // Both pointers lead to locals of the test, which must outlive the routine.
  Routine GateThatThrows(bool until, bool* freed, int* calls) {
    Sentinel s{freed};
    // The return type is spelled out because a body that only throws would be deduced as void,
    // which is no use as a condition.
    auto condition = [calls]() -> bool {
      ++*calls;
      throw std::runtime_error("bad condition");
    };
    if (until)
      co_await WaitUntil{condition};
    else
      co_await WaitWhile{condition};
    marks.push_back("after");
  }
  // Has no end of its own, so whoever starts it must stop it or let its owner go.
  Routine AtEndOfFrames() {
    for (;;) {
      co_await EndOfFrame{};
      marks.push_back("end");
    }
  }
  int lateUpdates = 0, fixedUpdates = 0;
  void LateUpdate() override { ++lateUpdates; }
  void FixedUpdate() override { ++fixedUpdates; }
  Routine GateThatDestroys() {
    // Returning false ends a WaitWhile, so here too the routine would go on if destroying its
    // owner had not stopped it.
    co_await WaitWhile{[this] {
      Runtime::Current().DestroyImmediate(gameObject());
      return false;
    }};
    marks.push_back("after");
  }
};

class RoutineTest : public ::testing::Test {
 protected:
  void SetUp() override { r = rt.CreateObject("runner", nullptr)->AddComponent<Runner>(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) rt.Frame(kFrame);
  }
  Runtime rt;
  Runner* r = nullptr;
};

TEST_F(RoutineTest, ScaledWaitFollowsTimeScaleAndRealWaitIgnoresIt) {
  rt.time().timeScale = 0.2f;
  // Each frame adds 0.1 s of real time but 0.02 s of scaled time, so the same wait of 0.5 s is due
  // after 5 frames for one routine and 25 for the other.
  r->StartRoutine(r->Waits(0.5f));
  r->StartRoutine(r->WaitsReal(0.5f));
  EXPECT_EQ(r->marks, std::vector<std::string>{"begin"}) << "a routine runs at once to its first wait";
  Frames(6);  // 0.6 s real = 0.12 s scaled
  EXPECT_EQ(r->marks, (std::vector<std::string>{"begin", "real"}));
  Frames(19);  // 2.5 s real = 0.5 s scaled
  EXPECT_EQ(r->marks, (std::vector<std::string>{"begin", "real", "scaled"}));
}

TEST_F(RoutineTest, NextFrameAndEndOfFrame) {
  r->StartRoutine(r->Frames());
  EXPECT_TRUE(r->marks.empty());
  rt.Frame(kFrame);
  // One frame serves two waits: the routine resumes, asks for the end of the frame and gets it in
  // that same frame. The NextFrame awaited there belongs to the following one.
  EXPECT_EQ(r->marks, (std::vector<std::string>{"frame1", "end1"}));
  rt.Frame(kFrame);
  EXPECT_EQ(r->marks, (std::vector<std::string>{"frame1", "end1", "frame2"}));
}

TEST_F(RoutineTest, AwaitedChildRunsBeforeParentResumes) {
  r->StartRoutine(r->Parent());
  Frames(1);
  // The child finishes in this frame, but its parent is resumed a frame later.
  EXPECT_EQ(r->marks, (std::vector<std::string>{"child"}));
  Frames(1);
  EXPECT_EQ(r->marks, (std::vector<std::string>{"child", "parent"}));
}

TEST_F(RoutineTest, WaitUntilChecksEveryFrame) {
  auto h = r->StartRoutine(r->Gate());
  Frames(3);
  EXPECT_TRUE(r->marks.empty());
  EXPECT_TRUE(rt.IsRoutineRunning(h));
  r->ready = true;
  Frames(1);
  EXPECT_EQ(r->marks, std::vector<std::string>{"open"});
  EXPECT_FALSE(rt.IsRoutineRunning(h));
}

TEST_F(RoutineTest, DisablingOrDestroyingTheOwnerStopsItsRoutines) {
  auto h = r->StartRoutine(r->Waits(0.3f));
  r->SetEnabled(false);
  EXPECT_FALSE(rt.IsRoutineRunning(h));
  r->SetEnabled(true);
  // 0.5 s is longer than the 0.3 s wait, so a routine that had merely been paused would have added
  // "scaled" by now.
  Frames(5);
  EXPECT_EQ(r->marks, std::vector<std::string>{"begin"}) << "re-enabling does not resume a stopped routine";

  r->marks.clear();
  auto g = r->StartRoutine(r->Waits(0.3f));
  rt.Destroy(r->gameObject());
  Frames(5);
  // The runner is gone after these frames, so the check goes through rt and the handle and leaves
  // r alone.
  EXPECT_FALSE(rt.IsRoutineRunning(g));
}

// A condition that disabled or destroyed its routine's owner used to have
// its own frame destroyed under it, and the stopped routine was then resumed
// through a null handle.
TEST_F(RoutineTest, AConditionThatStopsItsOwnRoutineEndsIt) {
  auto h = r->StartRoutine(r->GateThatDisables());
  Frames(2);
  EXPECT_FALSE(rt.IsRoutineRunning(h));
  EXPECT_TRUE(r->marks.empty());

  // The condition above left the owner disabled; it has to be enabled again for the next routine
  // to run.
  r->SetEnabled(true);
  auto g = r->StartRoutine(r->GateThatDestroys());
  Ref<Runner> alive = r;
  Frames(2);
  EXPECT_FALSE(alive);
  EXPECT_FALSE(rt.IsRoutineRunning(g));
}

// A wait condition is game code: one that throws is logged and ends its
// routine (freeing its frame), and the rest of the frame still runs.
TEST_F(RoutineTest, AThrowingConditionEndsItsRoutineAndTheFrameGoesOn) {
  for (const bool until : {true, false}) {
    SCOPED_TRACE(until ? "WaitUntil" : "WaitWhile");
    r->marks.clear();
    r->lateUpdates = r->fixedUpdates = 0;
    bool freed = false;
    int calls = 0;
    LogCapture log;
    auto bad = r->StartRoutine(r->GateThatThrows(until, &freed, &calls));
    // Started after the failing routine, so its marks show that routines later in line still get
    // their turn.
    auto ends = r->StartRoutine(r->AtEndOfFrames());
    EXPECT_NO_THROW(rt.Frame(kFrame));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(rt.IsRoutineRunning(bad));
    EXPECT_TRUE(freed) << "the routine's frame is released";
    EXPECT_EQ(r->lateUpdates, 1);
    EXPECT_EQ(r->fixedUpdates, 5) << "0.1 s of fixed steps of 0.02 s";
    EXPECT_EQ(r->marks, std::vector<std::string>{"end"}) << "the end of the frame ran";
    EXPECT_EQ(log.CountContaining("bad condition"), 1);
    EXPECT_EQ(log.CountContaining("\"runner\""), 1) << "the line names the routine's object";
    EXPECT_NO_THROW(Frames(2));
    EXPECT_EQ(calls, 1) << "an ended routine's condition is not asked again";
    // One mark from the first frame and two from these.
    EXPECT_EQ(r->marks, (std::vector<std::string>{"end", "end", "end"}));
    // The Runner is shared by both passes; left running, this endless routine would add its own
    // "end" marks to the next pass.
    r->StopRoutine(ends);
  }
}

TEST_F(RoutineTest, StopRoutineStopsOnlyThatOne) {
  auto a = r->StartRoutine(r->Waits(0.2f));
  auto b = r->StartRoutine(r->WaitsReal(0.2f));
  r->StopRoutine(a);
  // 0.3 s outlasts both waits, so the missing "scaled" mark is due to the stop and not to a lack
  // of time.
  Frames(3);
  EXPECT_EQ(r->marks, (std::vector<std::string>{"begin", "real"}));
  EXPECT_FALSE(rt.IsRoutineRunning(b));
}

TEST_F(RoutineTest, AnExceptionEndsOnlyThatRoutine) {
  auto bad = r->StartRoutine(r->Throws());
  r->StartRoutine(r->WaitsReal(0.15f));
  // The exception comes in the first frame and the 0.15 s wait is due in the second, so the
  // surviving routine is resumed after the failure.
  Frames(3);
  EXPECT_FALSE(rt.IsRoutineRunning(bad));
  EXPECT_EQ(r->marks, std::vector<std::string>{"real"});
}

}  // namespace
}  // namespace engine::test
