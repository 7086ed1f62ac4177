// The finish: the set placed by its spawner (the shipped FinishManager
// template), the boss rotation, the multiplier blocks, and the scripted
// finish run from the finish line to the arena hand-over, cut by cut.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Instantiate.h"
#include "engine/slicer/CharacterSlicer.h"
#include "engine/slicer/SlicedPart.h"
#include "engine/tween/Tweens.h"
#include "game/framework/StoredKeys.h"
#include "game/player/FinalMultiplier.h"
#include "game/player/FinishManager.h"
#include "game/player/FinishSpawner.h"
#include "game/world/EnemyController.h"
#include "game/world/Sliceable.h"
#include "tests/game/player/RunnerFixture.h"
#include "tests/support/Frames.h"

namespace player_test {
namespace {

using engine::Vec3;

// ---- the boss rotation and the multiplier label, as rules ----

struct BossCase {
  int level, count, shown;
};

TEST(FinishRules, TheBossRotatesWithTheLevelNumber) {
  const BossCase cases[] = {{7, 3, 1}, {0, 3, 0}, {3, 3, 0}, {5, 1, 0}, {-1, 3, 2}, {4, 0, -1}};
  for (const BossCase& c : cases)
    EXPECT_EQ(FinishManager::ChosenBoss(c.level, c.count), c.shown) << c.level << " of " << c.count;
}

TEST(FinishRules, TheMultiplierLabelIsTheShortestDecimal) {
  const std::pair<float, const char*> cases[] = {{1.5f, "X1.5"}, {2.0f, "X2"},     {2.5f, "X2.5"},
                                                 {5.0f, "X5"},   {1.25f, "X1.25"}, {3.1f, "X3.1"},
                                                 {10.0f, "X10"}};
  for (const auto& [amount, label] : cases) EXPECT_EQ(FinalMultiplier::Label(amount), label);
}

// ---- the finish set on the runner's straight track ----

class FinishTest : public RunnerFixture {
 protected:
  static constexpr float kFinishLineZ = 60.0f;
  /// The finish set stands this far beyond the finish line, like a level's.
  static constexpr float kSetAfterLine = 4.0f;

  /// Loads the scene with the stored level, then places the finish line and the spawner.
  void LoadWithFinish(int storedLevel = 0) {
    engine::Prefs::SetInt(Norvel::StoredKeys::kVirtualLevel.name, storedLevel);
    Load();
    finishLine = Trigger(PlayerController::kTagFinish, Vec3(0, 1.5f, kFinishLineZ), Vec3(9, 3, 1));
    engine::GameObject* spawner = rt.CreateObject("FinishSet", nullptr);
    spawner->transform()->SetPosition(Vec3(0, 0, kFinishLineZ + kSetAfterLine));
    spawner->AddComponent<FinishSpawner>();
    Frame();  // the set's Start picks its boss
    ASSERT_TRUE(FinishManager::instance);
  }
  FinishManager& finish() { return *FinishManager::instance; }
  /// Starts the run at a level and runs until the finish run has started.
  void RunToTheFinish(int level) {
    StartRun();
    player->ChangeChainsaw(level);
    for (int i = 0; i < 2000 && !player->reachedFirstFinish; ++i) Frame();
    ASSERT_TRUE(player->reachedFirstFinish);
  }
  /// Runs frames until `done`, at most `seconds` of real frames; false if it never held.
  bool RunUntil(const std::function<bool()>& done, float seconds) {
    return sawdash::test::FramesUntil(done, seconds / kFrame, [&] { Frame(); });
  }
  std::vector<FinalMultiplier*> Blocks() { return engine::FindObjectsOfType<FinalMultiplier>(); }
  FinalMultiplier* Block(float amount) {
    for (FinalMultiplier* m : Blocks())
      if (m->multiplyAmount == amount) return m;
    return nullptr;
  }
  /// Parts of the cut boss figure (each carries a finished boss Sliceable).
  std::vector<engine::GameObject*> BossParts() {
    std::vector<engine::GameObject*> parts;
    for (engine::SlicedPart* p : engine::FindObjectsOfType<engine::SlicedPart>())
      if (Sliceable* s = p->GetComponent<Sliceable>(); s && s->isBoss) parts.push_back(p->gameObject());
    return parts;
  }
  static bool Shown(const FinishManager::Boss& b) {
    return b._boss->gameObject()->activeSelf() && b._invisibleChainsaw->activeSelf();
  }

