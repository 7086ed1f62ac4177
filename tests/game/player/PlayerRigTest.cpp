// The player's level: the growth rule, skins, the level-change label, the
// cutting colliders and the blade trigger's strength test.
#include <cmath>

#include "engine/content/Resources.h"
#include "engine/core/Instantiate.h"
#include "engine/physics/SphereCollider.h"
#include "engine/slicer/SliceTrigger.h"
#include "game/world/EnemyController.h"
#include "game/world/Sliceable.h"
#include "tests/game/player/RunnerFixture.h"

namespace player_test {
namespace {

using engine::Vec3;

// SetUp() loads the scene but does not start the run, so a test that needs a running game calls
// StartRun() itself. The level is 1 at this point. The accessors dereference the rig and its
// blades, so they may be used only once the scene is loaded.
class RigTest : public RunnerFixture {
 protected:
  void SetUp() override {
    Load();
    RunFor(0.5f);  // the blades have grown in
  }
  SlicerController& rig() { return *player->slicerController; }
  Chainsaw& right() { return *rig().rightChainsaw; }
  Chainsaw& left() { return *rig().leftChainsaw; }
  Chainsaw& head() { return *rig().headChainsaw; }
  /// A level change with its pop finished.
  void Settle() { RunFor(0.4f); }
};

TEST_F(RigTest, BladesGrowInToTheirStartScale) {
  EXPECT_EQ(player->startChainsawScale, Vec3(1.0f));
  EXPECT_NEAR(right().transform()->localScale().z, 1.0f, 1e-4f);
  EXPECT_NEAR(head().transform()->localScale().x, 1.0f, 1e-4f);
  EXPECT_EQ(player->startChainsawBoxColliderScale, Vec3(0.2f, 0.3f, 1.0f));
  EXPECT_EQ(player->whirlEffectStartScale, Vec3(2.0f));
}

// The level grows the blades by (maxZScale - 1) / 100 per level, which is 0.01 for a maximum of 2.
// Level 10 therefore settles at 1.1, after a pop to 1.5 × 1.1 = 1.65. A loss pops thinner instead:
// level 6 starts from 0.6 × 1.06 = 0.636. The return value is false as long as the change does not
// end the run.
TEST_F(RigTest, AddChainsawsChangesTheLevelByTheAmountWithOnePop) {
  EXPECT_FALSE(player->AddChainsaws(9, false, 0));
  EXPECT_EQ(player->chainsawsPicked, 10);
  // Pickups pop thicker and settle.
  EXPECT_FLOAT_EQ(right().transform()->localScale().x, 1.5f * (1.0f + (2.0f - 1.0f) / 100.0f * 10.0f));
  Settle();
  const float step = (player->maxZScale - 1.0f) / 100.0f;
  EXPECT_NEAR(right().transform()->localScale().z, 1.0f + step * 10, 1e-5f);
  EXPECT_NEAR(left().transform()->localScale().z, 1.0f + step * 10, 1e-5f);
  EXPECT_NEAR(player->whirlEffect->transform()->localScale().x, 2.0f * (1.0f + step * 10), 1e-4f);
  EXPECT_FALSE(player->AddChainsaws(-4, false, 0));
  EXPECT_EQ(player->chainsawsPicked, 6);
  EXPECT_FLOAT_EQ(right().transform()->localScale().x, 0.6f * (1.0f + step * 6));
  EXPECT_EQ(player->levelText->text(), "<size=5>Lv</size>6");
}

TEST_F(RigTest, AnAmountOfZeroChangesNothingButStillShowsTheLabel) {
  player->AddChainsaws(5, false, 0);
  Settle();
  const Vec3 scale = right().transform()->localScale();
  // The third argument supplies the number in the label, independently of the amount. Here the
  // amount is 0 and the label still says -10, while the blade's scale must stay exactly equal, so
  // no pop may start.
  EXPECT_FALSE(player->AddChainsaws(0, true, -10));
  EXPECT_EQ(player->chainsawsPicked, 6);
  EXPECT_EQ(right().transform()->localScale(), scale);
  EXPECT_EQ(player->levelChangeText->text(), "-10Lv");
  EXPECT_FLOAT_EQ(player->levelChangeText->color.w, 1.0f);
  // It rises for a second, then fades out.
  RunFor(1.0f);
  EXPECT_NEAR(player->levelChangeText->transform()->localPosition().y, 1.0f, 1e-3f);
  RunFor(0.6f);
  EXPECT_NEAR(player->levelChangeText->color.w, 0.0f, 1e-3f);
}

TEST_F(RigTest, APickupAtTheMaximumKeepsTheLevelAndTheFullBlade) {
  player->ChangeChainsaw(100);
  Settle();
  EXPECT_EQ(player->chainsawsPicked, 100);
  EXPECT_NEAR(right().transform()->localScale().z, player->maxZScale, 1e-5f);
  // At the maximum a pickup still gives its visual answer: the blade pops to 1.5 × 2 = 3 and
  // settles back at 2, while the level stays at 100.
  EXPECT_FALSE(player->PickUpChainsaw(true, false));
  EXPECT_EQ(player->chainsawsPicked, 100);
  EXPECT_FLOAT_EQ(right().transform()->localScale().x, 1.5f * player->maxZScale);  // the pop
  Settle();
  EXPECT_NEAR(right().transform()->localScale().z, player->maxZScale, 1e-5f);
}

TEST_F(RigTest, InstantStepsSkipThePop) {
  player->PickUpChainsaw(true, true);
  // The second argument of PickUpChainsaw() sets the final scale at once, so it is compared
  // without Settle(). The level is now 2, which gives 1.02 on all three axes.
  const float z = 1.0f + (player->maxZScale - 1.0f) / 100.0f * 2;
  EXPECT_EQ(right().transform()->localScale(), Vec3(z, z, z));
}

TEST_F(RigTest, BladesNeverDropBelowTheirStartScale) {
  player->ChangeChainsaw(1);
  player->PickUpChainsaw(false, true);  // level 0: the run ends
  EXPECT_EQ(right().transform()->localScale(), Vec3(1.0f));
}

// ChangeChainsaw() takes the level to reach, where AddChainsaws() takes a difference. It works
// upward (1 to 42) and downward (42 to 3), and returns false in each case because the run goes on.
TEST_F(RigTest, ChangeChainsawSetsTheLevelInOneStep) {
  EXPECT_FALSE(player->ChangeChainsaw(1));  // equal: nothing happens
  EXPECT_FALSE(player->ChangeChainsaw(42));
  EXPECT_EQ(player->chainsawsPicked, 42);
  EXPECT_FALSE(player->ChangeChainsaw(3));
  EXPECT_EQ(player->chainsawsPicked, 3);
}

TEST_F(RigTest, LevelZeroEndsTheRunWithTheLevelShownAsOne) {
  StartRun();
  // True reports that the run has ended. The stored level is then 1 and not 0, so code that needs
  // to know whether the runner is dead has to look at died or at this result.
  EXPECT_TRUE(player->ChangeChainsaw(0));
  EXPECT_TRUE(player->died);
  EXPECT_EQ(player->chainsawsPicked, 1);
  EXPECT_TRUE(ui().enabledLosePanel);
  EXPECT_FALSE(player->levelText->gameObject()->activeSelf());
}

TEST_F(RigTest, LevelChangesAreAnnouncedToTheScene) {
  int raised = 0;
  GlobalVariables::instance->onPlayerLevelChanged.Add(this, std::function<void()>([&] { ++raised; }));
  player->AddChainsaws(3, false, 0);
  player->ChangeChainsaw(2);
  // The event is raised once per call, not once per level: going from 1 to 4 and then to 2 crosses
  // five levels but counts as two changes.
  EXPECT_EQ(raised, 2);
  // The listener holds a reference to the local counter, so it must be removed before the test
  // returns. The removal uses the same owner that was given to Add().
  GlobalVariables::instance->onPlayerLevelChanged.RemoveAll(this);
}

TEST_F(RigTest, CuttingCollidersKeepTheirCrossSectionAndLength) {
  player->AddChainsaws(49, false, 0);
  const Vec3 scale = right().transform()->localScale();
  Settle();
  const Vec3 size = right().boxCollider->size();
  // The collider's size is divided by the blade's scale so that its width and height in the world
  // stay the same. At level 50 the scale is 1.5, so x becomes 0.2 / 1.5 = 0.133. The local z stays
  // at 1, which lets the cutting length grow with the blade.
  EXPECT_NEAR(size.x * right().transform()->localScale().x, 0.2f, 1e-4f);
  EXPECT_NEAR(size.y * right().transform()->localScale().y, 0.3f, 1e-4f);
  EXPECT_FLOAT_EQ(size.z, 1.0f);
  EXPECT_EQ(left().boxCollider->size(), size);
  (void)scale;
}

struct SkinCase {
  int level;
  int skin;
};

// With 20 levels to a skin, the skin is (level - 1) / 20 + 1 in whole numbers: level 20 gives 1,
// level 21 gives 2 and level 100 gives 5. The cases sit mostly on the edges of the bands, where an
// error of one level would show.
TEST_F(RigTest, SkinsFollowTheLevelBands) {
  // 100 levels over 5 skins: 1–20 skin 1, 21–40 skin 2, ...
  const SkinCase cases[] = {{1, 1}, {20, 1}, {21, 2}, {40, 2}, {41, 3}, {79, 4}, {81, 5}, {100, 5}};
  for (const SkinCase& c : cases) {
    player->ChangeChainsaw(c.level);
    EXPECT_EQ(ShownSkin(&right()), c.skin) << "level " << c.level;
    EXPECT_EQ(ShownSkin(&left()), c.skin) << "level " << c.level;
    EXPECT_EQ(ShownSkin(&head()), c.skin) << "level " << c.level;
    EXPECT_EQ(ShownSkin(rig().spinningChainsaw.get()), -1) << "the spinning blade keeps its children";
  }
}

// The switch is set after loading, so it has to be read when the level changes. Level 50 brings
// skin 3 to the right blade, while the head stays on the skin it started with.
TEST_F(RigTest, TheHeadBladeKeepsItsSkinWithTheNoHeadSwitch) {
  GlobalVariables::instance->CPINoChainsawHead = true;
  player->ChangeChainsaw(50);
  EXPECT_EQ(ShownSkin(&right()), 3);
  EXPECT_EQ(ShownSkin(&head()), 1);
}

TEST_F(RigTest, AnEnemyTriggerOnAPlayerBladeIsHandedItsIdentityOnce) {
  rt.BeginBuild();
  engine::GameObject* go = rt.CreateObject("Crate", nullptr);
  go->AddComponent<engine::SphereCollider>();
  Sliceable* s = go->AddComponent<Sliceable>();
  rt.EndBuild();
  // The identity is written after EndBuild(), so nothing done during wake-up can replace it. The
  // trigger handler is then called directly and no physics step is needed.
  s->sliceID = 4242;
  right().OnTriggerEnter(go->GetComponent<engine::Collider>());
  EXPECT_EQ(right().blade->SliceID(), 4242);
  EXPECT_TRUE(s->gaveID);
  EXPECT_EQ(s->knifeWithId.get(), right().blade.get());
  // Another blade takes it over; a finished part is never handed out.
  left().OnTriggerEnter(go->GetComponent<engine::Collider>());
  EXPECT_EQ(s->knifeWithId.get(), left().blade.get());
  s->sliceFinished = true;
  // The identity changes together with the finished flag. With the old number still in place, a
  // blade that wrongly accepted the finished part would hold 4242 as well and the check would
  // prove nothing.
  s->sliceID = 7;
  right().OnTriggerEnter(go->GetComponent<engine::Collider>());
  EXPECT_EQ(right().blade->SliceID(), 4242);
}

class StrengthTest : public RigTest {
 protected:
  // Builds an enemy whose level is set before its components wake. It stands 30 units to the side
  // so that the blades do not meet it by themselves and the contact comes from Touch().
  EnemyController* Enemy(int level) {
    rt.BeginBuild();
    engine::GameObject* go = rt.CreateObject("Zombie", nullptr);
    go->SetLayer(kTargetLayer);
    go->transform()->SetPosition(Vec3(30, 0, 0));  // out of the way
    go->AddComponent<engine::SphereCollider>()->SetIsTrigger(true);
    go->AddComponent<Sliceable>();
    auto* e = go->AddComponent<EnemyController>();
    go->AddComponent<engine::SliceTrigger>();
    e->level = level;
    rt.EndBuild();
    return e;
  }
  // Calls the blade's handler directly, so its effects can be read at once, without waiting for a
  // frame.
  void Touch(EnemyController* e) { right().OnTriggerEnter(e->GetComponent<engine::Collider>()); }
};

TEST_F(StrengthTest, AnEqualLevelEnemyIsCut) {
  StartRun();
  player->ChangeChainsaw(5);
  EnemyController* e = Enemy(5);
  // Slicing is switched off first so that the test can see the touch switch it back on. An equal
  // level counts as strong enough.
  e->GetComponent<engine::SliceTrigger>()->disableSlicing = true;
  Touch(e);
  EXPECT_FALSE(e->GetComponent<engine::SliceTrigger>()->disableSlicing);
  EXPECT_EQ(player->chainsawsPicked, 5);
  EXPECT_FALSE(player->stumbling);
  EXPECT_FALSE(e->disabled);
}

struct StrongerCase {
  int player, enemy, after;
  const char* label;  ///< the level-change label shown, empty when none is
};

// The loss is the smaller of 10 and what the player has above level 1: 15 drops by 10 to 5, 5
// drops by 4 to 1, and 1 loses nothing and shows no label. Meeting a stronger enemy therefore
// never kills by itself here.
TEST_F(StrengthTest, AStrongerEnemyCostsUpToTenLevelsAndStumbles) {
  StartRun();
  const StrongerCase cases[] = {{15, 30, 5, "-10Lv"}, {5, 6, 1, "-4Lv"}, {1, 2, 1, ""}};
  for (const StrongerCase& c : cases) {
    player->ChangeChainsaw(c.player);
    Frame();
    EnemyController* e = Enemy(c.enemy);
    // The label is reset for each case so that the text and opacity read below come from this
    // touch and not from the one before.
    player->levelChangeText->SetText("");
    player->levelChangeText->color.w = 0.0f;
    Touch(e);
    EXPECT_TRUE(e->GetComponent<engine::SliceTrigger>()->disableSlicing);
    EXPECT_TRUE(e->disabled);
    EXPECT_EQ(player->chainsawsPicked, c.after) << c.player << " against " << c.enemy;
    EXPECT_EQ(player->levelChangeText->text(), c.label) << c.player << " against " << c.enemy;
    EXPECT_EQ(player->levelChangeText->color.w, *c.label ? 1.0f : 0.0f);
    EXPECT_FALSE(player->died);
    Frame();
    EXPECT_TRUE(player->stumbling);
    // A second touch of the same enemy does nothing more.
    Touch(e);
    EXPECT_EQ(player->chainsawsPicked, c.after);
    // The stumble must be over within this time, which also lets the next case start with a runner
    // that is not stumbling.
    RunFor(1.1f);
    EXPECT_FALSE(player->stumbling);
  }
}

TEST_F(StrengthTest, AStrongerEnemyKillsWithTheTestSwitch) {
  StartRun();
  GlobalVariables::instance->CPIStrongerEnemyKills = true;
  Touch(Enemy(9));
  EXPECT_TRUE(player->died);
  EXPECT_TRUE(ui().enabledLosePanel);
}

// A finish target turns the same defeat into a win: died is still set, but the final panel opens,
// and the level is not reduced.
TEST_F(StrengthTest, AStrongerFinishTargetEndsTheLevelAsAWin) {
  StartRun();
  EnemyController* e = Enemy(50);
  e->sliceable->gameCompleteSliceable = true;
  Touch(e);
  EXPECT_TRUE(player->died);
  EXPECT_TRUE(ui().enabledFinalPanel);
  EXPECT_EQ(player->chainsawsPicked, 1);
}

TEST_F(StrengthTest, AWeakerMarkedZombieStartsTheCloseUpWithTheSwitch) {
  StartRun();
  player->ChangeChainsaw(5);
  EnemyController* e = Enemy(3);
  e->cinematicSlice = true;
  Touch(e);
  EXPECT_FALSE(CameraManager::instance->cinematicSliceCamEnabled);  // switch off: no close-up
  GlobalVariables::instance->CPICinematicSliceCam = true;
  // The same enemy can be used twice because a weaker one is not disabled by the touch. Only the
  // switch differs between the two contacts.
  Touch(e);
  EXPECT_TRUE(CameraManager::instance->cinematicSliceCamEnabled);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.2f);
  // The time scale is global, so it is put back to keep the slow motion out of later tests.
  engine::Time::SetTimeScale(1.0f);
}

TEST_F(StrengthTest, TheDropEffectBurstsAtBothBlades) {
  StartRun();
  player->ChangeChainsaw(20);
  Touch(Enemy(40));
  int bursts = 0;
  // The bursts are counted among the scene's root objects, so they must not be attached to the
  // blades. The expected two also mean that the head blade adds none.
  for (engine::GameObject* root : rt.activeScene().GetRootGameObjects())
    bursts += root->name() == "ChainsawBurst" ? 1 : 0;
  EXPECT_EQ(bursts, 2);
}

TEST_F(StrengthTest, OnlyThePlayersBladesTestStrength) {
  StartRun();
  // The enemy is far stronger than the player, so any strength test would disable it. Clearing
  // this one flag must be enough to prevent that.
  right().playerChainsaw = false;
  EnemyController* e = Enemy(9);
  Touch(e);
  EXPECT_FALSE(e->disabled);
  EXPECT_FALSE(e->GetComponent<engine::SliceTrigger>()->disableSlicing);
}

TEST_F(RigTest, RigModesSwitchTheBlades) {
  EXPECT_TRUE(right().triggerCollider->Enabled());
  EXPECT_TRUE(right().blade->Enabled());
  EXPECT_FALSE(rig().spinningChainsaw->Enabled());
  EXPECT_FALSE(rig().spinningChainsaw->spinningTriggerCollider->Enabled());
  rig().DisableAllChainsaws();
  EXPECT_FALSE(right().Enabled());
  EXPECT_FALSE(head().boxCollider->Enabled());
  // The rotation is applied even though the blades were just disabled. Leaving the jump has to
  // restore the saved local rotation exactly, hence the plain equality below.
  rig().JumpRotation(true);
  EXPECT_GT(std::fabs(glm::dot(right().transform()->localRotation(), engine::math::Euler(90, 0, 270))),
            0.9999f);
  rig().JumpRotation(false);
  EXPECT_EQ(right().transform()->localRotation(), rig().rChainsawLocalRot);
}

TEST_F(RigTest, RecordingKeysChangeTheTriggerHeightOnlyWithTheCloseUpSwitch) {
  auto& input = engine::InputSystem::Current();
  // The key goes up after each frame so that the next press counts as a new one. The first press
  // of E comes with the switch off and must change nothing; after that E sets the recording height
  // and Z brings the original back.
  input.InjectKeyDown(engine::Key::E);
  Frame();
  input.InjectKeyUp(engine::Key::E);
  EXPECT_FLOAT_EQ(right().triggerCollider->size().y, right().originalColYSize);
  GlobalVariables::instance->CPICinematicSliceCam = true;
  input.InjectKeyDown(engine::Key::E);
  Frame();
  input.InjectKeyUp(engine::Key::E);
  EXPECT_FLOAT_EQ(right().triggerCollider->size().y, Chainsaw::kRecordingTriggerHeight);
  input.InjectKeyDown(engine::Key::Z);
  Frame();
  input.InjectKeyUp(engine::Key::Z);
  EXPECT_FLOAT_EQ(right().triggerCollider->size().y, right().originalColYSize);
}

TEST_F(RigTest, TrailsSwitchAndLiveLongerWhenSlow) {
  engine::GameObject* go = rt.CreateObject("Trail", player->playerBody->transform());
  player->trails.push_back(go->AddComponent<engine::TrailRenderer>());
  player->EnableTrails(false);
  EXPECT_FALSE(player->trails[0]->Enabled());
  player->EnableTrails(true);
  EXPECT_TRUE(player->trailsEnbaled);
  EXPECT_TRUE(player->trails[0]->Enabled());
  // The body stops being kinematic before it gets its velocity, since a kinematic one reports
  // none, and gravity is off so that the speed stays at 4. A trail point then lives for 1 / 4 =
  // 0.25 seconds.
  player->rb->SetIsKinematic(false);
  player->rb->SetUseGravity(false);
  player->rb->SetVelocity(Vec3(0, 0, 4));
  Frame();
  EXPECT_NEAR(player->trails[0]->time, 0.25f, 0.05f);
}

// The boss fight moves a kinematic body by tweens: its rigid body reports no
// velocity, and its trails must still fade (they once kept every point).
TEST_F(RigTest, TrailsOfABodyMovedWithoutVelocityStillFade) {
  engine::GameObject* go = rt.CreateObject("Trail", player->playerBody->transform());
  player->trails.push_back(go->AddComponent<engine::TrailRenderer>());
  player->EnableTrails(true);
  player->rb->SetIsKinematic(true);
  struct Case {
    float unitsPerFrame;  // how far the body is moved each frame, at 50 frames a second
    float lifetime;       // the trail's point lifetime then
  };
  // The lifetime is 1 divided by the speed, but at most 1. A step of 0.01 means 0.5 units a
  // second, whose 2 seconds are cut to 1; a step of 0.1 means 5 units a second and gives 1/5.
  // Standing still would divide by zero, so the result is also checked to be finite.
  for (const Case c :
       {Case{0.0f, 1.0f}, Case{0.01f, 1.0f}, Case{0.1f, 1.0f / 5.0f}, Case{0.5f, 1.0f / 25.0f}}) {
    SCOPED_TRACE(c.unitsPerFrame);
    for (int i = 0; i < 3; ++i) {
      engine::Transform* body = player->playerBody->transform();
      body->SetPosition(body->position() + Vec3(0, 0, c.unitsPerFrame));
      Frame();
    }
    EXPECT_TRUE(std::isfinite(player->trails[0]->time));
    EXPECT_NEAR(player->trails[0]->time, c.lifetime, 0.1f * c.lifetime);
  }
}

}  // namespace
}  // namespace player_test

