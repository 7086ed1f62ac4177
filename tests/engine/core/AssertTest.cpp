// The programmer-error checks: the handler, and the engine's own check sites.
// Builds with NDEBUG compile the checks out; these tests skip there (CI runs
// them with checks on, scripts/ci-asserts.sh).
#include <gtest/gtest.h>

#include "engine/core/Assert.h"
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"

namespace engine::test {
namespace {

// Has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper it
// would leave only the helper and the test would go on.
#define SKIP_WITHOUT_ASSERTS() \
  if (!kAssertsEnabled) GTEST_SKIP() << "asserts are compiled out in this build"

// Runs a frame from inside a frame, as a behaviour that drives the loop itself would.
class Reenters : public Behaviour {
  SAWDASH_COMPONENT(Reenters)
 public:
  int updates = 0;
  void Update() override {
    // Only the first update calls Frame again; without that limit, an inner frame that did run
    // would recurse without end.
    if (++updates == 1) Runtime::Current().Frame(0.02f);
  }
};

// Records whether Awake has run, which shows when a build scope lets it through.
class Awakes : public Behaviour {
  SAWDASH_COMPONENT(Awakes)
 public:
  bool awoken = false;
  void Awake() override { awoken = true; }
};

TEST(AssertTest, TheHandlerSeesTheCheckAndItsPlaceAndTheCodeGoesOn) {
  SKIP_WITHOUT_ASSERTS();
  std::vector<AssertFailure> seen;
  AssertHandler previous = SetAssertHandler([&](const AssertFailure& f) { seen.push_back(f); });
  int evaluated = 0;
  // The condition makes the counter 1 and so fails. A macro that evaluated it again, for instance
  // to report it, would leave 2.
  SAWDASH_ASSERT(++evaluated == 2, "counted once");
  SAWDASH_ASSERT(evaluated == 1, "holds");
  // Restored before the first ASSERT can leave the test, because the handler holds a reference to
  // the local list.
  SetAssertHandler(std::move(previous));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(evaluated, 1) << "the condition is evaluated once";
  EXPECT_STREQ(seen[0].message, "counted once");
  EXPECT_STREQ(seen[0].condition, "++evaluated == 2");
  EXPECT_NE(std::string(seen[0].file).find("AssertTest.cpp"), std::string::npos);
  EXPECT_NE(
      DescribeAssert(seen[0]).find("AssertTest.cpp:" + std::to_string(seen[0].line) + ": ++evaluated == 2"),
      std::string::npos);
}

TEST(AssertTest, CapturesNestAndRestoreTheHandlerBefore) {
  SKIP_WITHOUT_ASSERTS();
  AssertCapture outer;
  {
    AssertCapture inner;
    SAWDASH_ASSERT(false, "inner");
    EXPECT_EQ(inner.Count("inner"), 1);
  }
  SAWDASH_ASSERT(false, "outer");
  // The inner message is absent, so a nested capture keeps its failures to itself and hands back
  // to the outer one when it ends.
  EXPECT_EQ(outer.Messages(), std::vector<std::string>{"outer"});
}

TEST(AssertTest, TheDefaultHandlerLogsAndAborts) {
  SKIP_WITHOUT_ASSERTS();
  // This style starts the test program anew for the child process instead of only forking, which
  // matters when other threads may be running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(SAWDASH_ASSERT(1 + 1 == 3, "arithmetic"),
               "Assertion failed: .*AssertTest.cpp:[0-9]+: 1 \\+ 1 == 3: arithmetic");
}

TEST(AssertTest, DereferencingADeadOrEmptyRefAsserts) {
  SKIP_WITHOUT_ASSERTS();
  Runtime rt;
  GameObject* go = rt.CreateObject("gone", nullptr);
  Ref<GameObject> ref = go;
  Ref<GameObject> empty;
  AssertCapture checks;
  EXPECT_EQ(ref->name(), "gone");
  EXPECT_EQ(checks.Messages().size(), 0u) << "a live Ref reaches through freely";
  rt.DestroyImmediate(go);
  // Called by name so that the returned null can be compared without reading a member through it.
  EXPECT_EQ(ref.operator->(), nullptr);
  EXPECT_EQ(empty.operator->(), nullptr);
  EXPECT_FALSE(ref) << "testing a Ref is no dereference";
  EXPECT_EQ(ref.get(), nullptr);
  EXPECT_EQ(checks.Count("a Ref to a destroyed object was dereferenced"), 1);
  EXPECT_EQ(checks.Count("an empty Ref was dereferenced"), 1);
  // Two in total, so the bool test and get() above added none.
  EXPECT_EQ(checks.Messages().size(), 2u);
}

TEST(AssertTest, DestroyingATransformAssertsAndLeavesTheObject) {
  SKIP_WITHOUT_ASSERTS();
  Runtime rt;
  GameObject* go = rt.CreateObject("kept", nullptr);
  AssertCapture checks;
  LogCapture log;
  rt.Destroy(go->transform());
  rt.DestroyImmediate(go->transform());
  // Lets the deferred Destroy come due; an object that was wrongly queued would be gone after this
  // frame.
  rt.Frame(0.02f);
  EXPECT_EQ(checks.Count("a Transform was destroyed"), 2);
  EXPECT_EQ(log.Count("Destroying a Transform is not allowed; destroy its GameObject"), 2);
  EXPECT_TRUE(go->IsAlive());
  EXPECT_TRUE(go->transform()->IsAlive());
}

TEST(AssertTest, AFrameFromInsideAFrameAssertsAndIsSkipped) {
  SKIP_WITHOUT_ASSERTS();
  Runtime rt;
  auto* r = rt.CreateObject("loop", nullptr)->AddComponent<Reenters>();
  AssertCapture checks;
  rt.Frame(0.02f);
  EXPECT_EQ(checks.Count("Runtime::Frame called from inside a frame"), 1);
  EXPECT_EQ(r->updates, 1) << "the inner frame did not run";
  EXPECT_EQ(rt.time().frameCount, 1);
  rt.Frame(0.02f);
  // The guard is lifted when the outer frame ends, so the next frame runs as usual.
  EXPECT_EQ(r->updates, 2);
  EXPECT_EQ(checks.Messages().size(), 1u);
}

TEST(AssertTest, AnUnmatchedEndBuildAssertsAndKeepsTheDepth) {
  SKIP_WITHOUT_ASSERTS();
  Runtime rt;
  AssertCapture checks;
  rt.EndBuild();
  EXPECT_EQ(checks.Count("EndBuild without its BeginBuild"), 1);
  // The depth did not go below zero: the next build scope still holds Awake back.
  rt.BeginBuild();
  auto* a = rt.CreateObject("built", nullptr)->AddComponent<Awakes>();
  EXPECT_FALSE(a->awoken);
  // This closes the outermost scope, and the held Awake runs before the call returns.
  rt.EndBuild();
  EXPECT_TRUE(a->awoken);
  EXPECT_EQ(checks.Messages().size(), 1u);
}

}  // namespace
}  // namespace engine::test