  engine::GameObject* finishLine = nullptr;
};

TEST_F(FinishTest, LevelSevenWithThreeBossesShowsTheSecondFigure) {
  LoadWithFinish(7);
  ASSERT_EQ(finish().bosses.size(), 3u);
  for (size_t k = 0; k < 3; ++k) EXPECT_EQ(Shown(finish().bosses[k]), k == 1) << "figure " << k;
  EXPECT_EQ(finish().boss.get(), finish().bosses[1]._boss.get());
  EXPECT_EQ(finish().invisibleChainsaw.get(), finish().bosses[1]._invisibleChainsaw.get());
}

TEST_F(FinishTest, TheTestBuildBossWinsOverTheRotation) {
  configureGlobals = [](GlobalVariables& g) { g.CPIBoss = true; };
  LoadWithFinish(7);
  EXPECT_EQ(finish().boss.get(), finish().CPIBoss._boss.get());
  EXPECT_EQ(finish().invisibleChainsaw.get(), finish().CPIBoss._invisibleChainsaw.get());
  for (const FinishManager::Boss& b : finish().bosses)
    EXPECT_EQ(Shown(b), b._boss.get() == finish().CPIBoss._boss.get());
}

TEST_F(FinishTest, TheLineUpRisesWithItsOrderAndTheBlocksReadTheirAmounts) {
  LoadWithFinish();
  Frame(2);  // the enemies' start routine has found the player
  std::vector<int> levels;
  for (EnemyController* e : engine::FindObjectsOfType<EnemyController>())
    if (e->sliceable && e->sliceable->gameCompleteSliceable) levels.push_back(e->level);
  std::sort(levels.begin(), levels.end());
  EXPECT_EQ(levels, (std::vector<int>{10, 20, 30}));  // order × (100 / 10)
  std::vector<std::string> labels;
  for (FinalMultiplier* m : Blocks()) labels.push_back(m->multiplierText->text());
  std::sort(labels.begin(), labels.end());
  EXPECT_EQ(labels, (std::vector<std::string>{"X1.5", "X2", "X2.5", "X3", "X3.5", "X4", "X4.5", "X5"}));
}

TEST_F(FinishTest, AMultiplierBlockCountsOnceAndTheLaterBlockWins) {
  LoadWithFinish();
  FinalMultiplier* a = Block(2.0f);
  FinalMultiplier* b = Block(3.5f);
  ASSERT_TRUE(a && b);
  const Vec3 rest = b->multiplierText->transform()->localScale();
  a->TriggerMultiplier();
  b->TriggerMultiplier();
  EXPECT_FLOAT_EQ(GlobalVariables::instance->scoreMultiplier, 3.5f);
  a->TriggerMultiplier();  // already counted
  EXPECT_FLOAT_EQ(GlobalVariables::instance->scoreMultiplier, 3.5f);
  EXPECT_EQ(log.Count("Sound:FinalSlice missing."), 2) << "one sound per counted block";
  // The label pulses to 1.5 in 0.2 s and is back in 0.1 s more.
  RunFor(0.2f);
  EXPECT_NEAR(b->multiplierText->transform()->localScale().x, FinalMultiplier::kPulseScale, 0.02f);
  RunFor(0.12f);
  EXPECT_NEAR(b->multiplierText->transform()->localScale().x, rest.x, 1e-3f);
}

TEST_F(FinishTest, TheFinishLineStartsTheRunOnceAndOnlyInPlay) {
  LoadWithFinish();
  engine::Collider* line = finishLine->GetComponent<engine::Collider>();
  player->OnTriggerEnter(line);  // before the start: nothing
  EXPECT_FALSE(player->reachedFirstFinish);
  EXPECT_EQ(finishLine->tag(), PlayerController::kTagFinish);

  StartRun();
  Frame();
  player->OnTriggerEnter(line);
  EXPECT_TRUE(player->reachedFirstFinish);
  EXPECT_EQ(finishLine->tag(), engine::kUntagged);
  EXPECT_FALSE(follower()->Enabled());
  EXPECT_TRUE(player->rb->isKinematic());
  EXPECT_TRUE(player->jumping);
  EXPECT_TRUE(Bool("Fall"));

  // Half-way through the jump, the same line and a second finish line change nothing:
  // the runner still lands on the landing spot one second after the first touch.
  RunFor(0.5f);
  player->OnTriggerEnter(line);
  engine::GameObject* second = Trigger(PlayerController::kTagFinish, body()->position(), Vec3(2.0f));
  player->OnTriggerEnter(second->GetComponent<engine::Collider>());
  RunFor(0.5f);
  const Vec3 landing = finish().landingPos->transform()->position();
  EXPECT_NEAR(glm::distance(player->transform()->position(), landing), 0.0f, 0.3f);
  Frame();
  EXPECT_FALSE(player->jumping) << "the slicing run has begun";
  EXPECT_TRUE(Bool("Attack"));
}

TEST_F(FinishTest, AFinishTargetStrongerThanThePlayerEndsTheLevelAsAWin) {
  LoadWithFinish();
  RunToTheFinish(15);
  // X1.5, X2, the level-10 target, X2.5, X3, then the level-20 target stops the run.
  ASSERT_TRUE(RunUntil([&] { return player->died; }, 8.0f));
  EXPECT_TRUE(ui().enabledFinalPanel);
  EXPECT_FALSE(ui().enabledLosePanel);
  EXPECT_FLOAT_EQ(GlobalVariables::instance->scoreMultiplier, 3.0f);
  EXPECT_FALSE(player->reachedFinish) << "no boss jump";
  const Vec3 stoppedAt = player->transform()->position();
  RunFor(1.0f);
  EXPECT_LT(glm::distance(player->transform()->position(), stoppedAt), 0.01f) << "the run is over";
  EXPECT_EQ(player->chainsawsPicked, 15) << "finish targets pay no chainsaws";
}

TEST_F(FinishTest, ARunnerBelowTheMaximumIsRaisedToItForTheBossJump) {
  for (int level : {33, 100}) {
    LoadWithFinish();
    RunToTheFinish(level);
    ASSERT_TRUE(RunUntil([&] { return player->reachedFinish; }, 12.0f)) << level;
    EXPECT_FLOAT_EQ(GlobalVariables::instance->scoreMultiplier, 5.0f) << "the last block of the line-up";
    EXPECT_EQ(player->chainsawsPicked, player->pickUpsToReachMaxZScale);
    EXPECT_EQ(ShownSkin(player->slicerController->rightChainsaw.get()), kSkins);
    EXPECT_EQ(ShownSkin(player->slicerController->headChainsaw.get()), kSkins);
    EXPECT_NEAR(player->slicerController->rightChainsaw->transform()->localScale().z, player->maxZScale,
                1e-4f)
        << "full length at once";
    EXPECT_FALSE(player->slicerController->rightChainsaw->blade->Enabled()) << "the rig is off for the jump";
    EXPECT_TRUE(Bool("JumpingAttack"));
    EXPECT_FALSE(Bool("Attack"));
  }
}

TEST_F(FinishTest, TheHiddenBladeCutsTheBossInSlowMotionAndTimeIsBackBeforeTheDance) {
  LoadWithFinish();
  RunToTheFinish(40);
  ASSERT_TRUE(RunUntil([&] { return player->reachedFinish; }, 12.0f));
  engine::GameObject* blade = finish().invisibleChainsaw.get();
  // The cut replaces the figure by its parts, so its components are held by
  // handles that read as gone once the figure's object is.
  engine::Ref<engine::anim::Animator> boss(finish().boss.get());
  engine::Ref<engine::CharacterSlicer> slicer(boss ? boss->GetComponent<engine::CharacterSlicer>() : nullptr);
  ASSERT_TRUE(blade && slicer);
  float lastBossSpeed = -1.0f;

  // Frame by frame from the jump at the boss to the dance.
  bool bladeFell = false, sawSlowMotion = false, danced = false;
  float slowMotionFrom = -1.0f, slowMotionTo = -1.0f, topOfJump = 0.0f;
  float realTime = 0.0f, cutAt = -1.0f;
  for (int i = 0; i < 400 && !danced; ++i) {
    const bool bladeWasActive = blade->activeSelf();
    Frame();
    realTime += kFrame;
    if ((!slicer || slicer->IsCut()) && cutAt < 0) cutAt = realTime;
    if (boss) lastBossSpeed = boss->speed;
    const float scale = engine::Time::timeScale();
    if (bladeWasActive && !blade->activeSelf()) {
      bladeFell = true;
      EXPECT_FLOAT_EQ(scale, 0.3f) << "slow motion starts when the blade's cut ends";
      EXPECT_GE(cutAt, 0.0f) << "the boss was cut while the blade fell";
    }
    if (scale < 1.0f) {
      sawSlowMotion = true;
      if (slowMotionFrom < 0) slowMotionFrom = realTime;
      slowMotionTo = realTime;
      topOfJump = std::max(topOfJump, body()->localPosition().y);
      EXPECT_TRUE(bladeFell) << "no slow motion before the blade has cut";
    }
    danced = player->animator->IsTriggerSet("Dance") || player->animator->IsInState("Dance");
    if (danced) {
      EXPECT_FLOAT_EQ(scale, 1.0f) << "time runs normally again before the dance";
    }
  }
  EXPECT_TRUE(bladeFell);
  EXPECT_TRUE(sawSlowMotion);
  EXPECT_TRUE(danced);
  // The return jump climbs for 0.4 s of game time; the blade's cut takes its first 0.1 s,
  // the other 0.3 s last a second of real time at 0.3.
  EXPECT_NEAR(slowMotionTo - slowMotionFrom, 1.0f, 0.15f);
  EXPECT_NEAR(topOfJump, 5.0f, 0.3f) << "slow motion lasts up to the top of the jump";
  EXPECT_FLOAT_EQ(lastBossSpeed, 0.0f) << "the boss froze for the cut";
  EXPECT_TRUE(player->blockJumpRotation);

  // The boss is really cut: two parts with the figure's own components.
  ASSERT_TRUE(!slicer || slicer->IsCut());
  const auto parts = BossParts();
  ASSERT_EQ(parts.size(), 2u);
  for (engine::GameObject* part : parts) {
    EXPECT_TRUE(part->GetComponent<Sliceable>()->sliceFinished);
    EXPECT_NE(part->GetComponent<engine::Rigidbody>(), nullptr);
  }
  EXPECT_FALSE(boss && boss->gameObject()->activeInHierarchy() && !slicer->IsCut());
  EXPECT_NEAR(
      glm::distance(player->transform()->position(), finish().finishSlicePos->transform()->position()), 0.0f,
      0.05f);
}

// A slow phone draws few frames a second: the hidden blade covers its 20
// units in a few of them, and the boss must still be cut on the way.
class FinishFrameRateTest : public FinishTest, public ::testing::WithParamInterface<int> {};

TEST_P(FinishFrameRateTest, TheHiddenBladeCutsTheBossAtThisFrameRate) {
  const int fps = GetParam();
  const float frame = 1.0f / static_cast<float>(fps);
  LoadWithFinish();
  RunToTheFinish(40);
  engine::Ref<engine::GameObject> blade(finish().invisibleChainsaw.get());
  engine::Ref<engine::anim::Animator> boss(finish().boss.get());
  engine::Ref<engine::CharacterSlicer> slicer(boss ? boss->GetComponent<engine::CharacterSlicer>() : nullptr);
  ASSERT_TRUE(blade && slicer);
  const Vec3 up = blade->transform()->up();
  const Vec3 bladeFrom = blade->transform()->position();

  // From the finish line to the dance at this frame rate; the blade's fall is
  // timed from the end of the frame it leaves the figure (late in that frame,
  // after the follow-through's move) to the frame it switches off.
  float realTime = 0.0f, dropAt = -1.0f, doneAt = -1.0f, cutAt = -1.0f;
  bool danced = false;
  for (int i = 0; i < 20 * fps && !danced; ++i) {
    const bool wasActive = blade->activeSelf();
    rt.Frame(frame);
    realTime += frame;
    if (dropAt < 0 && !blade->transform()->parent()) dropAt = realTime;
    if (cutAt < 0 && (!slicer || slicer->IsCut())) cutAt = realTime;
    if (wasActive && !blade->activeSelf()) {
      doneAt = realTime;
      EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.3f) << "slow motion starts at the end of the fall";
    }
    danced = player->animator->IsTriggerSet("Dance") || player->animator->IsInState("Dance");
  }
  ASSERT_TRUE(danced);
  ASSERT_GE(dropAt, 0.0f) << "the blade left the figure";
  ASSERT_GE(doneAt, 0.0f) << "the blade's fall ended";
  ASSERT_GE(cutAt, 0.0f) << "the boss was not cut at " << fps << " fps";
  EXPECT_LE(cutAt, doneAt + 1e-4f) << "cut while the blade fell";
  // 0.1 s of fall, give or take a frame either way (it starts and ends on frames).
  EXPECT_NEAR(doneAt - dropAt, 0.1f, frame + 1e-3f);
  EXPECT_NEAR(glm::distance(blade->transform()->position(), bladeFrom - up * 20.0f), 0.0f, 1e-3f)
      << "the same fall, all the way down";
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);

