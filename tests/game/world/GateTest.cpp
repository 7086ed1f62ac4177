/*
 * Checks the gates that change a count: first the bare arithmetic of Gate::Apply as a table, then
 * gates placed in a world. There UseGate works once, marks the gate and its partner as used and
 * shrinks them one after the other; a used gate hands the count back unchanged. The remaining
 * tests cover the labels, the materials and how an enabled gate hides itself.
 */
#include "game/world/Gate.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/WorldText.h"
#include "tests/game/world/WorldFixture.h"

namespace world_test {
namespace {

struct GateCase {
  GateOperation op;
  int count;
  int value;
  int expected;
};

// Apply is static, so these cases need no world and no gate object.
class GateArithmetic : public ::testing::TestWithParam<GateCase> {};

TEST_P(GateArithmetic, TruncatingIntegerResult) {
  const GateCase c = GetParam();
  EXPECT_EQ(Gate::Apply(c.op, c.count, c.value), c.expected);
}

constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

// Results outside the int range stop at its limits. kMin / -1 would be one more than kMax, 100000
// * 100000 is ten thousand million, and kMin - 1 lies below the range. A zero divisor or an
// unknown operation returns the count as it came.
INSTANTIATE_TEST_SUITE_P(
    Cases, GateArithmetic,
    ::testing::Values(GateCase{GateOperation::plus, 7, 0, 7},  // same count back
                      GateCase{GateOperation::plus, 7, 5, 12},
                      GateCase{GateOperation::minus, 5, 5, 0},   // zero
                      GateCase{GateOperation::minus, 3, 5, -2},  // below zero: no floor
                      GateCase{GateOperation::multiply, 4, 3, 12},
                      GateCase{GateOperation::multiply, 4, -2, -8},
                      GateCase{GateOperation::divide, 10, 3, 3},  // 10/3
                      GateCase{GateOperation::divide, 7, 2, 3},
                      GateCase{GateOperation::divide, -7, 2, -3},  // toward zero, not down
                      GateCase{GateOperation::divide, 1, 2, 0},
                      GateCase{GateOperation::divide, 9, 0, 9},  // no division by zero
                      GateCase{GateOperation::divide, kMin, -1, kMax},
                      GateCase{GateOperation::multiply, 100000, 100000, kMax},
                      GateCase{GateOperation::minus, kMin, 1, kMin},
                      GateCase{static_cast<GateOperation>(4), 6, 2, 6},  // unknown operation
                      GateCase{static_cast<GateOperation>(-1), 6, 2, 6}));

class GateTest : public WorldFixture {
 protected:
  Gate* MakeGate(GateOperation op, int value, const char* name = "Gate") {
    engine::GameObject* go = Make(name);
    auto* gate = go->AddComponent<Gate>();
    // Left enabled, the gate would hide its own object in the first frame. UseGate works all the
    // same on a disabled component.
    gate->SetEnabled(false);  // gates in a run carry a disabled component
    gate->gateOperation = op;
    gate->gateValue = value;
    return gate;
  }
};

TEST_F(GateTest, UseGateOnceThenUnchanged) {
  Gate* gate = MakeGate(GateOperation::multiply, 3);
  EXPECT_EQ(gate->UseGate(4), 12);
  EXPECT_TRUE(gate->gateUsed);
  // A second multiplication would give 36.
  EXPECT_EQ(gate->UseGate(12), 12);
  EXPECT_EQ(gate->UseGate(-5), -5);
}

TEST_F(GateTest, PairIsUsedUpTogetherAndShrinksLater) {
  Gate* left = MakeGate(GateOperation::plus, 10, "Left");
  Gate* right = MakeGate(GateOperation::divide, 2, "Right");
  left->associatedGate = right;
  right->associatedGate = left;
  // 5 + 10 = 15, and the partner is marked in the same call. If it still worked, the next line
  // would get 15 / 2 = 7.
  EXPECT_EQ(left->UseGate(5), 15);
  EXPECT_TRUE(right->gateUsed);
  EXPECT_EQ(right->UseGate(15), 15);  // the second gate of the pair changes nothing

  RunFor(0.3f);
  EXPECT_NEAR(left->transform()->localScale().x, 0.0f, 1e-4f);
  EXPECT_NEAR(right->transform()->localScale().x, 1.0f, 1e-4f);  // waits 0.3 s first
  // The partner waits 0.3 s and shrinks for 0.3 s, so it is gone at 0.6 s; the total here is 0.64
  // s.
  RunFor(0.34f);
  EXPECT_NEAR(right->transform()->localScale().x, 0.0f, 1e-4f);
}

TEST_F(GateTest, PairDelayRunsOnRealTime) {
  Gate* left = MakeGate(GateOperation::plus, 1, "Left");
  Gate* right = MakeGate(GateOperation::plus, 1, "Right");
  // Linked one way only, which is enough because only the left gate is used.
  left->associatedGate = right;
  engine::Time::SetTimeScale(0.2f);
  left->UseGate(1);
  // After the real delay 0.4 s remain, which is 0.08 s of game time, so the shrink is only partly
  // done. A delay on scaled time would last 1.5 real seconds and the scale would still be 1.
  RunFor(0.7f);  // 0.3 s real delay + 0.3 s shrink, the shrink on scaled time
  const float scaled = right->transform()->localScale().x;
  EXPECT_LT(scaled, 1.0f);  // the delay did not wait 0.3 / 0.2 s
  EXPECT_GT(scaled, 0.0f);
  // The time scale is shared by all tests, so it is put back.
  engine::Time::SetTimeScale(1.0f);
}

TEST_F(GateTest, DivideByZeroWarnsAndKeepsTheCount) {
  Gate* gate = MakeGate(GateOperation::divide, 0);
  EXPECT_EQ(gate->UseGate(8), 8);
  EXPECT_EQ(log.CountContaining("gateValue 0"), 1);
}

TEST_F(GateTest, EnabledGateHidesItselfBeforeItsFirstFrame) {
  engine::GameObject* go = Make("Gate");
  // The component stays enabled here, unlike in MakeGate, and so the gate takes its object out of
  // sight.
  go->AddComponent<Gate>();
  Frame();
  EXPECT_FALSE(go->activeSelf());
  Gate* visible = MakeGate(GateOperation::plus, 1);
  Frame();
  EXPECT_TRUE(visible->gameObject()->activeSelf());
}

TEST_F(GateTest, SetGateWritesLabelsAndMaterial) {
  Gate* gate = MakeGate(GateOperation::minus, 5);
  auto* rend = gate->gameObject()->AddComponent<engine::MeshRenderer>();
  gate->gateRenderer = rend;
  gate->positiveMaterial = engine::Material::Create("GatePlus");
  gate->negativeMaterial = engine::Material::Create("GateMinus");
  for (const char* n : {"Front", "Back"})
    gate->gateTexts.emplace_back(Make(n, gate->transform())->AddComponent<engine::WorldText>());
  // The sign is put in front of gateValue as given, and the flag alone picks the material. The
  // gate's operation plays no part: the second call writes +5 on this minus gate.
  gate->SetGate("-", false);
  for (auto& t : gate->gateTexts) EXPECT_EQ(t->text(), "-5");
  EXPECT_EQ(rend->sharedMaterial(), gate->negativeMaterial.get());
  gate->SetGate("+", true);
  EXPECT_EQ(gate->gateTexts[0]->text(), "+5");
  EXPECT_EQ(rend->sharedMaterial(), gate->positiveMaterial.get());
}

}  // namespace
}  // namespace world_test

namespace world_test {
namespace {

TEST_F(GateTest, ResultPassesThroughAFloat) {
  // The value is 16777217. A float has 24 significant bits, so it cannot hold this number and
  // rounds it to 16777216. The table above gets kMax back exactly from Apply, so the rounding
  // belongs to UseGate.
  Gate* gate = MakeGate(GateOperation::plus, (1 << 24) + 1);
  EXPECT_EQ(gate->UseGate(0), 1 << 24);  // exact only below 2^24
}

}  // namespace
}  // namespace world_test
