/*
 * Builds zombies in a small test world and checks their level label, patrol, following, arena
 * wander, skins and copied settings. A test makes a zombie, sets its fields and then runs frames,
 * because the start routine does its work there and reads those fields. Label colours come from
 * comparing the zombie's level with player->chainsawsPicked, and are worked out again when
 * onPlayerLevelChanged is raised. Movement tests run a set amount of time and compare the position
 * with speed times time. Patrol set by its flag waits for Play(), while StartPatrol() begins at
 * once.
 */
#include "game/world/EnemyController.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/services/Prefs.h"
#include "game/world/EnemyComponentCopy.h"
#include "game/world/ZombieType.h"
#include "tests/game/world/SliceFixture.h"

namespace world_test {
namespace {

using engine::GameObject;
using engine::Vec3;

class EnemyTest : public SliceFixture {
 protected:
  // Zombie() already puts an EnemyController on the object, so it is fetched here and not added.
  // The Animator is added and linked by hand, which lets tests read the Walk and Run flags. The
  // setup function receives the Sliceable, for flags that must be set before the first frame.
  EnemyController* Enemy(Vec3 at, int level, const std::function<void(Sliceable&)>& setup = {}) {
    GameObject* go = Zombie(at, level, setup);
    auto* animator = go->AddComponent<engine::anim::Animator>();
    animator->controller = "Zombie";
    auto* enemy = go->GetComponent<EnemyController>();
    enemy->animator = animator;
    return enemy;
  }
  // Returns the shared material itself, so it can be compared by identity with the library's red
  // and green entries.
  std::shared_ptr<engine::Material> Plate(EnemyController* e) { return e->levelTextPanel->sharedMaterial(); }
  std::shared_ptr<engine::Material> Red() { return engine::MaterialLibrary::Find("TestRedPanel"); }
  std::shared_ptr<engine::Material> Green() { return engine::MaterialLibrary::Find("TestGreenPanel"); }
  // Assigning chainsawsPicked tells nobody, so a test raises the event itself after changing it.
  void LevelChanged() { globals->onPlayerLevelChanged.Invoke(); }
};

// ---- label ----

TEST_F(EnemyTest, LabelShowsTheLevelOnceThePlayerExists) {
  // Removed before the zombie is made, so the start routine finds no player and has to wait with
  // an empty label. One frame after the player is back, the text is there.
  globals->playerController = nullptr;
  EnemyController* e = Enemy({0, 0, 0}, 7);
  Frame(3);
  EXPECT_EQ(e->levelText->text(), "");
  globals->playerController = player;
  Frame();
  EXPECT_EQ(e->levelText->text(), "<size=5>Lv</size>7");
  // The label is rewritten inside SetLevel, with no frame needed.
  e->SetLevel(12);
  EXPECT_EQ(e->Level(), 12);
  EXPECT_EQ(e->levelText->text(), "<size=5>Lv</size>12");
}

TEST_F(EnemyTest, EqualLevelIsGreenAndStrongerIsRed) {
  // A zombie is red only when its level is above the player's. Against 5, level 5 is green and
  // level 6 is red; once the player has 6, level 6 is no longer above and turns green.
  player->chainsawsPicked = 5;
  EnemyController* equal = Enemy({0, 0, 0}, 5);
  EnemyController* stronger = Enemy({2, 0, 0}, 6);
  Frame();
  // A material that was not found would be null and could match a plate that was never set, so
  // both must exist before the comparisons.
  ASSERT_TRUE(Green() && Red());
  EXPECT_EQ(Plate(equal), Green());
  EXPECT_EQ(Plate(stronger), Red());
  player->chainsawsPicked = 6;
  LevelChanged();
  EXPECT_EQ(Plate(stronger), Green());
}

TEST_F(EnemyTest, PlateChangesOnlyWhenTheComparisonChanges) {
  player->chainsawsPicked = 1;
  EnemyController* e = Enemy({0, 0, 0}, 3);
  Frame();
  EXPECT_EQ(Plate(e), Red());
  // A plate swapped by someone else stays while the answer is the same...
  e->levelTextPanel->SetSharedMaterial(nullptr);
  // Level 3 is above 2 just as it was above 1, so the answer stays the same and the plate is not
  // written. At 3 against 3 the answer flips and the green material is set.
  player->chainsawsPicked = 2;
  LevelChanged();
  EXPECT_EQ(Plate(e), nullptr);
  // ...and is rewritten when it changes.
  player->chainsawsPicked = 3;
  LevelChanged();
  EXPECT_EQ(Plate(e), Green());
}

TEST_F(EnemyTest, KilledZombieKeepsItsColour) {
  player->chainsawsPicked = 1;
  EnemyController* e = Enemy({0, 0, 0}, 3);
  Frame();
  // The kill hides the label and freezes the plate. With the player at 10 the stored comparison
  // still becomes false, but red stays.
  e->Kill();
  EXPECT_FALSE(e->levelText->gameObject()->activeSelf());
  player->chainsawsPicked = 10;
  LevelChanged();
  EXPECT_EQ(Plate(e), Red());
  EXPECT_FALSE(e->prevStrongerThanPlayer);  // the answer is still recorded
}

TEST_F(EnemyTest, NoBackgroundSwitchColoursTheTextAndHidesThePlate) {
  globals->CPINoLevelBackground = true;
  player->chainsawsPicked = 2;
  EnemyController* weak = Enemy({0, 0, 0}, 1);
  EnemyController* strong = Enemy({2, 0, 0}, 4);
  Frame();
  // With the plate hidden the text carries the colour: level 1 against 2 is green, level 4 against
  // 2 is red.
  EXPECT_EQ(weak->levelText->color, engine::Color(0, 1, 0, 1));
  EXPECT_EQ(strong->levelText->color, engine::Color(1, 0, 0, 1));
  EXPECT_FALSE(strong->levelTextPanel->gameObject()->activeSelf());
}

TEST_F(EnemyTest, ArenaZombieHidesItsLabel) {
  EnemyController* e = Enemy({0, 0, 0}, 1, [](Sliceable& s) { s.secondGameSliceable = true; });
  Frame();
  EXPECT_FALSE(e->levelText->gameObject()->activeSelf());
}

// ---- finish line-up levels ----

struct LineUpCase {
  int order;
  int maxPickups;
  bool custom;
  // Takes the place of maxPickups only when custom is true.
  int customAmount;
  int expected;
};

class LineUpTest : public EnemyTest, public ::testing::WithParamInterface<LineUpCase> {};

// The cases fit order times (N / 10) in whole numbers, with a result of 0 raised to 1. Order 3
// with N 30 gives 3 * 3 = 9. Order 4 with N 9 gives 4 * 0 and so reads 1; multiplying before
// dividing would give 36 / 10 = 3.
TEST_P(LineUpTest, LevelFromTheOrder) {
  const LineUpCase c = GetParam();
  player->pickUpsToReachMaxZScale = c.maxPickups;
  globals->CPICustomMaxChainsawPickups = c.custom;
  globals->CPICustomMaxChainsawPickupsAmount = c.customAmount;
  // 99 is not expected by any case, so a pass shows that the start routine replaced the level it
  // was given.
  EnemyController* e = Enemy({0, 0, 0}, 99, [&](Sliceable& s) {
    s.gameCompleteSliceable = true;
    s.gameCompleteSliceableOrder = c.order;
  });
  Frame();
  EXPECT_EQ(e->level, c.expected);
  EXPECT_EQ(e->levelText->text(), "<size=5>Lv</size>" + std::to_string(c.expected));
}

// The last two cases differ only in the custom switch: N 100 gives 20, and the custom 50 gives 10.
INSTANTIATE_TEST_SUITE_P(Cases, LineUpTest,
                         ::testing::Values(LineUpCase{1, 30, false, 0, 3}, LineUpCase{3, 30, false, 0, 9},
                                           LineUpCase{0, 30, false, 0, 1},  // order 0 reads 1
                                           LineUpCase{4, 9, false, 0, 1},   // N below 10
                                           LineUpCase{2, 100, false, 0, 20},
                                           LineUpCase{2, 100, true, 50, 10}));

TEST_F(EnemyTest, LineUpLabelIgnoresThePlayersLevel) {
  player->chainsawsPicked = 1;
  EnemyController* e = Enemy({0, 0, 0}, 1, [](Sliceable& s) {
    s.gameCompleteSliceable = true;
    s.gameCompleteSliceableOrder = 5;
  });
  Frame();
  EXPECT_EQ(Plate(e), nullptr);
  // The count covers the whole event, so it also needs the fixture's other objects not to listen
  // to it.
  EXPECT_EQ(globals->onPlayerLevelChanged.Count(), 0u);
}

// ---- patrol ----

TEST_F(EnemyTest, PatrolsToGroundOnTheRightAndBack) {
  // The patrol's far point is at x 4.5, and the ground there is what makes the right side
  // acceptable.
  Floor({4.5f, -0.5f, 0}, {2, 1, 2});
  EnemyController* e = Enemy({0, 0, 0}, 1);
  e->patrol = true;
  Frame(3);
  EXPECT_FALSE(e->patrolAlreadyStarted);  // waits for play
  Play();
  Frame();
  EXPECT_TRUE(e->patrolAlreadyStarted);
  EXPECT_TRUE(e->animator->GetBool("Walk"));
  EXPECT_FALSE(e->animator->GetBool("Run"));
  // The turn and the walk take 1.2 s. The extra 0.1 s falls into the turn before the way back,
  // when the zombie stands still at the far end.
  RunFor(0.3f + 0.9f + 0.1f);  // turn, 4.5 units at 5 u/s
  EXPECT_NEAR(e->transform()->position().x, 4.5f, 0.05f);
  // The total is now 2.5 s and the round trip takes 2.4 s, so the zombie is back at its start and
  // turning again. The sequence is still active because the patrol repeats.
  RunFor(0.3f + 0.9f);
  EXPECT_NEAR(e->transform()->position().x, 0.0f, 0.1f);
  EXPECT_TRUE(e->sequence.IsActive());
}

TEST_F(EnemyTest, PatrolFallsBackToTheLeft) {
  Floor({-4.5f, -0.5f, 0}, {2, 1, 2});
  EnemyController* e = Enemy({0, 0, 0}, 1);
  // A direct call needs neither the patrol flag nor a started game.
  e->StartPatrol();
  RunFor(1.3f);
  EXPECT_NEAR(e->transform()->position().x, -4.5f, 0.05f);
}

TEST_F(EnemyTest, NoGroundOnEitherSideWarnsAndIsNotRetried) {
  EnemyController* e = Enemy({0, 0, 0}, 1);
  e->patrol = true;
  Play();
  // Five frames with the flag set and play under way give a single warning, because the patrol is
  // marked as started even when no ground was found.
  Frame(5);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "Patrol position not found"), 1);
  EXPECT_TRUE(e->patrolAlreadyStarted);
  EXPECT_EQ(e->transform()->position(), Vec3(0.0f));
}

