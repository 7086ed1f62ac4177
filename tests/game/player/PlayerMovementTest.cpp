// The runner on the track: set-up, forward motion, steering, turning, the
// ground test and the fall, the close-range scan and the level label.
#include <cmath>

#include "engine/core/Math.h"
#include "engine/physics/SphereCollider.h"
#include "engine/slicer/ObjectSlicer.h"
#include "game/world/EnemyController.h"
#include "game/world/Sliceable.h"
#include "tests/game/player/RunnerFixture.h"

namespace player_test {
namespace {

using engine::Vec3;

// The preference and baseSpeed are set before Load(), and the results are read straight after it.
// A stored level of 7 must appear both as the count and in the label text. The 20 frames that
// follow run without StartRun(), so any change of position would come from motion that did not
// wait for the start.
TEST_F(RunnerFixture, SetUpPlacesTheRunnerOnTheTrackAndRegistersIt) {
  engine::Prefs::SetInt("StartLevel", 7);
  baseSpeed = 12.0f;
  Load();
  EXPECT_EQ(GlobalVariables::instance->playerController.get(), player);
  EXPECT_FLOAT_EQ(follower()->AbsolutePosition(), PlayerController::kStartDistance);
  EXPECT_EQ(follower()->Spline(), track);
  EXPECT_FLOAT_EQ(player->speed, 12.0f);
  EXPECT_EQ(player->chainsawsPicked, 7);
  EXPECT_EQ(player->levelText->text(), "<size=5>Lv</size>7");
  EXPECT_EQ(player->slicerController->chainsawCount, kSkins);
  EXPECT_TRUE(player->grounded);
  // Nothing moves before the run starts.
  Frame(20);
  EXPECT_FLOAT_EQ(follower()->AbsolutePosition(), PlayerController::kStartDistance);
  EXPECT_FALSE(Bool("Run"));
}

// Level 9 is set before the restart so that the 1 found afterwards can only come from a new
// set-up, not from state carried over. The last half second must cover more than 4 units, which
// shows that the new follower is really being driven.
TEST_F(RunnerFixture, AReloadedSceneGetsAFreshRunnerOnItsOwnTrack) {
  Load();
  StartRun();
  player->ChangeChainsaw(9);
  RunFor(0.5f);
  gm().Restart();
  Frame(2);
  EXPECT_EQ(GlobalVariables::instance->playerController.get(), player);
  EXPECT_EQ(follower()->Spline(), track);
  EXPECT_EQ(player->chainsawsPicked, 1);
  EXPECT_FALSE(gm().isGameStarted);
  StartRun();
  RunFor(0.5f);
  EXPECT_GT(follower()->AbsolutePosition(), PlayerController::kStartDistance + 4.0f);
}

// The stored level (7) and the override (3) differ on purpose, so the result tells which of the
// two won. configureGlobals has to be assigned before Load(), since the level is read right after
// it.
TEST_F(RunnerFixture, TestBuildStartLevelOverridesTheUpgrade) {
  engine::Prefs::SetInt("StartLevel", 7);
  configureGlobals = [](GlobalVariables& g) {
    g.CPICustomStartLevel = true;
    g.CPICustomStartLevelAmount = 3;
    g.CPICustomMaxChainsawPickups = true;
    g.CPICustomMaxChainsawPickupsAmount = 30;
  };
  Load();
  EXPECT_EQ(player->chainsawsPicked, 3);
  EXPECT_EQ(player->pickUpsToReachMaxZScale, 30);
}

TEST_F(RunnerFixture, MovesForwardAtSpeedOnceTheRunStarts) {
  Load();
  StartRun();
  RunFor(1.0f);
  EXPECT_NEAR(follower()->AbsolutePosition(), PlayerController::kStartDistance + player->_speed * 1.0f, 0.3f);
  EXPECT_TRUE(Bool("Run"));
  // Jump pads speed the runner up by their modifier.
  const float before = follower()->AbsolutePosition();
  // The modifier multiplies _speed, so one second now covers 1.25 × _speed. The distance is
  // measured from the position taken just before, which keeps the first second out of the sum.
  player->speedModifier = 1.25f;
  RunFor(1.0f);
  EXPECT_NEAR(follower()->AbsolutePosition() - before, player->_speed * 1.25f, 0.3f);
}

TEST_F(RunnerFixture, DragIsClampedAtTheEdgeAndClearedThere) {
  Load();
  StartRun();
  input().InjectFingerDown(0, {500, 1000});
  Frame();
  // A drag of three screen widths asks for 24 units.
  input().InjectFingerMove(0, {500 + 3 * kScreenWidth, 1000});
  Frame();
  // Sideways speed is limited, so the body may need several frames to reach the edge. The cap of
  // 20 frames ends the loop if it never gets there, and the next check then reports it.
  for (int i = 0; i < 20 && body()->localPosition().x < PlayerController::kSideLimit; ++i) Frame();
  EXPECT_FLOAT_EQ(body()->localPosition().x, PlayerController::kSideLimit);
  EXPECT_FLOAT_EQ(player->distanceSum, 0.0f);
  // The next drag starts from nothing: 100 pixels left, less one frame's decay.
  input().InjectFingerMove(0, {500 + 3 * kScreenWidth - 100, 1000});
  Frame();
  // An unused drag shrinks by one screen width per second. Three widths ask for 24 units and 200
  // pixels for 1.6, so a width is 1000 pixels; at 50 frames a second one frame takes off 20, and
  // -100 becomes -80. A remainder left over from the clamped drag would show up in this sum.
  EXPECT_FLOAT_EQ(player->distanceSum, -100.0f + kScreenWidth * kFrame);
  EXPECT_LT(body()->localPosition().x, PlayerController::kSideLimit);
}

TEST_F(RunnerFixture, LiftingTheFingerClearsTheDragAndStopsTheBody) {
  Load();
  StartRun();
  input().InjectFingerDown(0, {500, 1000});
  Frame();
  input().InjectFingerMove(0, {700, 1000});  // asks for 1.6 units
  Frame();
  // The position is taken before the finger lifts, so the comparison at the end covers the release
  // frame as well as the ten after it. The 1.6 units asked for must not be finished once the
  // finger is gone.
  const float x = body()->localPosition().x;
  EXPECT_GT(x, 0.0f);
  input().InjectFingerUp(0, {700, 1000});
  Frame();
  EXPECT_FLOAT_EQ(player->distanceSum, 0.0f);
  Frame(10);
  EXPECT_NEAR(body()->localPosition().x, x, 1e-4f);
}

TEST_F(RunnerFixture, ZeroSideSpeedNeverMovesSideways) {
  sideSpeed = 0.0f;
  Load();
  StartRun();
  input().InjectFingerDown(0, {500, 1000});
  Frame();
  input().InjectFingerMove(0, {900, 1000});
  Frame(30);
  EXPECT_FLOAT_EQ(body()->localPosition().x, 0.0f);
}

// The clamped target is 3.5 units away, but one frame at 5 units a second allows only 5 × 0.02 =
// 0.1. The speed limit, not the target, therefore decides where the body is after a single frame.
TEST_F(RunnerFixture, DragMovesAtMostSideSpeed) {
  sideSpeed = 5.0f;
  Load();
  StartRun();
  input().InjectFingerDown(0, {500, 1000});
  Frame();
  input().InjectFingerMove(0, {1000, 1000});  // asks for 4 units: clamped to 3.5
  Frame();
  EXPECT_NEAR(body()->localPosition().x, 5.0f * kFrame, 1e-4f);
}

TEST_F(RunnerFixture, APressOnThePlayFieldStartsTheRunAndOneOverTheInterfaceDoesNot) {
  Load();
  // Everything above y = 1800 counts as interface, so the press at 1900 is refused and the one at
  // 900 accepted. The finger is lifted in between so that the second press is a new one.
  input().SetOverUiQuery([](engine::Vec2 p) { return p.y > 1800; });
  input().InjectFingerDown(0, {500, 1900});
  Frame();
  input().InjectFingerUp(0, {500, 1900});
  Frame();
  EXPECT_FALSE(gm().isGameStarted);
  input().InjectFingerDown(0, {500, 900});
  Frame();
  EXPECT_TRUE(gm().isGameStarted);
  // Removes the query so that input is no longer filtered by this test's rule.
  input().SetOverUiQuery(nullptr);
}

TEST_F(RunnerFixture, ATapIsRecorded) {
  Load();
  input().InjectFingerDown(0, {500, 900});
  Frame();
  input().InjectFingerUp(0, {500, 900});
  Frame();
  EXPECT_TRUE(player->tapped);
}

TEST_F(RunnerFixture, CameraFollowPointKeepsItsOwnXBeyondTheBand) {
  Load();
  StartRun();
  engine::Transform* target = player->playerBodyFollowTargetPos->transform();
  engine::Transform* follow = player->playerBodyFollow->transform();
  body()->SetLocalPosition(Vec3(1.5f, 0, 0));
  Frame();
  // At 1.5 the target takes the body's x; with the body at 3.0 it must still read 1.5, so the
  // camera does not follow the runner all the way to the edge.
  EXPECT_FLOAT_EQ(target->localPosition().x, 1.5f);
  body()->SetLocalPosition(Vec3(3.0f, 0, 0));
  Frame();
  EXPECT_FLOAT_EQ(target->localPosition().x, 1.5f);
  // The follow point eases by min(1, 10 × dt) of the way per frame.
  const float before = follow->localPosition().x;
  Frame();
  // With a frame of 0.02 s the share is 10 × 0.02 = 0.2, so a gap of 1.0 would shrink to 0.8 in
  // one frame. The position is read before that frame because the step depends on the gap left at
  // that moment.
  EXPECT_NEAR(follow->localPosition().x, before + (1.5f - before) * 10.0f * kFrame, 1e-4f);
}

TEST_F(RunnerFixture, TheBodyTurnsTowardItsMovementAndLeansWhileAirborne) {
  Load();
  StartRun();
  Frame(5);
  // Running straight ahead: facing the track.
  EXPECT_NEAR(glm::dot(body()->forward(), Vec3(0, 0, 1)), 1.0f, 1e-3f);
  // Airborne with a drag to the right: a lean of -45° about z.
  player->jumping = true;
  // distanceSum is written directly, without a finger, because its sign alone picks the side of
  // the lean: positive gives -45°, negative gives +45°.
  player->distanceSum = 50.0f;
  RunFor(3.0f);
  const engine::Quat lean = engine::math::Euler(0, 0, -45);
  // A quaternion and its negative describe the same rotation, so the absolute value of the dot
  // product is compared. Above 0.999 means that the two rotations are within about 5° of each
  // other.
  EXPECT_GT(std::fabs(glm::dot(body()->rotation(), lean)), 0.999f);
  player->distanceSum = -50.0f;
  RunFor(3.0f);
  EXPECT_GT(std::fabs(glm::dot(body()->rotation(), engine::math::Euler(0, 0, 45))), 0.999f);
}

// Losing the ground hands the body over from the track follower to physics: the follower goes off,
// the rigid body stops being kinematic and gravity takes hold. The camera's follow point must have
// no parent by then, so that no falling object can carry it down.
TEST_F(RunnerFixture, NoGroundLosesTheRunAndDropsTheBody) {
  groundLength = 20.0f;
  Load();
  StartRun();
  RunFor(1.5f);  // past the end of the floor at 20
  EXPECT_TRUE(ui().enabledLosePanel);
  EXPECT_FALSE(gm().isAbleToPlay);
  EXPECT_FALSE(player->rb->isKinematic());
  EXPECT_TRUE(player->rb->useGravity());
  EXPECT_FALSE(follower()->Enabled());
  EXPECT_TRUE(player->col->isTrigger());
  EXPECT_FALSE(player->camFollow);
  EXPECT_EQ(player->playerBodyFollow->transform()->parent(), nullptr);
  EXPECT_TRUE(Bool("Fall"));
  const float y = body()->position().y;
  RunFor(0.5f);
  EXPECT_LT(body()->position().y, y - 0.5f);
}

TEST_F(RunnerFixture, NoGroundWhileJumpingDoesNothingUntilTheJumpEnds) {
  groundLength = 20.0f;
  Load();
  StartRun();
  // The jump flag is set before the runner is moved past the floor. In the other order a frame in
  // between would find no ground and lose the run. Once the flag is cleared, a single frame is
  // enough to lose.
  player->jumping = true;
  follower()->SetAbsolutePosition(40.0f);
  Frame(10);
  EXPECT_FALSE(player->grounded);
  EXPECT_FALSE(ui().enabledLosePanel);
  EXPECT_FLOAT_EQ(follower()->AbsolutePosition(), 40.0f);  // no forward motion either
  player->jumping = false;
  Frame();
  EXPECT_TRUE(ui().enabledLosePanel);
}

// StartRun() is left out: the shadow must follow the ground test even before the run begins.
TEST_F(RunnerFixture, TheShadowShowsExactlyWhenGrounded) {
  groundLength = 20.0f;
  Load();
  EXPECT_TRUE(player->blobShadow->activeSelf());
  player->jumping = true;
  follower()->SetAbsolutePosition(40.0f);
  Frame();
  EXPECT_FALSE(player->blobShadow->activeSelf());
}

// ---- the close-range scan ----

class ScanTest : public RunnerFixture {
 protected:
  /// A target on the scan's layer at a world position, with a Sliceable and
  /// optionally an EnemyController.
  engine::GameObject* Target(Vec3 at, bool enemy, bool follows = false) {
    rt.BeginBuild();  // both components wake once both exist
    engine::GameObject* go = rt.CreateObject("Target", nullptr);
    go->SetLayer(kTargetLayer);
    go->transform()->SetPosition(at);
    go->AddComponent<engine::SphereCollider>()->SetIsTrigger(true);
    // follow is set before EndBuild(), so the controller already has its final value when it
    // wakes.
    if (enemy) go->AddComponent<EnemyController>()->follow = follows;
    go->AddComponent<Sliceable>();
    rt.EndBuild();
    return go;
  }
};

TEST_F(ScanTest, ATargetStraightAheadIsAttackedFromTheRight) {
  Load();
  StartRun();
  const Vec3 at = body()->position() + Vec3(0, 1, 5);
  Sliceable* s = Target(at, false)->GetComponent<Sliceable>();
  Frame();
  EXPECT_TRUE(Bool("RAttack"));
  EXPECT_FALSE(Bool("LAttack"));
  EXPECT_TRUE(Bool("Attack"));
  // Forward (0, 0, 1) turned 25° about y gives roughly (0.42, 0, 0.91). The target stands one unit
  // higher than the body, yet the direction has no y part. A target at exactly 0° counts as being
  // on the right.
  const Vec3 expected = glm::angleAxis(25.0f * engine::math::kDeg2Rad, Vec3(0, 1, 0)) * Vec3(0, 0, 1);
  EXPECT_NEAR(glm::distance(s->forceDirection, expected), 0.0f, 1e-4f);
  EXPECT_GT(s->forceDirection.x, 0.0f);  // turned toward the right
}

TEST_F(ScanTest, ATargetOnTheLeftIsAttackedFromTheLeft) {
  Load();
  StartRun();
  Sliceable* s = Target(body()->position() + Vec3(-3, 1, 4), false)->GetComponent<Sliceable>();
  Frame();
  EXPECT_TRUE(Bool("LAttack"));
  EXPECT_FALSE(Bool("RAttack"));
  EXPECT_LT(s->forceDirection.x, 0.0f);
}

TEST_F(ScanTest, TargetsBeyondTheCheckRadiusAreNotAimedAt) {
  Load();
  StartRun();
  player->checkRadius = 3.0f;
  Sliceable* s = Target(body()->position() + Vec3(0, 1, 6), false)->GetComponent<Sliceable>();
  Frame();
  EXPECT_FALSE(Bool("Attack"));
  // The direction must still be zero, which shows that the scan left the target alone and did not
  // merely hold back the swing.
  EXPECT_EQ(s->forceDirection, Vec3(0.0f));
}

TEST_F(ScanTest, AnEnemyExactlyAtNinetyDegreesStartsFollowingAndOneBehindStops) {
  Load();
  StartRun();
  // Forward motion would change the angle to the target between frames. With the runner at rest,
  // an offset of (4, 0, 0) stays at 90°, the last angle that still counts, while (4, 0, -0.5) lies
  // at about 97° and is behind.
  player->speed = 0.0f;
  EnemyController* side =
      Target(body()->position() + Vec3(4, 0, 0), true, true)->GetComponent<EnemyController>();
  Frame(2);
  EXPECT_TRUE(side->targetSet);
  EXPECT_EQ(side->followTarget.get(), body());
  side->transform()->SetPosition(body()->position() + Vec3(4, 0, -0.5f));
  Frame(2);
  EXPECT_FALSE(side->targetSet);
}

TEST_F(ScanTest, AnEnemyThatDoesNotFollowStaysPut) {
  Load();
  StartRun();
  EnemyController* e =
      Target(body()->position() + Vec3(0, 0, 6), true, false)->GetComponent<EnemyController>();
  Frame(2);
  EXPECT_FALSE(e->targetSet);
}

// The ordinary target on the left would raise an attack by itself. A marked enemy whose identity
// has been given overrides it, so the swing is cleared for both sides and not just for the side
// the enemy is on.
TEST_F(ScanTest, AMarkedZombieWithItsIdentityGivenClearsTheSwing) {
  Load();
  StartRun();
  Target(body()->position() + Vec3(-2, 1, 4), false);
  engine::GameObject* marked = Target(body()->position() + Vec3(2, 1, 4), true);
  marked->GetComponent<EnemyController>()->cinematicSlice = true;
  marked->GetComponent<Sliceable>()->gaveID = true;
  Frame();
  EXPECT_FALSE(Bool("Attack"));
  EXPECT_FALSE(Bool("LAttack"));
  EXPECT_FALSE(Bool("RAttack"));
}

// The target stands where the straight-ahead test gets its swing, so only the stumble can explain
// that there is none.
TEST_F(ScanTest, NoSwingWhileStumbling) {
  Load();
  StartRun();
  Target(body()->position() + Vec3(0, 1, 5), false);
  player->stumbling = true;
  Frame();
  EXPECT_FALSE(Bool("Attack"));
}

TEST_F(ScanTest, ABossLevelNeverSwingsAndHidesTheLabel) {
  engine::Prefs::SetInt("BOSSFIGHT", 1);
  Load();
  EXPECT_TRUE(player->bossFight);
  EXPECT_FALSE(player->levelText->gameObject()->activeSelf());
  EXPECT_TRUE(player->rb->isKinematic());
  // The run flags are set by hand so that the missing swing and motion come from the boss level
  // and not from a run that never started.
  gm().isGameStarted = gm().isAbleToPlay = true;
  Target(body()->position() + Vec3(0, 1, 4), false);
  Frame(3);
  EXPECT_FALSE(Bool("Attack"));
  EXPECT_FALSE(Bool("RAttack"));
  // No forward motion and no fall on a boss level.
  EXPECT_FLOAT_EQ(follower()->AbsolutePosition(), PlayerController::kStartDistance);
}

TEST_F(RunnerFixture, LevelLabelPopsAndFloatsOverTheBody) {
  Load();
  engine::Transform* label = player->levelText->transform();
  player->SetLevelText();
  // The pop is applied at once and then eases back to 1, so this check has to come before any
  // frame runs.
  EXPECT_FLOAT_EQ(label->localScale().x, 1.3f);
  RunFor(0.5f);
  EXPECT_NEAR(label->localScale().x, 1.0f, 1e-4f);
  EXPECT_NEAR(glm::distance(label->position(), body()->position() + player->levelTextOffset), 0.0f, 1e-4f);
}

}  // namespace
}  // namespace player_test