  const auto parts = BossParts();
  ASSERT_EQ(parts.size(), 2u) << fps << " fps";
  for (engine::GameObject* part : parts) EXPECT_TRUE(part->GetComponent<Sliceable>()->sliceFinished);
  EXPECT_FALSE(boss && boss->gameObject()->activeInHierarchy());
}

INSTANTIATE_TEST_SUITE_P(FramesPerSecond, FinishFrameRateTest, ::testing::Values(10, 12, 20, 30, 60, 120),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param) + "fps";
                         });

TEST_F(FinishTest, TheDanceHandsOverToTheArena) {
  LoadWithFinish();
  RunToTheFinish(40);
  ASSERT_TRUE(RunUntil(
      [&] { return player->animator->IsTriggerSet("Dance") || player->animator->IsInState("Dance"); },
      16.0f));
  EXPECT_FALSE(Bool("Fall"));
  EXPECT_EQ(log.Count("Sound:Win missing."), 1);
  // The arena set drops in half a second later; the runner jumps after a second.
  RunFor(0.45f);
  EXPECT_EQ(finish().Arena(), nullptr);
  RunFor(0.1f);
  ASSERT_NE(finish().Arena(), nullptr);
  ASSERT_TRUE(RunUntil([&] { return player->reachedSecondGameplay; }, 3.0f));
  EXPECT_NEAR(glm::distance(player->transform()->position(),
                            finish().secondGamePos->transform()->position() + Vec3(0, 0, 0.2f)),
              0.0f, 0.3f);
  EXPECT_NEAR(finish().Arena()->transform()->position().y,
              finish().idleArcadePosRot->transform()->position().y, 1e-3f);
}

