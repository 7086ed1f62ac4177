// Every shipped level ends in the finish set: it stands just beyond the
// finish line, there is ground wherever the finish run puts the runner down,
// and the arena set placed where the finish says lands under the runner's
// jump into it.
#include <gtest/gtest.h>

#include <string>

#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Physics.h"
#include "engine/spline/SplinePath.h"
#include "game/framework/ReferenceManager.h"
#include "game/level/LevelBuilder.h"
#include "game/level/LevelLayout.h"
#include "game/level/TrackRoad.h"
#include "game/player/FinalMultiplier.h"
#include "game/player/FinishManager.h"
#include "game/player/FinishSpawner.h"
#include "game/world/Sliceable.h"

namespace {

using engine::Vec3;

constexpr int kGroundMask = 1 << TrackRoad::kGroundLayer;

/// The runner's ground test at a root position: a 3-unit ray from one unit above.
bool GroundUnder(const Vec3& rootPosition) {
  return engine::Physics::Raycast(rootPosition + Vec3(0, 1, 0), Vec3(0, -1, 0), 3.0f, kGroundMask);
}

Vec3 At(const engine::Ref<engine::GameObject>& marker) { return marker->transform()->position(); }

TEST(FinishSetTest, EveryShippedLevelEndsInAFinishSetWithGroundUnderTheRun) {
  for (const std::string& name : LevelLayout::AllNames()) {
    SCOPED_TRACE(name);
    engine::Runtime rt;
    engine::LogCapture log;
    rt.CreateObject("Refs", nullptr)->AddComponent<ReferenceManager>();
    LevelBuilder* b = rt.CreateObject("Level", nullptr)->AddComponent<LevelBuilder>();
    b->level = name;
    b->Build();
    rt.Frame(0.02f);
    ASSERT_TRUE(b->Errors().empty()) << b->Errors().front();

    // One set, on its spawner just beyond the finish line, facing along the road.
    const auto spawners = engine::FindObjectsOfType<FinishSpawner>();
    ASSERT_EQ(spawners.size(), 1u);
    ASSERT_TRUE(FinishManager::instance);
    FinishManager& f = *FinishManager::instance;
    const engine::SplineSample line = b->Track()->SampleAtDistance(b->FinishDistance());
    const Vec3 expected = line.position + line.tangent * LevelBuilder::kFinishSetAfterLine;
    EXPECT_LT(glm::distance(f.transform()->position(), expected), 1e-3f);
    EXPECT_GT(glm::dot(f.transform()->forward(), line.tangent), 0.999f);
    EXPECT_GE(f.bosses.size(), 3u);

    // Ground under the landing spot, the whole slicing run, the boss jump's points and the way back.
    for (auto* marker : {&f.landingPos, &f.finishSlicePos, &f.bossHitPos, &f.bossFinishHitPos})
      EXPECT_TRUE(GroundUnder(At(*marker))) << (*marker)->name();
    const Vec3 from = At(f.landingPos), to = At(f.finishSlicePos);
    for (float t = 0.0f; t <= 1.0f; t += 0.02f)
      EXPECT_TRUE(GroundUnder(glm::mix(from, to, t))) << "no ground on the slicing run at " << t;
    EXPECT_FALSE(GroundUnder(to + f.transform()->right() * 20.0f))
        << "the probe finds ground only where there is some";

    // The line-up stands on the slicing run, between the landing spot and its end.
    int onTheRun = 0;
    for (Sliceable* s : engine::FindObjectsOfType<Sliceable>()) {
      if (!s->gameCompleteSliceable && !s->TriggerMultiplier) continue;
      const Vec3 local = f.transform()->InverseTransformPoint(s->transform()->position());
      const Vec3 a = f.transform()->InverseTransformPoint(from), c = f.transform()->InverseTransformPoint(to);
      EXPECT_LT(std::fabs(local.x - a.x), 0.5f) << s->gameObject()->name();
      EXPECT_GT(local.z, a.z);
      EXPECT_LT(local.z, c.z);
      ++onTheRun;
      if (s->TriggerMultiplier) {
        EXPECT_TRUE(s->finalMultiplier) << "a block without its multiplier";
      }
    }
    EXPECT_EQ(onTheRun, 11);
    // No track object stands in the finish run's way.
    for (const LevelPlacement& p : b->Layout().placements)
      EXPECT_LT(p.distance, b->FinishDistance()) << p.path;

    // The arena placed where the finish says has its floor under the runner's landing in it.
    engine::GameObject* arena = engine::Resources::Load("ArcadeIdle");
    ASSERT_NE(arena, nullptr);
    engine::Instantiate(arena, At(f.idleArcadePosRot), f.idleArcadePosRot->transform()->rotation());
    rt.Frame(0.02f);
    EXPECT_TRUE(GroundUnder(At(f.secondGamePos)));
  }
}

}  // namespace
