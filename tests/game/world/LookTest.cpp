// What tells things apart on the shipped content without colour: a stronger
// zombie's skull and taller stance, a gate's arrow and spikes; and the
// runner's dress and chainsaw details, which only draw.
#include <gtest/gtest.h>

#include "engine/content/Resources.h"
#include "engine/core/Instantiate.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "game/player/Chainsaw.h"
#include "game/player/PlayerController.h"
#include "game/player/SlicerController.h"
#include "game/presentation/RunnerLook.h"
#include "game/world/EnemyController.h"
#include "game/world/Gate.h"
#include "game/world/GateLook.h"
#include "game/world/StrengthMark.h"
#include "tests/game/ui/GameplayFixture.h"

namespace Norvel::test {
namespace {

using engine::Vec3;

// Puts templates into a loaded game scene and reads the look their components gave them. SetUp
// runs one frame after Load(), so the tests start from a scene that has already been updated once.
class LookTest : public GameplayFixture {
 protected:
  void SetUp() override {
    // Set before Load() so that the scene comes up without the load transition.
    tweak = [](engine::Scene& s) { In<UIManager>(s)->sceneLoadTransition = false; };
    Load();
    Frame();
    player = GlobalVariables::instance->playerController.get();
    // A fatal failure in SetUp makes googletest skip the test body, so the tests use player
    // without checking it again.
    ASSERT_NE(player, nullptr);
  }
  engine::GameObject* Place(const char* templateName, Vec3 at) {
    return engine::Instantiate(engine::Resources::Load(templateName), at, engine::Quat(1, 0, 0, 0));
  }
  PlayerController* player = nullptr;
};

TEST_F(LookTest, AStrongerZombieShowsASkullAndStandsTallerUntilThePlayerOutgrowsIt) {
  engine::GameObject* go = Place("ZombieTrack", Vec3(0, 0, 60));
  EnemyController* zombie = go->GetComponentInChildren<EnemyController>();
  ASSERT_NE(zombie, nullptr);
  zombie->SetLevel(5);
  player->ChangeChainsaw(2);  // the level change refreshes every enemy's label
  // Skull and scale are read half a second after each change, so the test does not demand that
  // they follow within the same frame.
  RunFor(0.5f);
  // The skull hangs under the label's transform. The pointer is kept for the whole test, which
  // therefore relies on the mark being switched on and off rather than destroyed and rebuilt.
  engine::Transform* skull = zombie->levelText->transform()->Find(StrengthMark::kSkullName);
  ASSERT_NE(skull, nullptr);
  EXPECT_TRUE(skull->gameObject()->activeInHierarchy());
  EXPECT_NEAR(zombie->transform()->localScale().y, StrengthMark::kStrongScale, 1e-3f);
  // The skull stands beside the label, not over its number.
  EXPECT_LT(skull->localPosition().x, -0.9f);

  player->ChangeChainsaw(5);  // equal: it can be cut
  RunFor(0.5f);
  EXPECT_FALSE(skull->gameObject()->activeInHierarchy());
  EXPECT_NEAR(zombie->transform()->localScale().y, 1.0f, 1e-3f);
  // Back from 5 to 3 against level 5: the mark must return, so it follows the comparison in both
  // directions and is not dropped for good.
  player->ChangeChainsaw(3);
  RunFor(0.5f);
  EXPECT_TRUE(skull->gameObject()->activeInHierarchy());
}

struct GateCase {
  GateOperation operation;
  int value;
  bool raises;
};

TEST_F(LookTest, AGateShowsBySignAndShapeWhetherItRaisesTheCount) {
  // Multiply appears twice because the operation alone does not decide: times 2 raises the count,
  // times 0 wipes it out and must look like a loss.
  const GateCase cases[] = {{GateOperation::plus, 3, true},
                            {GateOperation::minus, 2, false},
                            {GateOperation::multiply, 2, true},
                            {GateOperation::multiply, 0, false},
                            {GateOperation::divide, 2, false}};
  for (const GateCase& c : cases) {
    // Names the failing case by one number: an operation numbered 2 with value 0 would be traced
    // as 200.
    SCOPED_TRACE(static_cast<int>(c.operation) * 100 + c.value);
    engine::GameObject* pair = Place("GatePair", Vec3(0, 0, 80));
    Gate* gate = pair->transform()->Find("GateLeft")->GetComponent<Gate>();
    gate->gateOperation = c.operation;
    gate->gateValue = c.value;
    GateLook* look = gate->GetComponent<GateLook>();
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->Raises(), c.raises);
    // Operation and value were set after the gate was placed and no frame has run since, so the
    // parts are built by hand to match them.
    look->Build();
    engine::Transform* parts = gate->transform()->Find(GateLook::kParts);
    ASSERT_NE(parts, nullptr);
    engine::Transform* arrow = parts->Find("Arrow");
    ASSERT_NE(arrow, nullptr);
    // Tip up: the cone's axis points up; tip down: it points down.
    EXPECT_NEAR(arrow->up().y, c.raises ? 1.0f : -1.0f, 1e-3f);
    int spikes = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (engine::Transform* t : parts->children()) spikes += t->gameObject()->name() == "Spike";
    EXPECT_EQ(spikes > 0, !c.raises);
    // Each case uses the same spot, so the old pair is removed and a frame run before the next one
    // is placed.
    engine::Destroy(pair);
    Frame();
  }
}

TEST_F(LookTest, TheRunnerIsDressedAndEveryChainsawHasItsChainHandlesAndTeethWhichOnlyDraw) {
  engine::Transform* model = player->playerBody->transform()->GetChild(0);
  for (const char* part : {"Hips/Spine/Head/Look/Hair", "Hips/Spine/Look/Backpack", "Hips/LegL/Look/Sneaker",
                           "Hips/Spine/ArmR/Look/Glove"})
    EXPECT_NE(model->Find(part), nullptr) << part;
  SlicerController* rig = player->slicerController.get();
  int skins = 0;
  for (Chainsaw* c : {rig->rightChainsaw.get(), rig->leftChainsaw.get(), rig->headChainsaw.get()}) {
    // Child 0 is not a skin, so the skins start at index 1.
    for (int k = 1; k < c->transform()->childCount(); ++k) {
      engine::Transform* skin = c->transform()->GetChild(k);
      SCOPED_TRACE(c->gameObject()->name() + "/" + skin->gameObject()->name());
      engine::Transform* saw = skin->Find(RunnerLook::kChainsawParts);
      ASSERT_NE(saw, nullptr);
      int teeth = 0;
      for (engine::Transform* t : saw->children()) teeth += t->gameObject()->name() == "Tooth";
      // The teeth sit on two sides, so with teethPerSide at 6, for example, 12 are expected.
      EXPECT_EQ(teeth, 2 * model->GetComponent<RunnerLook>()->teethPerSide);
      for (const char* p : {"Chain", "ChainNose", "TopHandle", "RearHandle", "Starter"})
        EXPECT_NE(saw->Find(p), nullptr) << p;
      EXPECT_TRUE(saw->gameObject()->GetComponentsInChildren<engine::Collider>(true).empty());
      ++skins;
    }
  }
  // Guards against the loops passing on too few skins: with a chainsawCount of 10 the three blades
  // must give 30.
  EXPECT_EQ(skins, 3 * rig->chainsawCount) << "every skin of the three running blades";
  // The level-1 skin shows the whole saw: the chain round the bar and the engine's handle.
  Chainsaw* right = rig->rightChainsaw.get();
  engine::Transform* shown = right->transform()->GetChild(1);
  ASSERT_TRUE(shown->gameObject()->activeInHierarchy());
  EXPECT_TRUE(shown->Find("SawLook/Chain")->gameObject()->activeInHierarchy());
  // The skins are counted as children of the blade less one, so the added parts must hang under a
  // skin. A part placed beside the skins would raise this count.
  EXPECT_EQ(rig->chainsawCount, right->transform()->childCount() - 1) << "the skins are still counted alike";
}

}  // namespace
}  // namespace Norvel::test
