/*
 * Checks how a Sliceable answers a cut: the payment, the sound, the blood, the push on the parts
 * and how long they stay. A test builds a target with Zombie() or Crate(), sets its flags in the
 * setup callback before the target wakes, and cuts it with CutAt(). A zombie's cut is answered
 * inside that call, so its parts are read from lastSlice() at once. A crate's cut is answered at
 * the end of the frame and its lower part is replaced, so those tests run Frame() first and
 * collect the parts from the scene. The resistance tests make no cut and watch the layer and the
 * enabled flags instead.
 */
#include "game/world/Sliceable.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <algorithm>

#include "engine/slicer/SlicedPart.h"
#include "engine/tween/Tweens.h"
#include "game/framework/GameAssets.h"
#include "tests/game/world/SliceFixture.h"

namespace world_test {
namespace {

using engine::GameObject;
using engine::Vec3;

constexpr float kEps = 1e-4f;

// Gives null for a part without a rigidbody, so it suits only the modes that leave one on the
// part.
engine::Rigidbody* Body(const engine::Ref<GameObject>& part) {
  return part->GetComponent<engine::Rigidbody>();
}

void ExpectVec(const Vec3& actual, const Vec3& expected) {
  EXPECT_NEAR(actual.x, expected.x, kEps);
  EXPECT_NEAR(actual.y, expected.y, kEps);
  EXPECT_NEAR(actual.z, expected.z, kEps);
}

class SliceableTest : public SliceFixture {
 protected:
  // The cut parts in the scene, upper first (the cut target itself is gone
  // once its frame ends, with the result it kept).
  std::vector<engine::Ref<GameObject>> ScenePartsByHeight() {
    std::vector<engine::Ref<GameObject>> out;
    // Looks at root objects only, so a part parented to something else would not be found.
    for (GameObject* g : rt.activeScene().GetRootGameObjects())
      if (g->IsAlive() && g->GetComponent<engine::SlicedPart>()) out.emplace_back(g);
    // Orders by the transform's height, not by the mesh, so the two parts must stand at different
    // heights; std::sort promises no order for equal ones.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
      return a->transform()->position().y > b->transform()->position().y;
    });
    return out;
  }
};

// ---- creation ----

TEST_F(SliceableTest, CreationTellsCharactersFromObjectsAndSharesTheIdentity) {
  GameObject* zombie = Zombie({0, 0, 0}, 2);
  GameObject* crate = Crate({3, 0.5f, 0});
  auto* z = zombie->GetComponent<Sliceable>();
  auto* c = crate->GetComponent<Sliceable>();
  EXPECT_TRUE(z->isCharacter);
  EXPECT_FALSE(z->isObject);
  // The fixture sets none of these references, so a match shows that the Sliceable found the other
  // components on its own object.
  EXPECT_EQ(z->enemyController.get(), zombie->GetComponent<EnemyController>());
  EXPECT_EQ(z->characterSlicer.get(), zombie->GetComponent<engine::CharacterSlicer>());
  EXPECT_EQ(z->sliceTrigger.get(), zombie->GetComponent<engine::SliceTrigger>());
  EXPECT_TRUE(c->isObject);
  EXPECT_FALSE(c->isCharacter);
  EXPECT_EQ(c->objectSlicer.get(), crate->GetComponent<engine::ObjectSlicer>());
  EXPECT_GT(z->sliceID, 0);
  EXPECT_NE(z->sliceID, c->sliceID);
  // A blade handed the target's identity may cut it.
  EXPECT_EQ(z->characterSlicer->SliceID(), z->sliceID);
  EXPECT_EQ(c->objectSlicer->SliceID(), c->sliceID);
}

// ---- resistance ----

class ResistanceTest : public SliceableTest {
 protected:
  // The flags go in before the zombie wakes and the layer afterwards. That layer is the one the
  // target must return to when its resistance ends.
  Sliceable* ArenaZombie(bool debug = false) {
    GameObject* go = Zombie({0, 0, 0}, 1, [debug](Sliceable& s) {
      s.secondGameSliceable = true;
      s.debugResistance = debug;
    });
    go->SetLayer(Sliceable::kCuttableLayer);
    return go->GetComponent<Sliceable>();
  }
};

