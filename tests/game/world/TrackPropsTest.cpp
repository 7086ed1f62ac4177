// Jump pads, moving and spinning obstacles and the small prop behaviours.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/anim/Animator.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/world/CollectableChainsaw.h"
#include "game/world/DestroyAtAwake.h"
#include "game/world/Jumper.h"
#include "game/world/ObstacleMovement.h"
#include "game/world/PickableAnimation.h"
#include "game/world/RandomGadget.h"
#include "game/world/Rotate.h"
#include "game/world/RotatingCircle.h"
#include "game/world/TextureTile.h"
#include "game/world/UIRotate.h"
#include "tests/game/world/WorldFixture.h"

namespace world_test {
namespace {

using engine::Quat;
using engine::Vec3;

// Angle in degrees between two rotations.
float AngleBetween(const Quat& a, const Quat& b) {
  // A quaternion and its negative stand for the same rotation, so the sign of the dot product is
  // dropped. The cap at 1 keeps rounding from pushing acos out of its range, which would give NaN.
  // The result lies between 0 and 180 degrees: a dot product of 0.707 gives 2 × 45 = 90.
  const float d = std::min(1.0f, std::abs(glm::dot(a, b)));
  return 2.0f * std::acos(d) * engine::math::kRad2Deg;
}

class TrackPropsTest : public WorldFixture {
 protected:
  // Plain pointers into objects that belong to the scene, good while the pad exists.
  struct Pad {
    Jumper* jumper;
    engine::anim::Animator* animator;
    engine::Transform* car;
    engine::MeshRenderer* landingRenderer;
  };
  // Built inactive, so the jumper wakes with its references set.
  Pad MakePad() {
    engine::GameObject* root = Make("JumpPad");
    root->SetActive(false);
    engine::GameObject* spring = Make("Spring", root->transform());
    auto* animator = spring->AddComponent<engine::anim::Animator>();
    animator->controller = "JumpPad";
    engine::GameObject* car = Make("Car", root->transform());
    // Three different scales, so a squash worked out from the wrong axis shows up.
    car->transform()->SetLocalScale({2.0f, 1.0f, 3.0f});
    engine::GameObject* landing = Make("Landing", root->transform());
    auto* rend = landing->AddComponent<engine::MeshRenderer>();
    auto* jumper = root->AddComponent<Jumper>();
    jumper->jumperAnimator = animator;
    jumper->car = car->transform();
    jumper->landingPad = landing->transform();
    root->SetActive(true);
    return {jumper, animator, car->transform(), rend};
  }
};

TEST_F(TrackPropsTest, JumpPadHidesItsLandingMarkerAndFiresTheSpring) {
  Pad pad = MakePad();
  // Checked before any frame has run: waking alone hides the marker. The choice between spring and
  // car is read only after a frame.
  EXPECT_FALSE(pad.landingRenderer->Enabled());
  Frame();
  EXPECT_FALSE(pad.car->gameObject()->activeSelf());
  EXPECT_TRUE(pad.animator->gameObject()->activeSelf());
  pad.jumper->Jump();
  EXPECT_TRUE(pad.animator->IsTriggerSet("Jump"));
}

TEST_F(TrackPropsTest, CarPadSquashesFromItsXScaleAndBouncesBack) {
  // Set before the pad is built, so that the pad finds the switch on when it chooses between car
  // and spring.
  globals->CPIEnvironment = true;
  Pad pad = MakePad();
  Frame();
  EXPECT_FALSE(pad.animator->gameObject()->activeSelf());
  EXPECT_TRUE(pad.car->gameObject()->activeSelf());
  pad.jumper->Jump();
  // Read straight after Jump(), with no frame between, so the squash is applied at once: X goes
  // from 2 to 3 and Z from 3 to 4.5, both times 1.5.
  const Vec3 squashed = pad.car->localScale();
  EXPECT_FLOAT_EQ(squashed.x, 3.0f);
  EXPECT_FLOAT_EQ(squashed.y, 1.2f);  // 0.6 × the X scale, not the Y scale
  EXPECT_FLOAT_EQ(squashed.z, 4.5f);
  EXPECT_FALSE(pad.animator->IsTriggerSet("Jump"));
  // Long enough for the bounce to end on the exact scale that the car started with.
  RunFor(0.6f);
  const Vec3 back = pad.car->localScale();
  EXPECT_NEAR(back.x, 2.0f, 1e-4f);
  EXPECT_NEAR(back.y, 1.0f, 1e-4f);
  EXPECT_NEAR(back.z, 3.0f, 1e-4f);
}

class ObstacleTest : public TrackPropsTest {
 protected:
  // The saw starts at 0, midway between A at -2 and B at 2. At 4 units a second it needs 0.5 s to
  // reach B and 1 s for each full crossing after that.
  ObstacleMovement* MakeObstacle(bool move, bool spin) {
    engine::GameObject* a = Make("A");
    a->transform()->SetPosition({-2, 0, 0});
    engine::GameObject* b = Make("B");
    b->transform()->SetPosition({2, 0, 0});
    engine::GameObject* go = Make("Saw");
    auto* o = go->AddComponent<ObstacleMovement>();
    o->moveBackAndForth = move;
    o->firstTargetPos = a->transform();
    o->targetPos = b->transform();
    o->moveSpeed = 4.0f;
    o->rotate = spin;
    o->rotation = {0, 1, 0};
    o->rotateSpeed = 180.0f;
    return o;
  }
};

TEST_F(ObstacleTest, StandsStillUntilTheGameStarts) {
  ObstacleMovement* o = MakeObstacle(true, true);
  // The start event is never sent here, so a whole second must pass without any movement or spin.
  RunFor(1.0f);
  EXPECT_EQ(o->transform()->position(), Vec3(0.0f));
  EXPECT_NEAR(AngleBetween(o->transform()->localRotation(), Quat(1, 0, 0, 0)), 0.0f, 1e-3f);
}

TEST_F(ObstacleTest, MovesThenPingPongsWhileSpinning) {
  ObstacleMovement* o = MakeObstacle(true, true);
  Frame();  // Start subscribes
  // The event must come after the frame in which the obstacle subscribes, or it would be missed
  // and the saw would stand still.
  gm->onGameStarted.Invoke();
  RunFor(0.26f);  // 0.25 s at 4 u/s after the first tween update
  const float x1 = o->transform()->position().x;
  EXPECT_NEAR(x1, 1.0f, 0.1f);
  // The spin runs at the same time: 180°/s.
  EXPECT_NEAR(AngleBetween(o->transform()->localRotation(), Quat(1, 0, 0, 0)), 45.0f, 4.0f);
  RunFor(0.3f);  // reached B at 0.5 s, now heading back to A
  EXPECT_LT(o->transform()->position().x, 2.0f);
  RunFor(1.0f);  // B → A takes 1 s
  // About 1.56 s after the start. The saw turned at A at 1.5 s and may have moved up to 0.24 units
  // away again, which the tolerance of 0.25 allows for.
  EXPECT_NEAR(o->transform()->position().x, -2.0f, 0.25f);
  RunFor(1.0f);  // and back again (yoyo)
  EXPECT_NEAR(o->transform()->position().x, 2.0f, 0.25f);
  // The spin goes on past whole turns: 2.56 s × 180°/s = 460.8°, 100.8° past one turn.
  EXPECT_NEAR(AngleBetween(o->transform()->localRotation(), Quat(1, 0, 0, 0)), 100.8f, 4.0f);
}

TEST_F(ObstacleTest, SpinOnlyKeepsItsPlace) {
  ObstacleMovement* o = MakeObstacle(false, true);
  Frame();
  gm->onGameStarted.Invoke();
  RunFor(0.5f);
  EXPECT_EQ(o->transform()->position(), Vec3(0.0f));
  // 180° a second for 0.5 s gives 90°.
  EXPECT_NEAR(AngleBetween(o->transform()->localRotation(), Quat(1, 0, 0, 0)), 90.0f, 4.0f);
}

TEST_F(TrackPropsTest, RotateInWorldOrOwnAxes) {
  engine::GameObject* world = Make("World");
  // Without a tilt the world's Y axis and the object's own would be the same and the two modes
  // could not be told apart. Here the object's own Y axis lies along the world X axis.
  world->transform()->SetRotation(engine::math::Euler(0, 0, 90));
  auto* r1 = world->AddComponent<Rotate>();
  r1->rotation = {0, 1, 0};
  r1->speed = 90.0f;
  engine::GameObject* self = Make("Self");
  self->transform()->SetRotation(engine::math::Euler(0, 0, 90));
  auto* r2 = self->AddComponent<Rotate>();
  r2->rotation = {0, 1, 0};
  r2->speed = 90.0f;
  r2->rotateSelf = true;
  RunFor(1.0f);
  const Quat tilt = engine::math::Euler(0, 0, 90);
  const Quat turn = glm::angleAxis(90.0f * engine::math::kDeg2Rad, Vec3(0, 1, 0));
  // The right-hand quaternion acts first. A turn about the world axis is applied after the tilt,
  // so it stands on the left; a turn about the object's own axis stands on the right.
  EXPECT_NEAR(AngleBetween(world->transform()->rotation(), turn * tilt), 0.0f, 0.5f);
  EXPECT_NEAR(AngleBetween(self->transform()->rotation(), tilt * turn), 0.0f, 0.5f);
}

TEST_F(TrackPropsTest, RotatingCircleTurnsOnlyWhilePlayIsPossible) {
  engine::GameObject* go = Make("Circle");
  go->AddComponent<RotatingCircle>()->speed = 100.0f;
  RunFor(0.5f);
  EXPECT_NEAR(AngleBetween(go->transform()->localRotation(), Quat(1, 0, 0, 0)), 0.0f, 1e-3f);
  Play();
  RunFor(0.5f);
  // 100° a second for the 0.5 s since Play() gives 50°; the half second before it adds nothing.
  EXPECT_NEAR(AngleBetween(go->transform()->localRotation(), Quat(1, 0, 0, 0)), 50.0f, 1.0f);
}

TEST_F(TrackPropsTest, TextureTileScrollsTheSharedMaterialAndWrapsAtAHundred) {
  auto shared = engine::Material::Create("Road");
  engine::GameObject* a = Make("RoadA");
  a->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(shared);
  auto* tile = a->AddComponent<TextureTile>();
  engine::GameObject* b = Make("RoadB");
  // This renderer has no TextureTile of its own. Its offset moves only because both renderers use
  // the same material.
  b->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(shared);
  RunFor(1.0f);
  EXPECT_NEAR(shared->mainTextureOffset().x, 10.0f, 0.3f);
  EXPECT_EQ(b->GetComponent<engine::MeshRenderer>()->sharedMaterial()->mainTextureOffset(),
            shared->mainTextureOffset());
  RunFor(9.1f);  // the sum reached 100 and started again from 0
  // The offset grows by 10 a second, so after 10.1 s in all it would be about 101. With the
  // restart at 100 it is about 1.
  EXPECT_LT(tile->scaleX, 2.0f);
  EXPECT_FLOAT_EQ(shared->mainTextureOffset().x, tile->scaleX);
}

TEST_F(TrackPropsTest, UIRotateSpinsAboutZ) {
  engine::GameObject* go = Make("Icon");
  auto* r = go->AddComponent<UIRotate>();
  r->rotationEuler = {0, 0, 10};
  RunFor(1.0f);
  // rotationEuler is both the starting angle and the running one: 10 grows by 30 in one second to
  // 40.
  EXPECT_NEAR(r->rotationEuler.z, 40.0f, 0.5f);
  EXPECT_NEAR(AngleBetween(go->transform()->rotation(), engine::math::Euler(0, 0, 40)), 0.0f, 0.5f);
}

TEST_F(TrackPropsTest, PickupSpinsOneTurnEveryEightSeconds) {
  engine::GameObject* go = Make("Pickup");
  go->transform()->SetRotation(engine::math::Euler(30, 0, 0));
  go->AddComponent<PickableAnimation>();
  Frame();
  // The tilt of 30° about X is gone after one frame: the spin replaces the starting rotation
  // rather than adding to it.
  EXPECT_NEAR(AngleBetween(go->transform()->rotation(), Quat(1, 0, 0, 0)), 0.0f, 1.0f);
  RunFor(2.0f);
  const Quat quarter = glm::angleAxis(90.0f * engine::math::kDeg2Rad, Vec3(0, 1, 0));
  // One turn in eight seconds is 45° a second, so two seconds make a quarter turn.
  EXPECT_NEAR(AngleBetween(go->transform()->rotation(), quarter), 0.0f, 2.0f);
  RunFor(8.0f);  // a whole further turn: the same pose again, still spinning
  EXPECT_NEAR(AngleBetween(go->transform()->rotation(), quarter), 0.0f, 2.0f);
}

class RandomGadgetTest : public TrackPropsTest {
 protected:
  // The children are made before the component is added, so that they are there when it makes its
  // choice.
  engine::GameObject* MakeGadget(int children) {
    engine::GameObject* go = Make("Gadget");
    for (int i = 0; i < children; ++i) Make("Child", go->transform());
    go->AddComponent<RandomGadget>();
    return go;
  }
  static int ActiveChildren(engine::GameObject* go) {
    int n = 0;
    for (engine::Transform* c : go->transform()->children()) n += c->gameObject()->activeSelf();
    return n;
  }
};

TEST_F(RandomGadgetTest, ShowsExactlyOneChildAndRemovesItself) {
  engine::GameObject* one = MakeGadget(1);
  engine::GameObject* three = MakeGadget(3);
  Frame(2);
  // With a single child there is nothing to choose from, and that child must still be shown.
  EXPECT_TRUE(one->transform()->GetChild(0)->gameObject()->activeSelf());
  EXPECT_EQ(ActiveChildren(three), 1);
  EXPECT_TRUE(three->activeSelf());
  // Only the component goes. The object stays active and keeps the child that was chosen.
  EXPECT_EQ(three->GetComponent<RandomGadget>(), nullptr);
}

TEST_F(RandomGadgetTest, EveryChildCanBeChosen) {
  std::vector<int> seen(3, 0);
  // If the choice is even, the chance that a given child is never picked in 60 tries is (2/3)^60,
  // about 3 in 100 billion, so the test does not fail by bad luck.
  for (int i = 0; i < 60; ++i) {
    engine::GameObject* g = MakeGadget(3);
    Frame();
    for (int c = 0; c < 3; ++c) seen[c] += g->transform()->GetChild(c)->gameObject()->activeSelf();
  }
  for (int c = 0; c < 3; ++c) EXPECT_GT(seen[c], 0) << c;
}

TEST_F(RandomGadgetTest, NoGadgetsSwitchHidesTheWholeObject) {
  // Set before the gadget is made, so that its first frame already sees the switch.
  globals->CPINoEnemyGadgets = true;
  engine::GameObject* g = MakeGadget(2);
  Frame();
  EXPECT_FALSE(g->activeSelf());
}

TEST_F(TrackPropsTest, CollectableHidesAndDestroyAtAwakeGoes) {
  engine::GameObject* c = Make("Collectable");
  c->AddComponent<CollectableChainsaw>();
  engine::GameObject* d = Make("Marker");
  // Taken before the component is added, because that component destroys the object. The ref then
  // reads as false, where the plain pointer could no longer be used.
  engine::Ref<engine::GameObject> marker = d;
  d->AddComponent<DestroyAtAwake>();
  Frame();
  // The collectable is only switched off and can still be asked, while the marker object is gone
  // altogether.
  EXPECT_FALSE(c->activeSelf());
  EXPECT_FALSE(marker);
}

}  // namespace
}  // namespace world_test
