// The feel of a cut on the shipped scene: a zombie cut by the runner dips the
// clock for a moment, shakes the camera a little and floats "+N" over the cut;
// slow motion and the pause keep their clock.
#include "game/presentation/CutFeedback.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/content/Resources.h"
#include "engine/core/Instantiate.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"
#include "game/player/PlayerController.h"
#include "game/world/EnemyController.h"
#include "game/world/Sliceable.h"
#include "tests/game/ui/GameplayFixture.h"

namespace Norvel::test {
namespace {

using engine::Vec3;

// Runs on the shipped gameplay scene with the load transition switched off; the tweak has to be
// set before Load to take part in it.
class CutFeedbackTest : public GameplayFixture {
 protected:
  void SetUp() override {
    tweak = [](engine::Scene& s) { In<UIManager>(s)->sceneLoadTransition = false; };
    Load();
    Frame();
    player = GlobalVariables::instance->playerController.get();
    ASSERT_NE(CutFeedback::instance.get(), nullptr);
  }
  // Returns the first label that is really on show, counting inactive parents as hidden, or null
  // when there is none.
  engine::ui::Text* ShownLabel() {
    for (engine::ui::Text* t : CutFeedback::instance->labels->GetComponentsInChildren<engine::ui::Text>())
      if (t->gameObject()->activeInHierarchy()) return t;
    return nullptr;
  }
  PlayerController* player = nullptr;
};

TEST_F(CutFeedbackTest, AZombieCutDipsTheClockShakesTheCameraAndFloatsItsGain) {
  gm().GameStartBtn();
  RunFor(1.0f);
  // A zombie of the runner's own level straight ahead on its line.
  engine::Transform* body = player->playerBody->transform();
  const Vec3 ahead = body->position() + player->transform()->forward() * 6.0f;
  // Half a turn about the vertical axis, so the zombie is turned round from its prefab's unrotated
  // facing.
  engine::GameObject* zombie = engine::Instantiate(engine::Resources::Load("ZombieTrack"), ahead,
                                                   glm::angleAxis(engine::math::kPi, Vec3(0, 1, 0)));
  EnemyController* enemy = zombie->GetComponentInChildren<EnemyController>();
  ASSERT_NE(enemy, nullptr);
  // The gain equals the zombie's level, so matching the runner's count doubles it: a count of 1
  // would become 2 and the label would read "+1".
  enemy->SetLevel(player->chainsawsPicked);
  const int before = player->chainsawsPicked;
  engine::Ref<Sliceable> target = enemy->sliceable.get();  // the zombie goes when it is cut

  float lowest = 1.0f, shake = 0.0f;
  double cutAt = -1.0, backAt = -1.0;
  engine::ui::Text* label = nullptr;
  Vec3 labelStart{0.0f}, over{0.0f};
  for (int i = 0; i < 120; ++i) {
    Frame();
    const float scale = engine::Time::timeScale();
    lowest = std::min(lowest, scale);
    shake = std::max(shake, glm::length(CutFeedback::instance->ShakeOffset()));
    // Taken as cut when the target is either gone or marked finished, whichever is seen first. The
    // times use the unscaled clock, since the scaled one slows during the very dip being measured.
    if (cutAt < 0 && (!target || target->sliceFinished)) cutAt = engine::Time::unscaledTimeAsDouble();
    if (cutAt >= 0 && backAt < 0 && scale == 1.0f) backAt = engine::Time::unscaledTimeAsDouble();
    // Sampled only at the first sighting, because the label floats away afterwards. The cut's
    // screen point is taken in the same frame, as the camera keeps moving.
    if (!label && (label = ShownLabel())) {
      labelStart = label->transform()->position();
      over = ui().ScreenPointOf(ahead + Vec3(0, 1.5f, 0));
    }
  }
  ASSERT_GE(cutAt, 0.0) << "the zombie was not cut";
  EXPECT_EQ(player->chainsawsPicked, before + before);
  // Needed beside the timing check: without a dip, backAt would equal cutAt and the duration alone
  // would pass.
  EXPECT_LT(lowest, 0.5f) << "a hit-stop";
  EXPECT_GE(backAt, 0.0);
  EXPECT_LT(backAt - cutAt, 0.15) << "a short one: the clock is back to normal at once";
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
  EXPECT_GT(shake, 0.02f);
  EXPECT_LE(shake, CutFeedback::instance->shakeAmplitude * 1.5f) << "a small shake";
  EXPECT_EQ(CutFeedback::instance->ShakeOffset(), Vec3(0.0f)) << "it has settled";
  ASSERT_NE(label, nullptr) << "no gain label";
  EXPECT_EQ(label->text(), "+" + std::to_string(before));
  // It started over the cut, on screen.
  EXPECT_LT(glm::distance(labelStart, over), 250.0f);
  EXPECT_LT(std::abs(labelStart.x), 540.0f);
  EXPECT_FALSE(ShownLabel()) << "gone after its second";
}

TEST_F(CutFeedbackTest, SlowMotionAndThePauseKeepTheirClock) {
  // The clock is already slowed when the cut arrives, so the cut must neither dip it further nor
  // set it back to 1.
  engine::Time::SetTimeScale(0.3f);  // the finish cut's slow motion
  CutFeedback::Cut(Vec3(0, 0, 20), 4);
  RunFor(0.3f);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.3f);
  engine::Time::SetTimeScale(1.0f);

  CutFeedback::Cut(Vec3(0, 0, 20), 4);
  EXPECT_TRUE(CutFeedback::instance->Dipping());
  // This time the dip is running first and the clock is changed under it, so its end has to notice
  // that the scale is no longer its own.
  engine::Time::SetTimeScale(0.0f);  // the pause took the clock meanwhile
  RunFor(0.3f);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f) << "the end of the dip leaves the pause alone";
  engine::Time::SetTimeScale(1.0f);

  CutFeedback::Cut(Vec3(0, 0, 20), 4);
  // Ends the dip by hand. No frame runs in between, so the clock must be back at 1 from the call
  // itself.
  CutFeedback::EndDip();
  EXPECT_FALSE(CutFeedback::instance->Dipping());
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(CutFeedbackTest, APropCutShakesWithoutADipOrALabel) {
  engine::Transform* cam = engine::Camera::main()->transform();
  Frame();
  const Vec3 rest = cam->localPosition();
  // A gain of 0 is how a prop is told from a zombie here: the shake remains, the dip and the label
  // drop out.
  CutFeedback::Cut(Vec3(0, 0, 20), 0);
  EXPECT_FALSE(CutFeedback::instance->Dipping());
  Frame();
  // The shake shows up in the camera's local position, so it has to be taken off again completely
  // or the camera would drift with each cut.
  EXPECT_NE(cam->localPosition(), rest);
  EXPECT_FALSE(ShownLabel());
  RunFor(0.5f);
  EXPECT_LT(glm::distance(cam->localPosition(), rest), 1e-4f) << "the camera is back where it was";
}

}  // namespace
}  // namespace Norvel::test