TEST_F(ResistanceTest, SwitchesOnceEachWay) {
  Sliceable* s = ArenaZombie();
  // Going from none to a positive time moves the target to the resistant layer and turns off both
  // the trigger and the slicer.
  s->SetResistanceTime(0.5f);
  EXPECT_TRUE(s->hasResistance);
  EXPECT_EQ(s->gameObject()->layer(), Sliceable::kResistantLayer);
  EXPECT_FALSE(s->sliceTrigger->Enabled());
  EXPECT_FALSE(s->characterSlicer->Enabled());

  // A second positive value does not switch again.
  s->sliceTrigger->SetEnabled(true);
  // The trigger was just turned on by hand. If this call ran the switch again it would turn it
  // off, so its staying on shows that only the change of state acts, while the stored time still
  // follows.
  s->SetResistanceTime(0.2f);
  EXPECT_FLOAT_EQ(s->ResistanceTime(), 0.2f);
  EXPECT_TRUE(s->sliceTrigger->Enabled());

  s->SetResistanceTime(0.0f);  // zero is no resistance
  EXPECT_FALSE(s->hasResistance);
  EXPECT_EQ(s->gameObject()->layer(), Sliceable::kCuttableLayer);
  EXPECT_TRUE(s->sliceTrigger->Enabled());
  EXPECT_TRUE(s->characterSlicer->Enabled());

  // The same probe the other way: from 0 to -0.3 the target stays without resistance, so a trigger
  // turned off by hand must stay off.
  s->sliceTrigger->SetEnabled(false);
  s->SetResistanceTime(-0.3f);
  EXPECT_FALSE(s->sliceTrigger->Enabled());
  EXPECT_FLOAT_EQ(s->ResistanceTime(), -0.3f);
}

TEST_F(ResistanceTest, ObjectTargetsSwitchTheirObjectSlicer) {
  GameObject* go = Crate({0, 0.5f, 0}, [](Sliceable& s) { s.secondGameSliceable = true; });
  auto* s = go->GetComponent<Sliceable>();
  // A crate has an object slicer in place of a character slicer, and the switch must reach
  // whichever one the target has.
  s->SetResistanceTime(1.0f);
  EXPECT_FALSE(s->objectSlicer->Enabled());
  s->SetResistanceTime(-1.0f);
  EXPECT_TRUE(s->objectSlicer->Enabled());
}

TEST_F(ResistanceTest, DebugShowsTwoDecimalsAndTheLabelWhileResistant) {
  Sliceable* s = ArenaZombie(/*debug=*/true);
  engine::WorldText* label = s->enemyController->levelText.get();
  // Hidden first, so that its showing again can only come from the switch to resistant.
  label->gameObject()->SetActive(false);
  s->SetResistanceTime(0.456f);
  EXPECT_EQ(label->text(), "0.46");
  EXPECT_TRUE(label->gameObject()->activeSelf());
  // Two decimals round -0.001 to zero but keep the sign, hence "-0.00". The value is not positive,
  // so the label is hidden again.
  s->SetResistanceTime(-0.001f);
  EXPECT_EQ(label->text(), "-0.00");
  EXPECT_FALSE(label->gameObject()->activeSelf());
}

TEST_F(ResistanceTest, TrackTargetsOnlyStoreTheValue) {
  GameObject* go = Zombie({0, 0, 0}, 1, [](Sliceable& s) { s.debugResistance = true; });
  go->SetLayer(Sliceable::kCuttableLayer);
  auto* s = go->GetComponent<Sliceable>();
  // Without secondGameSliceable a positive time is stored and written to the debug label, but the
  // layer, the trigger and hasResistance do not change.
  s->SetResistanceTime(0.5f);
  EXPECT_FLOAT_EQ(s->ResistanceTime(), 0.5f);
  EXPECT_FALSE(s->hasResistance);
  EXPECT_EQ(go->layer(), Sliceable::kCuttableLayer);
  EXPECT_TRUE(s->sliceTrigger->Enabled());
  EXPECT_EQ(s->enemyController->levelText->text(), "0.50");
}

// ---- characters ----

