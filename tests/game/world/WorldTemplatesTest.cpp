// The shipped world templates, instantiated as levels use them.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/content/Resources.h"
#include "engine/core/Instantiate.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/WorldText.h"
#include "engine/slicer/SliceTrigger.h"
#include "engine/slicer/SlicerBlade.h"
#include "engine/slicer/TargetSlicer.h"
#include "game/framework/GameAssets.h"
#include "game/world/BloodTemplate.h"
#include "game/world/EnemyController.h"
#include "game/world/Gate.h"
#include "game/world/Jumper.h"
#include "game/world/ObstacleMovement.h"
#include "game/world/PickableAnimation.h"
#include "game/world/Sliceable.h"
#include "tests/game/world/WorldFixture.h"

namespace world_test {
namespace {

using engine::GameObject;
using engine::Vec3;

// Loads world templates by name, places copies in the fixture's scene and checks that they are
// wired and behave as gameplay needs. A test usually spawns a template, finds the child it wants
// by path and runs a frame before reading component state. The cutting tests then attach a
// listener, add a blade and run another frame, and the cut's result is copied into `cuts`. The
// listener has to be in place before that frame, since a cut is reported only through the slicer's
// event. GoogleTest builds a new fixture for each test, so levels, coins and switches changed in
// one do not reach the next.
class WorldTemplatesTest : public WorldFixture {
 protected:
  GameObject* Spawn(const char* name, Vec3 at = Vec3(0.0f)) {
    GameObject* tpl = engine::Resources::Load(name);
    EXPECT_NE(tpl, nullptr) << name;
    // The failed expectation above does not stop the test, so this return keeps a null template
    // out of Instantiate. Callers then receive null themselves.
    if (!tpl) return nullptr;
    return engine::Instantiate(tpl, at, engine::Quat(1, 0, 0, 0));
  }
  static GameObject* Child(GameObject* go, const char* path) {
    engine::Transform* t = go->transform()->Find(path);
    return t ? t->gameObject() : nullptr;
  }
  /// A flat blade carrying `target`'s identity, across it at height y.
  engine::SlicerBlade* BladeThrough(Sliceable* target, float y) {
    GameObject* go = Make("Blade");
    // The height is added to the target's world position and ignores its rotation, so `y` is
    // measured straight up from the target's origin.
    go->transform()->SetPosition(target->transform()->position() + Vec3(0, y, 0));
    auto* box = go->AddComponent<engine::BoxCollider>();
    box->SetSize({3.0f, 0.05f, 3.0f});
    box->SetIsTrigger(true);
    go->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    auto* blade = go->AddComponent<engine::SlicerBlade>();
    blade->SetSliceID(target->sliceID);
    return blade;
  }
  /// Keeps what the next cut of `target` hands over (the target itself is gone after its frame).
  void Listen(Sliceable* target) {
    engine::TargetSlicer* slicer = target->GetComponent<engine::TargetSlicer>();
    slicer->onSliceFinished.Add(this, [this](const engine::SliceResult& r) { cuts.push_back(r); });
  }
  std::vector<engine::SliceResult> cuts;
};

TEST_F(WorldTemplatesTest, EveryWorldTemplateBuildsWithoutWarnings) {
  for (const char* name :
       {"ZombieTrack", "ZombiePatrolling", "ZombieFollowing", "ZombieFloating", "Barrel", "Crate", "CoinSack",
        "Cash", "ChainsawPickup", "GatePair", "JumpPad", "DamageZone", "MovingObstacle", "SpinningObstacle",
        "BloodBurst", "BloodSpurt", "CoinBurst", "ChainsawBurst"})
    Spawn(name, Vec3(0, 0, 10));
  // Problems that only show up once the objects run can also reach the log within these frames,
  // before it is read.
  Frame(3);
  // Content problems, unknown materials, meshes or rig styles all warn.
  for (const auto& line : log.Lines()) {
    // Only warnings with one of these markers count. Others may pass, such as the "Sound:<name>
    // missing." lines that the fixture's empty sound table causes.
    const bool contentProblem = line.text.find("content/") != std::string::npos ||
                                line.text.find("unknown") != std::string::npos ||
                                line.text.find("render:") != std::string::npos;
    EXPECT_FALSE(line.level >= engine::LogLevel::Warning && contentProblem) << line.text;
  }
  EXPECT_NE(Norvel::GameAssets::instance(), nullptr);
  EXPECT_NE(Norvel::GameAssets::instance()->bloodExplosion.get(), nullptr);
  EXPECT_NE(Norvel::GameAssets::instance()->cashExplosion.get(), nullptr);
  EXPECT_NE(Norvel::GameAssets::instance()->chainsawExplosion.get(), nullptr);
}

TEST_F(WorldTemplatesTest, TrackZombieIsWiredAndCutByABlade) {
  // Starts above the zombie's level, which its label shows as 1. The cut adds one, hence the 3
  // expected below.
  player->chainsawsPicked = 2;
  GameObject* root = Spawn("ZombieTrack", Vec3(0, 0, 5));
  GameObject* zombie = Child(root, "Zombie");
  ASSERT_NE(zombie, nullptr);
  auto* sliceable = zombie->GetComponent<Sliceable>();
  auto* enemy = zombie->GetComponent<EnemyController>();
  ASSERT_TRUE(sliceable && enemy);
  Frame();
  EXPECT_TRUE(sliceable->isCharacter);
  EXPECT_EQ(zombie->layer(), Sliceable::kCuttableLayer);
  // The label sits under the template's root, beside the zombie and not inside it, so cutting the
  // zombie does not take the label with it.
  EXPECT_EQ(enemy->levelText.get(), Child(root, "Label")->GetComponent<engine::WorldText>());
  EXPECT_EQ(enemy->levelText->text(), "<size=5>Lv</size>1");
  EXPECT_NE(enemy->animator.get(), nullptr);
  EXPECT_TRUE(Child(zombie, "Shadow")->activeSelf());

  // Taken before the cut because `enemy` belongs to the zombie and cannot be read once that is
  // destroyed.
  const engine::Ref<engine::WorldText> label = enemy->levelText;
  Listen(sliceable);
  BladeThrough(sliceable, 1.0f);
  Frame();
  ASSERT_EQ(cuts.size(), 1u);
  // Must stop the test on failure, as the checks below rely on the cut having produced both
  // halves.
  ASSERT_EQ(cuts[0].parts.size(), 2u);
  EXPECT_EQ(player->chainsawsPicked, 3);
  for (const auto& part : cuts[0].parts) {
    ASSERT_TRUE(part);
    // The halves carry their own Sliceable and EnemyController. They have to come out already
    // marked as sliced and not alive, so that a half does not count as a fresh enemy.
    EXPECT_TRUE(part->GetComponent<Sliceable>()->sliceFinished);
    EXPECT_NE(part->GetComponent<engine::Rigidbody>(), nullptr);
    EXPECT_FALSE(part->GetComponent<EnemyController>()->alive);
  }
  EXPECT_EQ(cuts[0].bloodObjects.size(), 2u);
  EXPECT_FALSE(label->gameObject()->activeSelf());  // the shared label is hidden by the parts' Kill
}

TEST_F(WorldTemplatesTest, StrongerZombieIsNotCutThroughItsTrigger) {
  GameObject* zombie = Child(Spawn("ZombieFollowing"), "Zombie");
  auto* sliceable = zombie->GetComponent<Sliceable>();
  Frame();
  // Sets the flag directly, so this covers how the trigger obeys it and not how the player
  // compares levels.
  sliceable->sliceTrigger->disableSlicing = true;  // what the player's blade sets for a stronger enemy
  Listen(sliceable);
  BladeThrough(sliceable, 1.0f);
  // The same blade height cuts the track zombie in a single frame. Running three here also rules
  // out a cut that merely comes late.
  Frame(3);
  EXPECT_TRUE(cuts.empty());
  EXPECT_FALSE(sliceable->sliceFinished);
}

TEST_F(WorldTemplatesTest, ZombieVariantsCarryTheirMoves) {
  auto* patrolling = Child(Spawn("ZombiePatrolling"), "Zombie")->GetComponent<EnemyController>();
  auto* following = Child(Spawn("ZombieFollowing"), "Zombie")->GetComponent<EnemyController>();
  GameObject* floating = Child(Spawn("ZombieFloating"), "Zombie");
  Frame();
  EXPECT_TRUE(patrolling->patrol);
  EXPECT_TRUE(following->follow);
  EXPECT_GT(following->speed, 0.0f);
  EXPECT_TRUE(floating->GetComponent<EnemyController>()->onAir);
  EXPECT_FALSE(Child(floating, "Shadow")->activeSelf());
  // Spawned at the origin, so the height comes from the floating variant itself.
  EXPECT_GT(floating->transform()->position().y, 1.0f);
}

TEST_F(WorldTemplatesTest, PropsAndTheCoinSackAreCutAsObjects) {
  // Handles, not pointers: both objects are cut and freed while the test still asks about them.
  engine::Ref<GameObject> crate = Spawn("Crate", Vec3(0, 0, 5));
  // Set 4 to the side so that the blades, 3 wide, stay apart: one spans x from -1.5 to 1.5, the
  // other from 2.5 to 5.5.
  engine::Ref<GameObject> sack = Spawn("CoinSack", Vec3(4, 0, 5));
  GameObject* body = Make("Body");
  player->playerBody = body;
  Frame();
  auto* c = crate->GetComponent<Sliceable>();
  auto* s = sack->GetComponent<Sliceable>();
  ASSERT_TRUE(c && s);
  EXPECT_TRUE(c->isObject && s->isObject && s->isCoins);
  Listen(c);
  Listen(s);
  BladeThrough(c, 0.7f);
  BladeThrough(s, 0.7f);
  Frame();
  EXPECT_EQ(cuts.size(), 2u);
  ASSERT_FALSE(crate) << "the cut crate is destroyed";
  ASSERT_FALSE(sack) << "the cut sack is destroyed";
  // Read after the cutting frame, so the 3 coins expected below must arrive during the next 0.6
  // seconds, which is 30 frames of 0.02.
  const int coins = data->levelCoins;
  RunFor(0.6f);
  EXPECT_EQ(data->levelCoins, coins + 3);
  // Still the fixture's starting value: cutting props gives no chainsaw, unlike cutting an enemy.
  EXPECT_EQ(player->chainsawsPicked, 1);
}

TEST_F(WorldTemplatesTest, GatePairStaysVisibleAndIsUsedTogether) {
  GameObject* pair = Spawn("GatePair");
  Frame(2);
  auto* left = Child(pair, "GateLeft")->GetComponent<Gate>();
  auto* right = Child(pair, "GateRight")->GetComponent<Gate>();
  ASSERT_TRUE(left && right);
  EXPECT_TRUE(left->gameObject()->activeSelf());
  EXPECT_EQ(left->gameObject()->tag(), "Gate");
  EXPECT_EQ(left->associatedGate.get(), right);
  EXPECT_EQ(right->associatedGate.get(), left);
  EXPECT_EQ(left->gateTexts.at(0)->text(), "+" + std::to_string(left->gateValue));
  // The order matters. The right gate turns 3 into 6 and uses up the pair, so the left one then
  // hands 6 back unchanged.
  EXPECT_EQ(right->UseGate(3), 6);
  EXPECT_EQ(left->UseGate(6), 6);
}

TEST_F(WorldTemplatesTest, JumpPadHasItsTriggerLandingAndBothPads) {
  GameObject* pad = Spawn("JumpPad");
  Frame();
  GameObject* trigger = Child(pad, "Trigger");
  ASSERT_NE(trigger, nullptr);
  EXPECT_EQ(trigger->tag(), "JumpPad");
  // The Jumper is on the trigger's parent, so it is reached from the trigger and not from the
  // spawned root.
  auto* jumper = trigger->transform()->parent()->gameObject()->GetComponent<Jumper>();
  ASSERT_NE(jumper, nullptr);
  EXPECT_GT(jumper->landingPad->localPosition().z, 10.0f);
  // The landing pad serves as a position only: its object exists but is not drawn.
  EXPECT_FALSE(jumper->landingPad->GetComponent<engine::Renderer>()->Enabled());
  EXPECT_FALSE(jumper->car->gameObject()->activeSelf());
  jumper->Jump();
  // Checked with no frame in between, so the trigger is read before the animator can update and
  // consume it.
  EXPECT_TRUE(jumper->jumperAnimator->IsTriggerSet("Jump"));
}

TEST_F(WorldTemplatesTest, PickupsAndHazardsCarryTheirContactTags) {
  struct Case {
    const char* tpl;
    const char* tag;
  };
  for (Case c :
       {Case{"Cash", "Cash"}, Case{"ChainsawPickup", "PickableChainsaw"}, Case{"DamageZone", "DamageTrigger"},
        Case{"MovingObstacle", "DamageTrigger"}, Case{"SpinningObstacle", "DamageTrigger"}}) {
    GameObject* go = Spawn(c.tpl);
    int tagged = 0;
    for (engine::Collider* col : go->GetComponentsInChildren<engine::Collider>()) {
      // Colliders with other tags may exist in the template and are ignored. Exactly one must
      // carry the contact tag, and it must be a trigger.
      if (col->gameObject()->tag() != c.tag) continue;
      ++tagged;
      EXPECT_TRUE(col->isTrigger()) << c.tpl;
    }
    EXPECT_EQ(tagged, 1) << c.tpl;
  }
}

TEST_F(WorldTemplatesTest, MovingObstacleRunsBetweenItsEndsOnceTheGameStarts) {
  GameObject* root = Spawn("MovingObstacle");
  GameObject* saw = Child(root, "Saw");
  // Taken before the first frame, so even a small drift before the start signal would fail the
  // comparison below.
  const float start = saw->transform()->position().x;
  Frame();
  RunFor(1.0f);
  EXPECT_FLOAT_EQ(saw->transform()->position().x, start);
  // Raises the event itself. The flags that Play() sets stay untouched, so the event alone must
  // set the saw moving.
  gm->onGameStarted.Invoke();
  RunFor(1.0f);
  EXPECT_GT(saw->transform()->position().x, start + 2.0f);
}

TEST_F(WorldTemplatesTest, NoBloodSwitchHidesTheBursts) {
  // Set before spawning, so the switch already holds when the bursts first run.
  globals->CPINoBlood = true;
  GameObject* burst = Spawn("BloodBurst");
  GameObject* coins = Spawn("CoinBurst");
  Frame();
  EXPECT_FALSE(burst->activeSelf());
  // The coin burst is the control: the switch must hide blood without hiding other effects.
  EXPECT_TRUE(coins->activeSelf());
}

}  // namespace
}  // namespace world_test
