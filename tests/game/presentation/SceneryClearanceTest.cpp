// The camera never looks at the runner through scenery, and no scenery stands
// on the road, on every shipped level: once along the whole track with the
// runner at the middle and at both steering limits, and every frame of the
// bot's run.
#include "game/presentation/SceneryClearance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/app/LaunchOptions.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/spline/SplinePath.h"
#include "game/level/LevelLayout.h"
#include "game/level/TrackRoad.h"
#include "game/player/PlayerController.h"
#include "game/player/RunBot.h"
#include "game/presentation/LevelEnvironment.h"
#include "tests/game/ui/GameplayFixture.h"

namespace Norvel::test {
namespace {

using engine::Bounds;
using engine::Vec3;

// Checks by geometry that scenery boxes neither cut the line from the camera to the runner's chest
// nor cross the road, on each shipped level. LoadLevel loads a level and fetches the runner and
// its track, Walls collects the boxes of the environment sets now shown, and Blocker tests the
// current view against them. One test places the runner by hand along the whole track under each
// environment set; the other lets the bot play and tests the view frame by frame. Walls returns
// copies, so it has to be called again whenever another set is shown.
class SceneryClearanceTest : public GameplayFixture {
 protected:
  // Stored level, bot switch and tweak must be in place before Load. The player and track pointers
  // belong to the scene just loaded, so they are fetched anew on each call. A failed ASSERT leaves
  // only this helper, not the test that called it.
  void LoadLevel(int level, bool bot) {
    engine::Prefs::SetInt(StoredKeys::kVirtualLevel.name, level);
    // Written on each call, so a bot switched on for one load does not carry over to the next.
    rt.System<engine::LaunchOptions>().options.autoplay = bot;
    tweak = [](engine::Scene& s) { In<UIManager>(s)->sceneLoadTransition = false; };
    Load();
    Frame();
    player = GlobalVariables::instance->playerController.get();
    ASSERT_NE(player, nullptr);
    track = player->splineController->Spline();
    ASSERT_NE(track, nullptr);
  }
  // The walls of the shown scenery: every drawn box of the environment sets
  // that rises above the road (the sets' floors do not).
  std::vector<std::pair<Bounds, std::string>> Walls() {
    std::vector<std::pair<Bounds, std::string>> walls;
    for (auto& set : LevelEnvironment::instance->environments) {
      // Hidden sets do not count, so the caller decides what is tested by which sets it leaves
      // active.
      if (!set || !set->activeInHierarchy()) continue;
      for (engine::MeshRenderer* r : set->GetComponentsInChildren<engine::MeshRenderer>()) {
        const Bounds b = r->worldBounds();
        // Judged by the top of the box: a slab ending at 0.3 or lower is floor, anything higher is
        // a wall.
        if (b.max.y > 0.3f) walls.push_back({b, r->gameObject()->name()});
      }
    }
    return walls;
  }
  // What stands between the camera and the runner's chest now, or "".
  std::string Blocker(const std::vector<std::pair<Bounds, std::string>>& walls) {
    const Vec3 eye = engine::Camera::main()->transform()->position();
    // One unit above the body's origin; a line to the origin itself would end at the runner's
    // feet.
    const Vec3 chest = player->playerBody->transform()->position() + Vec3(0, 1, 0);
    // Returns the first hit in list order, which need not be the one nearest the camera.
    for (const auto& [box, name] : walls)
      if (box.IntersectsSegment(eye, chest)) return name;
    return "";
  }