TEST_F(SliceableTest, CutZombiePaysItsLevelAndPushesThePartsApart) {
  player->chainsawsPicked = 4;
  GameObject* zombie = Zombie({0, 0, 0}, 3);
  Frame();
  auto* s = zombie->GetComponent<Sliceable>();
  ASSERT_TRUE(CutAt(zombie, 1.0f));
  // A reference into the zombie's own result, good only until the frame ends and the zombie goes.
  // Tests that run on copy the parts instead.
  const auto& parts = s->lastSlice().parts;
  ASSERT_EQ(parts.size(), 2u);
  // The level is added to the count: 4 + 3 = 7.
  EXPECT_EQ(player->chainsawsPicked, 7);
  // The private content folder holds no sounds, so the logged "missing" line is the evidence that
  // the sound was asked for.
  EXPECT_EQ(log.Count("Sound:Slice missing."), 1);
  EXPECT_EQ(Heavy(), 1);

  // Default force, forceDirection still zero: the push is straight up, × the part index.
  ExpectVec(Body(parts[0])->velocity(), Vec3(0.0f));
  ExpectVec(Body(parts[1])->velocity(), Vec3(0, 3, 0));
  for (const auto& part : parts) {
    ASSERT_TRUE(part);
    engine::Rigidbody* rb = Body(part);
    EXPECT_FALSE(rb->isKinematic());
    EXPECT_EQ(rb->constraints(), engine::kConstraintsNone);
    EXPECT_NEAR(glm::length(rb->angularVelocity()), 8.0f, 1e-3f);  // the random spin
    EXPECT_TRUE(part->GetComponent<Sliceable>()->sliceFinished);
    // Each part carries an EnemyController of its own, which must be dead and have its label
    // hidden, or the pieces would still pass for enemies.
    auto* enemy = part->GetComponent<EnemyController>();
    EXPECT_FALSE(enemy->alive);
    EXPECT_FALSE(enemy->levelText->gameObject()->activeSelf());
  }

  // The blood burst of GameAssets at the cut.
  GameObject* burst = nullptr;
  for (GameObject* g : rt.activeScene().GetRootGameObjects())
    if (g->GetComponent<BloodTemplate>() && g->name().find("test_blood") != std::string::npos) burst = g;
  ASSERT_NE(burst, nullptr);
  ExpectVec(burst->transform()->position(), s->lastSlice().cutPosition);
}

TEST_F(SliceableTest, PushFollowsTheNormalisedForceDirection) {
  GameObject* zombie = Zombie({0, 0, 0}, 1);
  auto* s = zombie->GetComponent<Sliceable>();
  s->forceDirection = {0, 0, 4};
  ASSERT_TRUE(CutAt(zombie, 1.0f));
  // (0, 0, 4) is normalised to (0, 0, 1), so its length does not matter. It is scaled by 10, 3 is
  // added upwards, and the sum is multiplied by part index 1, which gives (0, 3, 10).
  ExpectVec(Body(s->lastSlice().parts[1])->velocity(), Vec3(0, 3, 10));
  // A vector this short counts as having no direction and gives zero instead of a unit vector.
  EXPECT_EQ(Sliceable::SafeNormalize(Vec3(0.00001f, 0, 0)), Vec3(0.0f));
}

TEST_F(SliceableTest, OrdinaryPartsGoAfterTwoAndAHalfSeconds) {
  GameObject* zombie = Zombie({0, 0, 0}, 1);
  auto* s = zombie->GetComponent<Sliceable>();
  ASSERT_TRUE(CutAt(zombie, 1.0f));
  // A copy, not a reference: the zombie and its result are gone after the first frame, while the
  // copied refs can still tell whether the parts live.
  const auto parts = s->lastSlice().parts;
  RunFor(2.4f);
  EXPECT_TRUE(parts[0] && parts[1]);
  // The two checks stand at 2.4 s and 2.6 s, on either side of the 2.5 s limit.
  RunFor(0.2f);
  EXPECT_FALSE(parts[0]);
  EXPECT_FALSE(parts[1]);
}

TEST_F(SliceableTest, NoDelayedDestructionKeepsParts) {
  globals->CPINoDelayedDestruction = true;
  GameObject* zombie = Zombie({0, 0, 0}, 1);
  auto* s = zombie->GetComponent<Sliceable>();
  ASSERT_TRUE(CutAt(zombie, 1.0f));
  const auto parts = s->lastSlice().parts;
  // Half a second past the time at which ordinary parts go.
  RunFor(3.0f);
  EXPECT_TRUE(parts[0] && parts[1]);
}