TEST_F(EnemyTest, DisabledZombieDoesNotPatrol) {
  // The ground is there so that only the disabled flag can be holding the patrol back.
  Floor({4.5f, -0.5f, 0}, {2, 1, 2});
  EnemyController* disabled = Enemy({0, 0, 0}, 1);
  disabled->patrol = true;
  disabled->disabled = true;
  Play();
  Frame(3);
  EXPECT_FALSE(disabled->patrolAlreadyStarted);
}

TEST_F(EnemyTest, KillStopsThePatrol) {
  Floor({4.5f, -0.5f, 0}, {2, 1, 2});
  EnemyController* e = Enemy({0, 0, 0}, 1);
  e->StartPatrol();
  // After the 0.3 s turn the zombie has walked for 0.3 s, about 1.5 units, so the kill catches it
  // on the move.
  RunFor(0.6f);
  e->Kill();
  const Vec3 stopped = e->transform()->position();
  RunFor(0.5f);
  EXPECT_EQ(e->transform()->position(), stopped);
  EXPECT_FALSE(e->sequence.IsActive());
  EXPECT_FALSE(e->alive);
}

// ---- follow ----

TEST_F(EnemyTest, FollowsOnTheGroundPlaneAtItsSpeed) {
  GameObject* target = Make("Target");
  // The target is 3 units higher, and that height must not count. At speed 2 the zombie covers z 2
  // in one second on the ground plane; heading straight for the target would give about 1.92,
  // outside the tolerance.
  target->transform()->SetPosition({0, 3, 10});
  EnemyController* e = Enemy({0, 0, 0}, 1);
  e->speed = 2.0f;
  Play();
  e->StartFollowing(target->transform());
  EXPECT_TRUE(e->targetSet);
  EXPECT_TRUE(e->animator->GetBool("Run"));
  EXPECT_FALSE(e->animator->GetBool("Walk"));
  RunFor(1.0f);
  const Vec3 p = e->transform()->position();
  EXPECT_NEAR(p.z, 2.0f, 0.05f);
  EXPECT_FLOAT_EQ(p.y, 0.0f);  // keeps its own height
  EXPECT_NEAR(e->transform()->forward().z, 1.0f, 1e-3f);
}