  PlayerController* player = nullptr;
  engine::SplinePath* track = nullptr;
};

TEST_F(SceneryClearanceTest, NothingStandsOnTheRoadOrBetweenTheCameraAndTheRunner) {
  const int levels = static_cast<int>(LevelLayout::AllNames().size());
  ASSERT_GE(levels, 3);
  for (int level = 0; level < levels; ++level) {
    SCOPED_TRACE("level index " + std::to_string(level));
    LoadLevel(level, false);
    gm().GameStartBtn();
    RunFor(1.0f);  // the camera has reached its play view
    const float roadHalf = track->GetComponent<TrackRoad>()->width * 0.5f;
    engine::Transform* body = player->playerBody->transform();
    engine::Transform* follow = player->playerBodyFollow->transform();
    // Every environment set in turn: a level may show any of them.
    for (auto& set : LevelEnvironment::instance->environments) {
      // Has to come before Walls(), which skips inactive sets. Exactly one set is left on.
      for (auto& other : LevelEnvironment::instance->environments) other->SetActive(other == set);
      SCOPED_TRACE(set->name());
      const auto walls = Walls();
      // With no boxes the sweep below would pass without testing anything.
      ASSERT_GT(walls.size(), 10u);
      int blocked = 0, onRoad = 0;
      // Shared by both counts: it keeps the first hit of either kind at this set.
      std::string first;
      // Steps of one unit from the start to the track's end. No frame runs inside the sweep, so
      // the runner is moved directly and the camera is read from the transforms as they stand.
      for (float d = PlayerController::kStartDistance; d < track->Length(); d += 1.0f) {
        player->splineController->SetAbsolutePosition(d);
        for (float x : {-PlayerController::kSideLimit, 0.0f, PlayerController::kSideLimit}) {
          body->SetLocalPosition(Vec3(x, 0, 0));
          // The follow point stops at 2 to either side while the body goes on to its own limit: a
          // body at 2.5 would have its follow point at 2. Both are set because the view depends on
          // where each stands.
          follow->SetLocalPosition(Vec3(std::clamp(x, -2.0f, 2.0f), 0, 0));
          if (std::string b = Blocker(walls); !b.empty()) {
            ++blocked;
            if (first.empty()) first = b + " at " + std::to_string(d) + ", side " + std::to_string(x);
          }
        }
        const engine::SplineSample at = track->SampleAtDistance(d);
        // A line across the road from edge to edge, one unit up. A road 6 wide gives ends 3 to
        // each side of the centre; a box that ends below that height or starts above it is not
        // hit.
        const Vec3 l = at.position - at.Right() * roadHalf + Vec3(0, 1, 0);
        const Vec3 r = at.position + at.Right() * roadHalf + Vec3(0, 1, 0);
        for (const auto& [box, name] : walls)
          if (box.IntersectsSegment(l, r)) {
            ++onRoad;
            if (first.empty()) first = name + " on the road at " + std::to_string(d);
          }
      }
      EXPECT_EQ(blocked, 0) << "views blocked, the first by " << first;
      EXPECT_EQ(onRoad, 0) << first;
    }
  }
}

TEST_F(SceneryClearanceTest, NoFrameOfTheBotsRunIsBlocked) {
  const int levels = static_cast<int>(LevelLayout::AllNames().size());
  for (int level = 0; level < levels; ++level) {
    SCOPED_TRACE("level index " + std::to_string(level));
    LoadLevel(level, true);
    // Taken once per level: the boxes are those of the set this level chose, as they stood after
    // the first frame.
    const auto walls = Walls();
    const float finish = track->Length() - 12.0f;
    int frames = 0, blocked = 0;
    std::string first;
    float reached = 0.0f;
    // The cap of 3600 frames ends a run that gets stuck; death, game over or a switched-off spline
    // controller end it sooner.
    for (; frames < 60 * 60 && !player->died && !gm().isGameOver && player->splineController->Enabled();
         ++frames) {
      Frame();
      // Keeps the farthest point, so being pushed back does not lower it.
      reached = std::max(reached, player->splineController->AbsolutePosition());
      // Leaves before the view is tested, so the last 12 units of track are not judged.
      if (reached >= finish) break;
      // Frames before the start still count towards the cap, but their view is not the play view
      // and is not tested.
      if (!gm().isGameStarted) continue;
      if (std::string b = Blocker(walls); !b.empty()) {
        ++blocked;
        if (first.empty()) first = b + " at " + std::to_string(reached);
      }
    }
    EXPECT_EQ(blocked, 0) << blocked << " of " << frames << " frames blocked, the first by " << first;
    EXPECT_GT(reached, 100.0f) << "the bot's run covered too little of the track to tell";
  }
}

}  // namespace
}  // namespace Norvel::test