TEST_F(SliceableTest, FinishLineUpTargetPaysNothingRecoloursBloodAndStays) {
  const engine::Color red{1, 0, 0, 1};
  player->chainsawsPicked = 5;
  // Level 9 makes a wrong payment plain: the count would rise from 5 to 14 instead of staying at
  // 5.
  GameObject* zombie = Zombie({0, 0, 0}, 9, [&](Sliceable& s) {
    s.gameCompleteSliceable = true;
    s.finishBloodColor = red;
  });
  auto* s = zombie->GetComponent<Sliceable>();
  ASSERT_TRUE(CutAt(zombie, 1.0f));
  EXPECT_EQ(player->chainsawsPicked, 5);
  EXPECT_EQ(log.Count("Sound:Slice missing."), 0);
  EXPECT_EQ(Heavy(), 1);
  ASSERT_EQ(s->lastSlice().bloodObjects.size(), 2u);
  for (const auto& blood : s->lastSlice().bloodObjects) {
    EXPECT_EQ(blood->GetComponent<engine::ParticleSystem>()->startColor, red);
  }
  int bursts = 0;
  // The slicer's two blood objects come from the same template. Only root objects are counted
  // here, so the expected number is one: the burst at the cut.
  for (GameObject* g : rt.activeScene().GetRootGameObjects())
    if (g->GetComponent<BloodTemplate>()) {
      ++bursts;
      EXPECT_EQ(g->GetComponent<engine::ParticleSystem>()->startColor, red);
    }
  EXPECT_EQ(bursts, 1);
  const auto parts = s->lastSlice().parts;
  // Longer than both the 2.5 s of ordinary parts and the 3.2 s by which arena parts are gone.
  RunFor(3.5f);
  EXPECT_TRUE(parts[0] && parts[1]);
}

TEST_F(SliceableTest, BossBodyMakesNoSliceSound) {
  GameObject* zombie = Zombie({0, 0, 0}, 1, [](Sliceable& s) { s.isBoss = true; });
  ASSERT_TRUE(CutAt(zombie, 1.0f));
  EXPECT_EQ(log.Count("Sound:Slice missing."), 0);
  // Only the sound is left out. The level is still paid: 1 at the start plus level 1 makes 2.
  EXPECT_EQ(player->chainsawsPicked, 2);
}

TEST_F(SliceableTest, HorizontalModePushesSidewaysAlongTheTargetsRight) {
  GameObject* zombie = Zombie({0, 0, 0}, 1, [](Sliceable& s) {
    // noSliceForce turns off the usual upward push, and the second flag then selects the sideways
    // one.
    s.noSliceForce = true;
    s.horizontalSliceForce = true;
  });
  // Turned a quarter so that the target's right is no longer the world X axis; a push along the
  // world axis would fail the checks.
  zombie->transform()->SetRotation(engine::math::Euler(0, 90, 0));
  auto* s = zombie->GetComponent<Sliceable>();
  const Vec3 right = zombie->transform()->right();
  ASSERT_TRUE(CutAt(zombie, 1.0f));
  // Both parts move, at speed 8 in opposite directions. In this mode the push is not multiplied by
  // the part index, so part 0 does not stay at rest.
  ExpectVec(Body(s->lastSlice().parts[0])->velocity(), -right * 8.0f);
  ExpectVec(Body(s->lastSlice().parts[1])->velocity(), right * 8.0f);
  for (const auto& part : s->lastSlice().parts) EXPECT_FALSE(Body(part)->isKinematic());
}

TEST_F(SliceableTest, BackwardModeThrowsThePartsBackAndSpinsThem) {
  GameObject* zombie = Zombie({0, 0, 0}, 1, [](Sliceable& s) {
    s.noSliceForce = true;
    s.backwardSliceForce = true;
  });
  auto* s = zombie->GetComponent<Sliceable>();
  const Vec3 right = zombie->transform()->right();
  const Vec3 forward = zombie->transform()->forward();
  ASSERT_TRUE(CutAt(zombie, 1.0f));
  // The direction is one part sideways to five parts back, normalised and then scaled to speed 30.
  // Its length before that is the root of 26, about 5.1, so the part flies about 5.9 sideways and
  // 29.4 back.
  ExpectVec(Body(s->lastSlice().parts[0])->velocity(), glm::normalize(-right - 5.0f * forward) * 30.0f);
  ExpectVec(Body(s->lastSlice().parts[1])->velocity(), glm::normalize(right - 5.0f * forward) * 30.0f);
  for (const auto& part : s->lastSlice().parts)
    EXPECT_NEAR(glm::length(Body(part)->angularVelocity()), 8.0f, 1e-3f);
}