TEST_F(EnemyTest, FollowGoalAtItsOwnPositionStaysPut) {
  GameObject* target = Make("Target");
  // Straight above the zombie, so the direction on the ground plane has no length. Normalising it
  // would divide zero by zero, which is why the rotation is checked for NaN below.
  target->transform()->SetPosition({0, 5, 0});
  EnemyController* e = Enemy({0, 0, 0}, 1);
  e->speed = 3.0f;
  Play();
  e->StartFollowing(target->transform());
  RunFor(0.5f);
  const Vec3 p = e->transform()->position();
  EXPECT_EQ(p, Vec3(0.0f));
  const engine::Quat q = e->transform()->rotation();
  EXPECT_FALSE(std::isnan(q.x) || std::isnan(q.w));
}

TEST_F(EnemyTest, DisabledZombieIgnoresFollowing) {
  GameObject* target = Make("Target");
  EnemyController* e = Enemy({0, 0, 0}, 1);
  e->disabled = true;
  e->StartFollowing(target->transform());
  EXPECT_FALSE(e->targetSet);
}

TEST_F(EnemyTest, StopFollowingStartsANeverStartedPatrolAndGameEndsStopIt) {
  Floor({4.5f, -0.5f, 0}, {2, 1, 2});
  GameObject* target = Make("Target");
  target->transform()->SetPosition({0, 0, 50});
  EnemyController* e = Enemy({0, 0, 0}, 1);
  e->patrol = true;
  e->speed = 1.0f;
  Frame();  // the start routine subscribes to the game's end events
  e->StartFollowing(target->transform());
  // Play() was never called, so the patrol flag alone had started nothing. Game over drops the
  // target and then starts that patrol; the floor gives it somewhere to go.
  gm->onGameOver.Invoke();
  EXPECT_FALSE(e->targetSet);
  EXPECT_FALSE(e->followTarget);
  EXPECT_FALSE(e->animator->GetBool("Run"));
  EXPECT_TRUE(e->patrolAlreadyStarted);
  EXPECT_TRUE(e->sequence.IsActive());
}