namespace player_test {
namespace {

// The shipped runner's blades against a shipped zombie, through physics and the slicer.
class TrackCutTest : public RunnerFixture {
 protected:
  EnemyController* ZombieAhead(int level, float distance) {
    engine::GameObject* tpl = engine::Resources::Load("ZombieTrack");
    EXPECT_NE(tpl, nullptr);
    rt.BeginBuild();
    engine::GameObject* go =
        engine::Instantiate(tpl, track->PositionAtDistance(distance), engine::math::Euler(0, 180, 0));
    EnemyController* e = go->GetComponentInChildren<EnemyController>();
    // The level replaces the template's own before EndBuild() lets the zombie wake. The half turn
    // about y makes it face back along the track, toward the runner.
    e->level = level;
    rt.EndBuild();
    return e;
  }
};

TEST_F(TrackCutTest, AnEqualLevelZombieIsCutAndPaysItsLevel) {
  Load();
  StartRun();
  player->ChangeChainsaw(4);
  // A cut zombie may be destroyed, so it is held through a Ref, and the check below accepts either
  // an empty Ref or a zombie that is no longer alive. The kill pays the zombie's level: 4 + 4 = 8.
  engine::Ref<EnemyController> zombie = ZombieAhead(4, PlayerController::kStartDistance + 8.0f);
  RunFor(1.5f);
  EXPECT_TRUE(!zombie || !zombie->alive);
  EXPECT_EQ(player->chainsawsPicked, 8);
  EXPECT_FALSE(player->stumbling);
}

TEST_F(TrackCutTest, AStrongerZombieIsNotCutAndCostsLevels) {
  Load();
  StartRun();
  player->ChangeChainsaw(12);
  // One level of difference is already enough to prevent the cut, and the price does not depend on
  // the gap: 12 loses the full 10 and ends at 2.
  engine::Ref<EnemyController> zombie = ZombieAhead(13, PlayerController::kStartDistance + 8.0f);
  RunFor(1.0f);
  ASSERT_TRUE(zombie);
  EXPECT_TRUE(zombie->alive);
  EXPECT_TRUE(zombie->disabled);
  EXPECT_EQ(player->chainsawsPicked, 2);
}

}  // namespace
}  // namespace player_test