TEST_F(FinishTest, TheArenaDropsFromAboveAndAnnouncesItsLanding) {
  LoadWithFinish();
  int shown = 0;
  finish().onSecondWorldShow.Add(this, std::function<void()>([&shown] { ++shown; }));
  finish().StartIdleArcade();
  ASSERT_NE(finish().Arena(), nullptr);
  const Vec3 place = finish().idleArcadePosRot->transform()->position();
  EXPECT_FLOAT_EQ(finish().Arena()->transform()->position().y, FinishManager::kArenaDropHeight);
  RunFor(0.25f);
  const float midway = finish().Arena()->transform()->position().y;
  EXPECT_GT(midway, place.y + 0.5f);
  EXPECT_LT(midway, FinishManager::kArenaDropHeight - 0.5f);
  EXPECT_EQ(shown, 0);
  RunFor(0.3f);
  EXPECT_NEAR(glm::distance(finish().Arena()->transform()->position(), place), 0.0f, 1e-3f);
  EXPECT_EQ(shown, 1);
}

TEST_F(FinishTest, TheTestBuildSwitchPlacesTheArenaAtTheStart) {
  configureGlobals = [](GlobalVariables& g) { g.CPIStartIdleArcade = true; };
  LoadWithFinish();
  ASSERT_NE(finish().Arena(), nullptr) << "placed before the first frame";
  RunFor(0.6f);
  EXPECT_NEAR(glm::distance(finish().Arena()->transform()->position(),
                            finish().idleArcadePosRot->transform()->position()),
              0.0f, 1e-3f);
}

TEST_F(FinishTest, AFinishSetInABossLevelWarnsAndSwitchesItselfOff) {
  Load();
  Norvel::LevelManager::instance->levelIsBossFight = true;
  engine::GameObject* spawner = rt.CreateObject("FinishSet", nullptr);
  spawner->AddComponent<FinishSpawner>();
  Frame();
  ASSERT_TRUE(FinishManager::instance);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, FinishManager::kBossLevelWarning), 1);
  EXPECT_FALSE(finish().gameObject()->activeSelf());
  EXPECT_FALSE(finish().Enabled());
  EXPECT_TRUE(finish().boss) << "the boss is still chosen";
}

}  // namespace
}  // namespace player_test