// ---- arena wander ----

TEST_F(EnemyTest, ArenaZombieWandersSlowlyInsideItsSquare) {
  EnemyController* e = Enemy({3, 0, 3}, 1, [](Sliceable& s) { s.secondGameSliceable = true; });
  // Set on purpose: the last check shows that an arena zombie does not patrol even with the flag
  // on.
  e->patrol = true;
  Play();
  Frame();
  // Records the current position as the centre of the square that limits the wandering.
  e->SecondWorldShown();
  EXPECT_EQ(e->secondGameplayStartPos, Vec3(3, 0, 3));
  Vec3 last = e->transform()->position();
  for (int i = 0; i < 400; ++i) {
    Frame();
    const Vec3 p = e->transform()->position();
    // At 0.5 units a second, no single frame may move the zombie further than half the frame time.
    // This also catches a jump back to the centre.
    EXPECT_LE(glm::length(p - last), 0.5f * kFrame + 1e-4f);
    // The square reaches 2.5 units each way from the start, so x and z stay between 0.5 and 5.5.
    EXPECT_LE(std::abs(p.x - 3.0f), 2.5f + 1e-4f);
    EXPECT_LE(std::abs(p.z - 3.0f), 2.5f + 1e-4f);
    last = p;
  }
  // A zombie that never moved would pass all the limits above, so some movement is required.
  EXPECT_GT(glm::length(last - Vec3(3, 0, 3)), 0.01f);
  // The delay goes down in frame steps and may be read up to one frame below zero.
  EXPECT_GE(e->_wanderDelay, 0.0f - kFrame);
  EXPECT_LE(e->_wanderDelay, 3.0f);
  EXPECT_TRUE(e->animator->GetBool("Walk"));
  EXPECT_FALSE(e->patrolAlreadyStarted);  // arena zombies never patrol
}

TEST_F(EnemyTest, LabelStaysOverTheZombieAndFacesAwayFromTheCamera) {
  GameObject* cam = Make("Camera");
  cam->SetTag("MainCamera");
  cam->AddComponent<engine::Camera>();
  cam->transform()->SetPosition({0, 5, -10});
  EnemyController* e = Enemy({1, 0, 4}, 1);
  // Moved after it was built, so a label left at the spot where the zombie was made would fail.
  e->transform()->SetPosition({2, 0, 6});
  Frame();
  engine::Transform* label = e->levelText->transform();
  EXPECT_FLOAT_EQ(label->position().x, 2.0f);
  EXPECT_FLOAT_EQ(label->position().z, 6.0f);
  const Vec3 away = glm::normalize(label->position() - cam->transform()->position());
  EXPECT_NEAR(glm::dot(label->forward(), away), 1.0f, 1e-3f);
}