TEST_F(SliceableTest, NoForceModeOnlyReleasesTheParts) {
  GameObject* zombie = Zombie({0, 0, 0}, 1, [](Sliceable& s) { s.noSliceForce = true; });
  // Set before the cut so that the check for kConstraintsNone on the parts has something to clear.
  zombie->GetComponent<engine::Rigidbody>()->SetConstraints(engine::kFreezePositionX |
                                                            engine::kFreezePositionZ);
  auto* s = zombie->GetComponent<Sliceable>();
  ASSERT_TRUE(CutAt(zombie, 1.0f));
  for (const auto& part : s->lastSlice().parts) {
    engine::Rigidbody* rb = Body(part);
    EXPECT_FALSE(rb->isKinematic());
    EXPECT_EQ(rb->constraints(), engine::kConstraintsNone);
    ExpectVec(rb->velocity(), Vec3(0.0f));
    ExpectVec(rb->angularVelocity(), Vec3(0.0f));
  }
}

TEST_F(SliceableTest, ArenaPartsShrinkAwayAndPayAnArcadeCoin) {
  GameObject* zombie = Zombie({0, 0, 0}, 1, [](Sliceable& s) { s.secondGameSliceable = true; });
  auto* s = zombie->GetComponent<Sliceable>();
  ASSERT_TRUE(CutAt(zombie, 1.0f));
  // An arena target pays one arcade coin.
  EXPECT_EQ(data->arcadeCoins, 1);
  const auto parts = s->lastSlice().parts;
  RunFor(2.6f);
  ASSERT_TRUE(parts[0] && parts[1]);  // not the 2.5 s of track parts
  // Under 0.3 of full size at 2.6 s, and gone by 2.6 + 0.6 = 3.2 s.
  EXPECT_LT(parts[1]->transform()->localScale().x, 0.3f);
  RunFor(0.6f);
  EXPECT_FALSE(parts[0]);
  EXPECT_FALSE(parts[1]);
}

// ---- objects ----

TEST_F(SliceableTest, ObjectCutIsAnsweredAtTheEndOfTheFrameWithAFreshLowerPart) {
  GameObject* crate = Crate({0, 0.5f, 0}, [](Sliceable& s) { s.sliceDisableKinematic = true; });
  auto* s = crate->GetComponent<Sliceable>();
  Frame();
  ASSERT_TRUE(CutAt(crate, 0.5f));
  const engine::Ref<GameObject> handedLower = s->lastSlice().parts[1];
  // Still the same frame as the cut: the parts exist, but they are not marked finished and no
  // effect has been set off.
  EXPECT_FALSE(s->lastSlice().parts[0]->GetComponent<Sliceable>()->sliceFinished);
  EXPECT_EQ(Heavy(), 0);
  const engine::Ref<GameObject> handedUpper = s->lastSlice().parts[0];
  Frame();
  // The crate and the result it kept are gone by now, so the parts have to be found in the scene.
  const auto parts = ScenePartsByHeight();
  EXPECT_FALSE(handedLower);  // replaced by its copy
  ASSERT_EQ(parts.size(), 2u);
  // Only the lower part is swapped for a copy; the upper one is the very object that the slicer
  // handed over.
  EXPECT_EQ(parts[0].get(), handedUpper.get());
  EXPECT_NE(parts[1].get(), handedLower.get());
  for (const auto& part : parts) {
    EXPECT_TRUE(part->GetComponent<Sliceable>()->sliceFinished);
    EXPECT_FALSE(Body(part)->isKinematic());
  }
  // forceDirection still zero: 3 up for the upper part, 1.5 for the lower one.
  ExpectVec(Body(parts[0])->velocity(), Vec3(0, 3, 0));
  ExpectVec(Body(parts[1])->velocity(), Vec3(0, 1.5f, 0));
  EXPECT_EQ(Heavy(), 1);
  EXPECT_EQ(log.Count("Sound:Slice missing."), 1);
  EXPECT_EQ(player->chainsawsPicked, 1);  // props pay no chainsaws
}

TEST_F(SliceableTest, OnlyTopForceLeavesTheLowerPartWhereItIs) {
  GameObject* crate = Crate({0, 0.5f, 0}, [](Sliceable& s) {
    s.noSliceForce = true;
    s.onlyTopSliceForce = true;
    s.sliceDisableKinematic = true;
  });
  ASSERT_TRUE(CutAt(crate, 0.5f));
  Frame();
  const auto parts = ScenePartsByHeight();
  ASSERT_EQ(parts.size(), 2u);
  ExpectVec(Body(parts[0])->velocity(), Vec3(0, 3, 0));
  // The lower part has no rigidbody at all, not just a zero velocity, so Body() cannot be used on
  // it.
  EXPECT_EQ(parts[1]->GetComponent<engine::Rigidbody>(), nullptr);
  const Vec3 lower = parts[1]->transform()->position();
  RunFor(0.5f);
  ExpectVec(parts[1]->transform()->position(), lower);
}

