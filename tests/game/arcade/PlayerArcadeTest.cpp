// The runner in the arena, on the shipped content: the jump in, joystick
// steering through fingers, the spinning state, the pads, wearing a zombie
// down until the blades cut it, and the end of the stage.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "game/framework/GameAssets.h"
#include "game/framework/Helpers.h"
#include "game/player/Chainsaw.h"
#include "game/player/SlicerController.h"
#include "tests/game/arcade/ArenaFixture.h"

namespace arcade_test {
namespace {

// Each test starts the run with StartGame, then EnterArena performs the hand-over that puts the
// runner on the arena floor with the stick enabled; the order matters because the arena manager
// and its zombies exist only after that. Input then goes in as finger events followed by frames,
// through PushStick or DriveToward, or a test calls the player's Joystick() directly to see one
// update without a frame in between. Results are read from the rigidbody, the arena manager, the
// shared UI and the stored keys.
class PlayerArcadeTest : public ArenaFixture {
 protected:
  engine::Transform* root() { return player().transform(); }
  engine::Rigidbody& rb() { return *player().rb; }
  Vec3 Flat(Vec3 v) { return Vec3(v.x, 0.0f, v.z); }
  // True only when both colliders are on, so EXPECT_FALSE on it proves that at least one is off,
  // not that both are.
  bool ArenaColliders() {
    return player().arcadeCollider->Enabled() && player().arcadeColliderTrigger->Enabled();
  }
  /// Holds the stick toward a world point on the floor until `done` or the time runs out.
  bool DriveToward(Vec3 goal, const std::function<bool()>& done, float seconds = 4.0f,
                   engine::Vec2 finger = ScreenCentre()) {
    // The press gets a frame of its own so that the stick takes this point as its centre before
    // the first move. The finger is never lifted here, whether the goal is met or the time runs
    // out, so a caller that wants the stick at rest must call ReleaseStick.
    auto& in = engine::InputSystem::Current();
    in.InjectFingerDown(0, finger);
    Frame();
    for (float t = 0; t < seconds; t += kFrame) {
      // Stick directions are camera-relative: up is the camera's flattened forward.
      engine::Transform* cam = Norvel::Helpers::Camera()->transform();
      // The direction is worked out again on every frame, because both the runner and the camera
      // may have moved since the last one.
      const Vec3 d = Flat(goal - root()->position());
      const Vec3 fwd = glm::normalize(Flat(cam->forward()));
      const Vec3 right = glm::normalize(Flat(cam->right()));
      // Projects the way to the goal onto the camera's floor axes. With the camera facing +z and
      // its right along +x, a goal 3 to the right and 4 ahead gives (3, 4), which normalizes to
      // (0.6, 0.8).
      engine::Vec2 dir(glm::dot(d, right), glm::dot(d, fwd));
      // Normalizing a zero vector would give NaN, so a runner standing on the goal gets a centred
      // stick instead.
      dir = glm::length(dir) > 1e-4f ? glm::normalize(dir) : engine::Vec2(0.0f);
      // Screen y grows downward, so the vertical part is negated: (0.6, 0.8) puts the finger 120
      // pixels right of and 160 pixels above its starting point.
      in.InjectFingerMove(0, finger + engine::Vec2(dir.x, -dir.y) * 200.0f);
      Frame();
      if (done()) return true;
    }
    // Reached only when the condition never held within the given game time; a caller may ignore
    // this when it just wants to push for a fixed while.
    return false;
  }
};

TEST_F(PlayerArcadeTest, TheRunnerJumpsIntoTheArenaAndLandsReadyToSteer) {
  StartGame();
  EnterArena();
  PlayerController& p = player();
  const Vec3 landing = Finish()->secondGamePos->transform()->position();
  EXPECT_NEAR(root()->position().x, landing.x, 1e-3f);
  EXPECT_NEAR(root()->position().y, landing.y, 1e-3f);
  EXPECT_NEAR(root()->position().z, landing.z + 0.2f, 1e-3f) << "the last step 0.2 forward";
  EXPECT_FALSE(p.jumping);
  EXPECT_TRUE(p.joystickEnabled);
  EXPECT_FALSE(p.joystickSpinningEnabled);
  EXPECT_FALSE(rb().isKinematic());
  EXPECT_EQ(rb().constraints(), engine::kFreezePositionY | engine::kFreezeRotation);
  EXPECT_TRUE(ArenaColliders());
  EXPECT_TRUE(p.energySliderTransform->activeSelf());
  EXPECT_TRUE(ui().dynamicJoystick->Enabled());
  EXPECT_TRUE(p.grounded) << "the arena floor is ground";
  EXPECT_FALSE(ui().enabledFinalPanel);
  // The gate opened behind the runner.
  ArcadeIdleManager& a = arena();
  const engine::Quat open = engine::math::Euler(a.rightGateClosedRotation + Vec3(0, 0, 170));
  // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1 when
  // the gate is fully open; the absolute value accepts both.
  EXPECT_NEAR(std::fabs(glm::dot(a.rightGate->localRotation(), open)), 1.0f, 1e-4f);
}

TEST_F(PlayerArcadeTest, WithTheArenaPlacedAtTheStartTheHandOverDoesNotPlaceItAgain) {
  // Assigning tweak replaces the one set by the fixture's constructor, so the scene transition has
  // to be switched off again here. It must be set before StartGame loads the scene.
  tweak = [](engine::Scene& s) {
    In<Norvel::UIManager>(s)->sceneLoadTransition = false;
    In<GlobalVariables>(s)->CPIStartIdleArcade = true;
  };
  StartGame();
  if (!FinishManager::instance) GTEST_SKIP() << "the shipped level has no finish set";
  RunFor(0.7f);
  ASSERT_TRUE(ArcadeIdleManager::instance) << "the arena is there from the level's start";
  // A second placement would find no template and say so.
  Norvel::GameAssets::instance()->arcadeIdle = nullptr;
  EnterArena();
  // The template was cleared before the hand-over, so a count of zero shows that no second
  // placement was tried.
  EXPECT_EQ(log.CountContaining("no arcadeIdle template"), 0);
  EXPECT_TRUE(player().joystickEnabled);
}

TEST_F(PlayerArcadeTest, TheStickDrivesAtEightUnitsAndSpinsTheBlades) {
  StartGame();
  EnterArena();
  // A push straight up moves the finger from (540, 1300) to (540, 1100).
  PushStick({0.0f, 1.0f});
  Frame();
  const Vec3 v = rb().velocity();
  const Vec3 away = glm::normalize(Flat(Norvel::Helpers::Camera()->transform()->forward()));
  EXPECT_NEAR(v.x, 8.0f * away.x, 1e-3f);
  EXPECT_NEAR(v.z, 8.0f * away.z, 1e-3f) << "up on the stick is away from the camera";
  EXPECT_TRUE(player().joystickSpinningEnabled);
  EXPECT_TRUE(ArenaColliders());
  EXPECT_TRUE(player().animator->GetBool("Jumping"));
  EXPECT_TRUE(player().whirlEffect->isPlaying());
  EXPECT_TRUE(player().slicerController->rightChainsaw->blade->gameObject()->activeInHierarchy());

  // The stick is released: horizontal motion stops at once, the blades go away.
  ReleaseStick();
  Frame();
  EXPECT_NEAR(rb().velocity().x, 0.0f, 1e-4f);
  EXPECT_NEAR(rb().velocity().z, 0.0f, 1e-4f);
  EXPECT_FALSE(player().joystickSpinningEnabled);
  EXPECT_FALSE(ArenaColliders());
  EXPECT_FALSE(player().animator->GetBool("Jumping"));
}

TEST_F(PlayerArcadeTest, TheStickComesUpUnderTheFingerAndItsHandleFollows) {
  StartGame();
  EnterArena();
  engine::ui::Image& ring = *ui().joystickBackground;
  engine::ui::Image& handle = *ui().joystickHandle;
  EXPECT_FALSE(ring.Enabled()) << "nothing is drawn until a finger goes down";
  const auto* canvas = ui().GetComponent<engine::ui::Canvas>();
  auto screenOf = [canvas](engine::Transform* t) {
    return canvas->CanvasToScreenPoint(engine::Vec2(t->position()));
  };
  auto& in = engine::InputSystem::Current();
  const engine::Vec2 down(300.0f, 1500.0f);
  in.InjectFingerDown(0, down);
  Frame();
  EXPECT_TRUE(ring.Enabled());
  EXPECT_TRUE(handle.Enabled());
  EXPECT_NEAR(glm::length(screenOf(ring.transform()) - down), 0.0f, 1.0f);
  in.InjectFingerMove(0, down + engine::Vec2(60.0f, -40.0f));
  Frame();
  EXPECT_NEAR(glm::length(screenOf(handle.transform()) - (down + engine::Vec2(60.0f, -40.0f))), 0.0f, 1.0f);
  EXPECT_NEAR(glm::length(screenOf(ring.transform()) - down), 0.0f, 1.0f)
      << "the ring stays where it came up";
  // Far past the range the handle stops at the ring's edge.
  in.InjectFingerMove(0, down + engine::Vec2(900.0f, 0.0f));
  Frame();
  // The finger is 900 pixels away, but the handle's offset is limited to the range scaled by the
  // screen's dpi.
  EXPECT_NEAR(screenOf(handle.transform()).x - down.x, stick()->handleRange * engine::Screen::dpiScale(),
              1.0f);
  ReleaseStick();
  EXPECT_FALSE(ring.Enabled());
  EXPECT_FALSE(handle.Enabled());
  // Once the stage ends the stick is no longer shown.
  ui().EnableJoystickUI(false);
  in.InjectFingerDown(0, down);
  Frame();
  EXPECT_FALSE(ring.Enabled());
}

TEST_F(PlayerArcadeTest, ReleasedStickKeepsOnlyTheVerticalVelocity) {
  StartGame();
  EnterArena();
  // The arena freezes the vertical position; free it so that a vertical velocity can exist.
  rb().SetConstraints(engine::kFreezeRotation);
  rb().SetVelocity(Vec3(3.0f, -2.0f, 4.0f));
  // Called directly, with no frame between, so that no physics step can change the velocity just
  // set. No finger is down, so x and z drop to zero and y stays at -2.
  player().Joystick();
  EXPECT_EQ(rb().velocity(), Vec3(0.0f, -2.0f, 0.0f));
}

TEST_F(PlayerArcadeTest, ACameraLookingStraightDownSteersWithItsRightOnly) {
  StartGame();
  EnterArena();
  engine::Transform* cam = Norvel::Helpers::Camera()->transform();
  // A tween still running on the camera would turn it away from the straight-down view.
  engine::tween::Tweens::Kill(cam);
  cam->SetRotation(engine::math::Euler(90.0f, 0.0f, 0.0f));
  PushStick(glm::normalize(engine::Vec2(1.0f, 1.0f)));
  // PushStick ran two frames, in which the camera may have been turned, so the view is set again
  // right before the direct call.
  cam->SetRotation(engine::math::Euler(90.0f, 0.0f, 0.0f));
  player().Joystick();
  const float h = stick()->Horizontal();
  ASSERT_GT(h, 0.5f);
  EXPECT_GT(stick()->Vertical(), 0.5f);
  // Only the horizontal part of the diagonal push counts: a reading of 0.7 gives 5.6 units along
  // x, and the vertical part adds nothing.
  EXPECT_NEAR(rb().velocity().x, 8.0f * h, 1e-3f);
  EXPECT_NEAR(rb().velocity().z, 0.0f, 1e-3f) << "the flattened forward is zero";
}

TEST_F(PlayerArcadeTest, LosingTheGroundWhileSpinningSwitchesTheSpinOff) {
  StartGame();
  EnterArena();
  PushStick({1.0f, 0.0f});
  ASSERT_TRUE(player().joystickSpinningEnabled);
  GlobalVariables& g = *GlobalVariables::instance;
  // Kept so that the same held push can be tried again with the ground back.
  const int ground = g.groundLayer;
  g.groundLayer = 0;  // nothing below counts as ground
  player().Joystick();
  EXPECT_FALSE(player().joystickSpinningEnabled);
  EXPECT_FALSE(ArenaColliders());
  EXPECT_FALSE(player().animator->GetBool("Jumping"));
  g.groundLayer = ground;
  player().Joystick();
  EXPECT_TRUE(player().joystickSpinningEnabled) << "grounded again with the stick deflected";
  EXPECT_TRUE(ArenaColliders());
}

TEST_F(PlayerArcadeTest, WalkingOntoTheUpgradePadOpensThePanelAndWalkingOffClosesIt) {
  StartGame();
  EnterArena();
  ArcadeIdleManager& a = arena();
  const Vec3 pad = a.upgradesSpot->transform()->position();
  ASSERT_TRUE(DriveToward(pad, [this] { return player().enteringUpgrade; }));
  EXPECT_TRUE(player().upgrading);
  EXPECT_TRUE(ui().arcadeUpgrades->activeSelf());
  // While being set onto the pad the stick is ignored, even held hard.
  PushStick({1.0f, 0.0f});
  EXPECT_TRUE(player().enteringUpgrade);
  EXPECT_NEAR(glm::length(Flat(rb().velocity())), 0.0f, 1e-4f);
  ReleaseStick();
  RunFor(0.5f);
  EXPECT_FALSE(player().enteringUpgrade);
  EXPECT_NEAR(root()->position().x, pad.x, 0.02f);
  EXPECT_NEAR(root()->position().z, pad.z, 0.02f);
  EXPECT_NEAR(player().playerBody->transform()->localEulerAngles().y, 180.0f, 0.5f) << "facing the camera";
  // On the pad the stick works again, and walking off closes the panel.
  // The panel covers the lower half of the screen; the stick comes up above it.
  ASSERT_TRUE(DriveToward(
      a.transform()->position(), [this] { return !player().upgrading; }, 4.0f, engine::Vec2(540.0f, 500.0f)));
  EXPECT_FALSE(ui().arcadeUpgrades->activeSelf());
  EXPECT_FALSE(player().exitingUpgrade);
  EXPECT_TRUE(a.upgradesSpot->animator->IsInState("Open"));
}

TEST_F(PlayerArcadeTest, SpinningIntoAZombieWearsItDownThenTheBladesCutIt) {
  StartGame();
  EnterArena();
  ArcadeIdleManager& a = arena();
  Sliceable* target = Zombie(1);  // the spot straight ahead of the gate
  ASSERT_NE(target, nullptr);
  const float startEnergy = a.energyTime;
  ASSERT_TRUE(
      DriveToward(target->transform()->position(), [target] { return target->ResistanceTime() < 0.9f; }));
  // If resistance has gone from 1 to 0.88, the battery must have lost 0.12.
  EXPECT_NEAR(startEnergy - a.energyTime, 1.0f - target->ResistanceTime(), 1e-3f)
      << "one unit of energy per unit of resistance";
  // The arena starts with eight zombies, so seven left means that one was cut.
  ASSERT_TRUE(DriveToward(target->transform()->position(), [&a] { return a.arcadeSliceables.size() == 7; }))
      << "resistance " << target->ResistanceTime();
  EXPECT_EQ(data().arcadeCoins, 1);
  EXPECT_EQ(Slot(1), 0);
  EXPECT_NEAR(startEnergy - a.energyTime, 1.0f, 0.1f) << "about one unit of resistance spent";
}

TEST_F(PlayerArcadeTest, AnEmptyBatteryDrainsNothingMore) {
  StartGame();
  EnterArena();
  ArcadeIdleManager& a = arena();
  // Adds the difference, which leaves exactly 0.2 in the battery whatever it held before.
  a.AddEnergy(0.2f - a.energyTime);
  Sliceable* target = Zombie(1);
  ASSERT_TRUE(DriveToward(target->transform()->position(), [&a] { return a.energyTime <= 0.0f; }));
  EXPECT_TRUE(a.energyJustFinished);
  const float resistance = target->ResistanceTime();
  // With 0.2 units to spend, resistance falls from 1 to about 0.8; the tolerance covers the size
  // of the last frame's step.
  EXPECT_NEAR(resistance, 0.8f, 0.03f);
  Frame();
  EXPECT_TRUE(arrow().indicating) << "the player is sent to a pad";
  // Cleared by hand so that a second cue during the next second of pushing would show.
  arrow().StopIndicating();
  // The condition never holds, so this pushes into the zombie for the full second and the result
  // is of no interest.
  DriveToward(
      target->transform()->position(), [] { return false; }, 1.0f);
  EXPECT_FLOAT_EQ(target->ResistanceTime(), resistance);
  EXPECT_FALSE(arrow().indicating) << "the cue comes once";
  EXPECT_EQ(a.arcadeSliceables.size(), 8u);
}

TEST_F(PlayerArcadeTest, TheFinishPadOffersTheButtonThatEndsTheStage) {
  StartGame();
  EnterArena();
  ArcadeIdleManager& a = arena();
  ASSERT_TRUE(DriveToward(a.finishSpot->transform()->position(), [this] { return player().upgrading; }));
  ReleaseStick();
  RunFor(0.6f);
  ASSERT_TRUE(ui().finishButton->gameObject()->activeInHierarchy());
  Tap(engine::Vec2(ui().finishButton->transform()->position()));
  EXPECT_TRUE(ui().enabledFinalPanel);
  EXPECT_TRUE(rb().isKinematic()) << "the arena spin stopped";
  // The trigger may still be waiting or may already have been used to enter the state, so either
  // one counts.
  EXPECT_TRUE(player().animator->IsTriggerSet("Dance") || player().animator->IsInState("Dance"));
  RunFor(0.5f);
  EXPECT_FALSE(ui().finishButton->gameObject()->activeSelf());
}

}  // namespace
}  // namespace arcade_test