// ---- skins and copies ----

class ZombieTypeTest : public EnemyTest {
 protected:
  // The spot stays inactive while the skins are added, because switching it on is what picks the
  // skin and the list has to be full by then. A test therefore stores its index before calling
  // this.
  ZombieType* Spot(int skins) {
    GameObject* spot = Make("Spot");
    spot->SetActive(false);
    auto* type = spot->AddComponent<ZombieType>();
    for (int i = 0; i < skins; ++i) {
      GameObject* skin = Make("Skin", spot->transform());
      type->zombies.emplace_back(skin->AddComponent<Sliceable>());
    }
    spot->SetActive(true);
    return type;
  }
  static bool Shown(ZombieType* t, int i) {
    return t->zombies[static_cast<size_t>(i)]->gameObject()->activeSelf();
  }
};

TEST_F(ZombieTypeTest, StoredIndexPicksTheSkin) {
  engine::Prefs::SetInt("ZOMBIETYPEINDEX", 1);
  ZombieType* t = Spot(3);
  EXPECT_FALSE(Shown(t, 0));
  EXPECT_TRUE(Shown(t, 1));
  EXPECT_FALSE(Shown(t, 2));
  EXPECT_EQ(t->GetZombie(), t->zombies[1].get());
}

TEST_F(ZombieTypeTest, IndexEqualToTheSkinCountIsRepairedToZero) {
  // With three skins the valid indices are 0 to 2, so 3 is the first one out of range.
  engine::Prefs::SetInt("ZOMBIETYPEINDEX", 3);
  ZombieType* t = Spot(3);
  EXPECT_TRUE(Shown(t, 0));
  EXPECT_FALSE(Shown(t, 2));
  // The default of -5 tells a stored 0 from a missing key, so this proves that the repaired index
  // was written back.
  EXPECT_EQ(engine::Prefs::GetInt("ZOMBIETYPEINDEX", -5), 0);
  // Changed after the spot was made: GetZombieIndex reads the stored value again and repairs a
  // negative one too.
  engine::Prefs::SetInt("ZOMBIETYPEINDEX", -2);
  EXPECT_EQ(t->GetZombieIndex(), 0);
  EXPECT_EQ(engine::Prefs::GetInt("ZOMBIETYPEINDEX", -5), 0);
}

TEST_F(EnemyTest, ComponentCopyCopiesMovementAndFinishSettings) {
  EnemyController* from = Enemy({0, 0, 0}, 1, [](Sliceable& s) {
    s.gameCompleteSliceable = true;
    s.finishBloodColor = {0, 0, 1, 1};
    s.TriggerMultiplier = true;
  });
  from->follow = true;
  from->patrol = true;
  from->onAir = true;
  EnemyController* to = Enemy({3, 0, 0}, 1);
  GameObject* go = Make("Copier");
  auto* copy = go->AddComponent<EnemyComponentCopy>();
  copy->copyFrom = from->gameObject();
  copy->copyTo = to->gameObject();
  // Runs Copy by its name; the result shows that the name was found.
  EXPECT_TRUE(copy->Call("Copy"));
  EXPECT_TRUE(to->follow && to->patrol && to->onAir);
  // Copy moves only the movement flags. The finish settings stay as they were until CopyFinish is
  // called.
  EXPECT_FALSE(to->sliceable->gameCompleteSliceable);
  copy->CopyFinish();
  EXPECT_TRUE(to->sliceable->gameCompleteSliceable);
  EXPECT_TRUE(to->sliceable->TriggerMultiplier);
  EXPECT_EQ(to->sliceable->finishBloodColor, engine::Color(0, 0, 1, 1));
  copy->copyTo = nullptr;
  copy->Copy();  // nothing to copy to: no effect, no crash
}

TEST_F(EnemyTest, FloatingZombieHidesItsShadow) {
  GameObject* shadow = Make("Shadow");
  GameObject* go = Zombie({0, 0, 0}, 1);
  auto* e = go->GetComponent<EnemyController>();
  e->blobShadow = shadow;
  // Set before the first frame, in which the shadow is hidden.
  e->onAir = true;
  Frame();
  EXPECT_FALSE(shadow->activeSelf());
}

}  // namespace
}  // namespace world_test