TEST_F(SliceableTest, NoForceObjectPartsAreLeftAlone) {
  GameObject* crate = Crate({0, 0.5f, 0}, [](Sliceable& s) {
    s.noSliceForce = true;
    s.sliceDisableKinematic = true;
  });
  ASSERT_TRUE(CutAt(crate, 0.5f));
  Frame();
  const auto parts = ScenePartsByHeight();
  ASSERT_EQ(parts.size(), 2u);
  // Unlike the top-only mode, both parts have a rigidbody here, but neither is given a push or a
  // spin.
  for (const auto& part : parts) {
    ExpectVec(Body(part)->velocity(), Vec3(0.0f));
    ExpectVec(Body(part)->angularVelocity(), Vec3(0.0f));
  }
}

TEST_F(SliceableTest, CoinSackFliesToThePlayerAndPaysThreeCoins) {
  GameObject* body = Make("Body");
  body->transform()->SetPosition({0, 0, 5});
  // Set before the cut, because the coin effect is moved under this object.
  player->playerBody = body;
  engine::ParticleSystem* effect = nullptr;
  GameObject* sack = Crate({0, 0.5f, 0}, [&](Sliceable& s) {
    s.isCoins = true;
    GameObject* fx = Make("Coins", s.transform());
    // The effect starts as a child of the sack and has to leave it, or it would go away with the
    // cut sack.
    effect = fx->AddComponent<engine::ParticleSystem>();
    s.coinEffect = effect;
  });
  ASSERT_TRUE(CutAt(sack, 0.5f));
  Frame();
  EXPECT_EQ(log.Count("Sound:CoinSack missing."), 1);
  EXPECT_EQ(effect->transform()->parent(), body->transform());
  EXPECT_TRUE(effect->Enabled());
  EXPECT_TRUE(effect->isPlaying());
  const int before = data->levelCoins;
  RunFor(0.45f);
  // Nothing is paid at 0.45 s and three coins are there at 0.55 s, so the payment comes with the
  // end of a flight of about half a second.
  EXPECT_EQ(data->levelCoins, before);
  RunFor(0.1f);
  EXPECT_EQ(data->levelCoins, before + 3);
  // The flight ends one unit above the body's origin, in the body's own space, so it still hits
  // the mark if the player moves.
  ExpectVec(effect->transform()->localPosition(), Vec3(0, 1, 0));
  RunFor(0.45f);
  // One second after the count was first read, the effect has shrunk to nothing.
  EXPECT_NEAR(effect->transform()->localScale().x, 0.0f, 1e-4f);
}

// ---- helpers ----

TEST_F(SliceableTest, ChangeParticleColorReachesActiveEffectsOnly) {
  GameObject* root = Make("Fx");
  auto* a = root->AddComponent<engine::ParticleSystem>();
  GameObject* child = Make("Child", root->transform());
  auto* b = child->AddComponent<engine::ParticleSystem>();
  GameObject* hidden = Make("Hidden", root->transform());
  auto* c = hidden->AddComponent<engine::ParticleSystem>();
  // Hidden only after its effect was added. The last check also relies on the default start colour
  // not being green.
  hidden->SetActive(false);
  const engine::Color green{0, 1, 0, 1};
  Sliceable::ChangeParticleColor(root, green);
  EXPECT_EQ(a->startColor, green);
  EXPECT_EQ(b->startColor, green);
  EXPECT_NE(c->startColor, green);
}

TEST_F(SliceableTest, RandomSpinHasLengthEightAndVaries) {
  const Vec3 first = Sliceable::RandomSpin();
  EXPECT_NEAR(glm::length(first), 8.0f, 1e-4f);
  bool varied = false;
  // Compares up to ten more draws with the first and stops at the first that differs, so a chance
  // repeat does not fail the test.
  for (int i = 0; i < 10 && !varied; ++i) varied = glm::length(Sliceable::RandomSpin() - first) > 1e-3f;
  EXPECT_TRUE(varied);
}

}  // namespace
}  // namespace world_test
