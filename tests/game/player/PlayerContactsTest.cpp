// What the runner meets on the track: coins, pickups, damage zones, jump pads
// and gates; the stumble and the end of the run.
#include "engine/services/Haptics.h"
#include "engine/tween/Tweens.h"
#include "game/presentation/VibrationManager.h"
#include "game/world/Gate.h"
#include "game/world/Jumper.h"
#include "tests/game/player/RunnerFixture.h"

namespace player_test {
namespace {

using engine::Vec3;

// Nearly all contacts are handed straight to the runner's OnTriggerEnter through Touch, so a test
// decides the moment and the game state of a contact without waiting for physics. Only the test
// that runs into a pickup relies on a real collision. Haptic history and the vibration time are
// static state that outlives a test, so SetUp puts both to known values after loading the scene.
class ContactTest : public RunnerFixture {
 protected:
  void SetUp() override {
    Load();
    VibrationManager::timeVibrate = 1.0f;
    engine::Haptics::Current().ClearHistory();
  }
  /// Hands a contact to the runner the way the physics step does.
  void Touch(engine::GameObject* go) { player->OnTriggerEnter(go->GetComponent<engine::Collider>()); }
  /// A prop whose trigger is its child, like the track's pickups.
  engine::GameObject* Prop(const char* tag, Vec3 at) {
    // Returns the child that carries the tag and collider, not the prop itself. Tests go back up
    // through the parent when they check that the whole prop is gone.
    engine::GameObject* prop = rt.CreateObject("Prop", nullptr);
    prop->transform()->SetPosition(at);
    return Trigger(tag, at, Vec3(1.0f), prop->transform());
  }
  // Counts since the last ClearHistory, so a test that expects one pulse per contact has to clear
  // the history before each contact.
  int Pulses(engine::HapticKind kind) {
    int n = 0;
    for (auto k : engine::Haptics::Current().history()) n += k == kind;
    return n;
  }
};

// The level after is the larger of 1 and level minus 10, and the label gives the loss really
// taken: level 5 drops to 1 and shows -4Lv, not -10Lv.
struct DamageCase {
  int level, after;
  const char* label;  ///< the level-change label shown, empty when none is
};

TEST_F(ContactTest, DamageCostsUpToTenLevelsButNeverTheLast) {
  StartRun();
  // Level 11 is the border where the full ten can just be paid, ending at 1; level 1 has nothing
  // to lose, so its label must stay untouched.
  const DamageCase cases[] = {
      {1, 1, ""}, {5, 1, "-4Lv"}, {15, 5, "-10Lv"}, {11, 1, "-10Lv"}, {12, 2, "-10Lv"}};
  for (const DamageCase& c : cases) {
    player->ChangeChainsaw(c.level);
    RunFor(1.1f);  // any earlier stumble is over
    // Taken before the touch, because the stumble is measured as net movement from here: one
    // second later the runner must be 3 units behind this point.
    const float at = follower()->AbsolutePosition();
    engine::Haptics::Current().ClearHistory();
    VibrationManager::timeVibrate = 1.0f;
    engine::GameObject* zone = Trigger("DamageTrigger", body()->position() + Vec3(0, 0, 40));
    // Text and alpha are wiped by hand, as the previous case leaves its own label behind and would
    // hide a missing or an unwanted one.
    player->levelChangeText->SetText("");
    player->levelChangeText->color.w = 0.0f;
    Touch(zone);
    EXPECT_EQ(player->chainsawsPicked, c.after) << "at level " << c.level;
    EXPECT_EQ(zone->tag(), engine::kUntagged);
    EXPECT_EQ(player->levelChangeText->text(), c.label) << "at level " << c.level;
    EXPECT_EQ(player->levelChangeText->color.w, *c.label ? 1.0f : 0.0f) << "at level " << c.level;
    EXPECT_EQ(Pulses(engine::HapticKind::SoftImpact), 1);
    // The stumble pushes the runner 3 units back over a second.
    RunFor(1.0f);
    EXPECT_NEAR(follower()->AbsolutePosition(), at - PlayerController::kStumbleDistance, 0.05f);
  }
}

// Three states refuse damage: before the start, game over and a boss fight. The tag must survive
// each refusal, since a retagged zone could not hurt the runner later.
TEST_F(ContactTest, DamageOutsidePlayDoesNothingAndKeepsTheTag) {
  player->ChangeChainsaw(8);
  engine::GameObject* zone = Trigger("DamageTrigger", Vec3(0, 0, 60));
  Touch(zone);  // before the start
  EXPECT_EQ(player->chainsawsPicked, 8);
  EXPECT_EQ(zone->tag(), "DamageTrigger");
  StartRun();
  gm().isGameOver = true;
  Touch(zone);
  EXPECT_EQ(player->chainsawsPicked, 8);
  EXPECT_EQ(zone->tag(), "DamageTrigger");
  // Cleared again so that the boss fight alone is the reason for the next refusal.
  gm().isGameOver = false;
  player->bossFight = true;
  Touch(zone);
  EXPECT_EQ(player->chainsawsPicked, 8);
  EXPECT_EQ(zone->tag(), "DamageTrigger");
}

// No frame passes between the two touches, so the first call itself must use the zone up; a second
// hit would leave 10 instead of 20.
TEST_F(ContactTest, ARetaggedZoneReactsOnce) {
  StartRun();
  player->ChangeChainsaw(30);
  engine::GameObject* zone = Trigger("DamageTrigger", Vec3(0, 0, 60));
  Touch(zone);
  Touch(zone);
  EXPECT_EQ(player->chainsawsPicked, 20);
}

// A result of zero or less kills the runner and leaves the count at 1, as with 4 - 4 and 3 - 5.
// Division drops the remainder, so 10 / 3 gives 3.
struct GateCase {
  const char* name;
  GateOperation op;
  int value, level, after;
  bool dies;
};

TEST_F(ContactTest, GatesSetTheLevel) {
  const GateCase cases[] = {
      {"the same count", GateOperation::multiply, 1, 7, 7, false},
      {"ten divided by three", GateOperation::divide, 3, 10, 3, false},
      {"plus", GateOperation::plus, 12, 7, 19, false},
      {"zero", GateOperation::minus, 4, 4, 1, true},
      {"minus two", GateOperation::minus, 5, 3, 1, true},
  };
  for (const GateCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The "zero" case ends with a dead runner, so the flag is reset or the next case would start
    // with it already set.
    player->died = false;
    player->ChangeChainsaw(c.level);
    engine::GameObject* go = Trigger("Gate", Vec3(0, 0, 80));
    Gate* gate = go->AddComponent<Gate>();
    gate->SetEnabled(false);  // a gate that woke would hide itself
    gate->gateOperation = c.op;
    gate->gateValue = c.value;
    Touch(go);
    EXPECT_EQ(player->chainsawsPicked, c.after);
    EXPECT_EQ(player->died, c.dies);
    // A used gate leaves the count alone.
    const int now = player->chainsawsPicked;
    Touch(go);
    EXPECT_EQ(player->chainsawsPicked, now);
  }
  // Checked once after the loop, so it shows that a deadly gate opened the panel but not which of
  // the two did.
  EXPECT_TRUE(ui().enabledLosePanel);
}

TEST_F(ContactTest, APickupRaisesTheLevelAndGoesAway) {
  engine::GameObject* pickup = Prop("PickableChainsaw", Vec3(0, 0, 50));
  // The handle reads as gone once the object is destroyed, which is why the test can still ask it
  // after the frame that follows the touch.
  engine::Ref<engine::GameObject> prop = pickup->transform()->parent()->gameObject();
  Touch(pickup);  // any time, even before the start
  EXPECT_EQ(player->chainsawsPicked, 2);
  Frame();
  EXPECT_FALSE(prop);
}

// No Touch here: the runner has to reach z = 20 within 1.5 seconds by itself, so a much slower run
// speed would fail this test too.
TEST_F(ContactTest, APickupOnTheTrackIsCollectedByRunningIntoIt) {
  engine::Ref<engine::GameObject> pickup = Prop("PickableChainsaw", Vec3(0, 1, 20));
  StartRun();
  RunFor(1.5f);
  EXPECT_EQ(player->chainsawsPicked, 2);
  EXPECT_FALSE(pickup);
}

TEST_F(ContactTest, CoinsArePaidAlsoAfterTheLevelIsCompleted) {
  StartRun();
  // Both flags are set by hand to put a started run into its completed state; the coin must still
  // be paid and its prop removed within 0.6 seconds.
  gm().isAbleToPlay = false;
  gm().isGameCompleted = true;
  const int before = data().Coins();
  engine::GameObject* cash = Prop("Cash", Vec3(0, 0, 30));
  engine::Ref<engine::GameObject> prop = cash->transform()->parent()->gameObject();
  Touch(cash);
  RunFor(0.6f);
  EXPECT_EQ(data().Coins(), before + 1);
  EXPECT_EQ(data().levelCoins, 1);
  EXPECT_FALSE(prop);
}

TEST_F(ContactTest, UntaggedObjectsAreIgnored) {
  engine::GameObject* thing = Trigger("Untagged", Vec3(0, 0, 30));
  Touch(thing);
  EXPECT_EQ(player->chainsawsPicked, 1);
}

class JumpTest : public ContactTest {
 protected:
  /// A jump pad at `from` whose landing marker sits at `to` (distances along the track).
  engine::GameObject* Pad(float from, float to) {
    // The Jumper sits on the parent and gets its landing marker only after it is added, so the
    // whole pad is assembled inside one build. The returned trigger is the child, and the runner
    // has to get from it to the Jumper.
    rt.BeginBuild();
    engine::GameObject* jumperGo = rt.CreateObject("JumpPad", nullptr);
    jumperGo->transform()->SetPosition(track->PositionAtDistance(from));
    Jumper* jumper = jumperGo->AddComponent<Jumper>();
    engine::GameObject* landing = rt.CreateObject("Landing", jumperGo->transform());
    landing->transform()->SetPosition(track->PositionAtDistance(to));
    jumper->landingPad = landing->transform();
    engine::GameObject* trigger =
        Trigger("JumpPad", track->PositionAtDistance(from), Vec3(4, 1, 1), jumperGo->transform());
    rt.EndBuild();
    return trigger;
  }
};

TEST_F(JumpTest, TheJumpRunsTwoTweenChainsOfEqualLength) {
  StartRun();
  player->speed = 0.0f;  // so that only the jump moves the runner
  const float from = follower()->AbsolutePosition();
  const float to = from + 30.0f;
  engine::GameObject* pad = Pad(from, to);
  Touch(pad);
  EXPECT_EQ(pad->tag(), engine::kUntagged);
  EXPECT_TRUE(player->jumping);
  EXPECT_FLOAT_EQ(player->speedModifier, 1.25f);
  EXPECT_TRUE(player->whirlEffect->isPlaying());
  Frame();
  EXPECT_TRUE(Bool("Jumping"));
  // Halfway: at the top, halfway along.
  RunFor(0.6f);
  // Half of the 30 units is 15. The tolerances leave room for the extra frame that ran before the
  // 0.6 seconds.
  EXPECT_NEAR(follower()->OffsetRadius(), PlayerController::kJumpHeight, 0.2f);
  EXPECT_NEAR(follower()->AbsolutePosition(), from + 15.0f, 0.6f);
  EXPECT_TRUE(player->jumping);
  // The end: landed at the marker, at rest height, running again.
  RunFor(0.65f);
  EXPECT_FALSE(player->jumping);
  EXPECT_NEAR(follower()->OffsetRadius(), PlayerController::kRestOffsetRadius, 1e-3f);
  // This holds only because speed is 0; a running player would already have left the marker by the
  // time of the check.
  EXPECT_NEAR(follower()->AbsolutePosition(), to, 0.05f);
  EXPECT_FLOAT_EQ(player->speedModifier, 1.0f);
  EXPECT_FALSE(player->whirlEffect->isPlaying());
  EXPECT_FALSE(Bool("Jumping"));
  // Compared exactly, so the chainsaw must be set back to its stored rotation, not just end up
  // close to it.
  EXPECT_EQ(player->slicerController->rightChainsaw->transform()->localRotation(),
            player->slicerController->rChainsawLocalRot);
}

class GapTest : public JumpTest {
 protected:
  // The ground settings must be in place before the base SetUp, because that is where the scene is
  // loaded.
  void SetUp() override {
    groundLength = 0.0f;  // two stretches of floor instead, with a gap between
    extraContent = [this](engine::Scene& scene) {
      // Each floor is 30 long around its centre, so they cover z 0 to 30 and 65 to 95 with a gap
      // of 35 between. With a height of 1 centred at -0.5, their tops lie at y = 0.
      for (Vec3 at : {Vec3(0, -0.5f, 15), Vec3(0, -0.5f, 80)}) {
        engine::GameObject* floor = rt.CreateObject("Stretch", nullptr, &scene);
        floor->SetLayer(kGroundLayer);
        floor->transform()->SetPosition(at);
        floor->AddComponent<engine::BoxCollider>()->SetSize(Vec3(12, 1, 30));
      }
    };
    JumpTest::SetUp();
  }
};

TEST_F(GapTest, TheJumpCrossesAGapWithoutFalling) {
  StartRun();
  // The landing marker at 70 is 5 units past the far edge of the gap. The runner keeps its normal
  // speed here, so it may be beyond the marker when checked.
  Touch(Pad(follower()->AbsolutePosition() + 1.0f, 70.0f));
  RunFor(1.3f);
  EXPECT_FALSE(ui().enabledLosePanel);
  EXPECT_TRUE(player->grounded);
  EXPECT_GT(follower()->AbsolutePosition(), 69.0f);
}

TEST_F(JumpTest, APadTouchedWhileStumblingIsIgnoredAndStaysUsable) {
  StartRun();
  player->ChangeChainsaw(20);
  Touch(Trigger("DamageTrigger", Vec3(0, 0, 90)));
  Frame();
  ASSERT_TRUE(player->stumbling);
  engine::GameObject* pad = Pad(follower()->AbsolutePosition(), follower()->AbsolutePosition() + 20);
  Touch(pad);
  EXPECT_FALSE(player->jumping);
  EXPECT_EQ(pad->tag(), "JumpPad");
  // Outlasts the one-second stumble, after which the same pad must work because its tag was kept.
  RunFor(1.1f);
  Touch(pad);
  EXPECT_TRUE(player->jumping);
}

TEST_F(ContactTest, DieStopsTheRunnerAndOpensTheRightPanel) {
  StartRun();
  RunFor(0.2f);
  // Starts a push-back tween on the follower, so the later IsTweening check proves that Die stops
  // it; otherwise a dead runner would go on sliding.
  player->Stumble();
  player->Die(false);
  EXPECT_TRUE(player->died);
  EXPECT_FALSE(Bool("Run"));
  // Either answer counts, since a trigger is no longer set once the animator has used it to enter
  // the state.
  EXPECT_TRUE(player->animator->IsTriggerSet("Die") || player->animator->IsInState("Die"));
  EXPECT_FALSE(player->levelText->gameObject()->activeSelf());
  EXPECT_TRUE(ui().enabledLosePanel);
  EXPECT_FALSE(engine::tween::Tweens::IsTweening(follower()));
  EXPECT_EQ(Pulses(engine::HapticKind::Failure), 1);
}

}  // namespace
}  // namespace player_test
