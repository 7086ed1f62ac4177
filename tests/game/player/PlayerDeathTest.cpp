// A dead runner on the shipped player: its body falls on its back and the
// blades it holds go down with it instead of hanging where the hands were.
#include <gtest/gtest.h>

#include "game/player/Chainsaw.h"
#include "game/player/PlayerController.h"
#include "game/player/SlicerController.h"
#include "tests/game/ui/GameplayFixture.h"

namespace Norvel::test {
namespace {

class PlayerDeathTest : public GameplayFixture {
 protected:
  void SetUp() override {
    tweak = [](engine::Scene& s) { In<UIManager>(s)->sceneLoadTransition = false; };
    Load();
    Frame();
    player = GlobalVariables::instance->playerController.get();
    ASSERT_NE(player, nullptr);
    rig = player->slicerController.get();
    ASSERT_NE(rig, nullptr);
  }
  // World height of a blade's visible parts (the shown skin), above the road.
  float Height(Chainsaw* c) { return c->transform()->position().y - player->transform()->position().y; }

  PlayerController* player = nullptr;
  SlicerController* rig = nullptr;
};

TEST_F(PlayerDeathTest, TheBladesFallWithTheBody) {
  gm().GameStartBtn();
  RunFor(0.5f);
  engine::Transform* torso = player->playerBody->transform()->GetChild(0)->Find("Hips/Spine");
  ASSERT_NE(torso, nullptr);
  Chainsaw* blades[] = {rig->rightChainsaw.get(), rig->leftChainsaw.get(), rig->headChainsaw.get()};
  float before[3];
  for (int i = 0; i < 3; ++i) before[i] = Height(blades[i]);

  player->Die(false);
  RunFor(1.5f);  // the fall is over
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(blades[i]->gameObject()->name());
    EXPECT_LT(Height(blades[i]), before[i] - 0.5f) << "it came down from " << before[i];
    EXPECT_LT(Height(blades[i]), 0.9f) << "it lies near the ground with the body";
    EXPECT_LT(glm::distance(blades[i]->transform()->position(), torso->position()), 2.0f)
        << "it stays with the body";
  }
}

TEST_F(PlayerDeathTest, WhileAliveTheBladesStayOnTheModel) {
  gm().GameStartBtn();
  RunFor(1.0f);
  engine::Transform* model = player->playerBody->transform()->GetChild(0);
  for (Chainsaw* c : {rig->rightChainsaw.get(), rig->leftChainsaw.get(), rig->headChainsaw.get()}) {
    engine::Transform* holder = c->transform()->parent() == model ? c->transform() : c->transform()->parent();
    EXPECT_EQ(holder->parent(), model) << c->gameObject()->name();
  }
}

}  // namespace
}  // namespace Norvel::test
