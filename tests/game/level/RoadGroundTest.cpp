// The ground under the road: wherever the road surface is drawn, the runner's
// ground ray finds ground, bends included, on every shipped level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshFilter.h"
#include "engine/spline/SplinePath.h"
#include "game/framework/ReferenceManager.h"
#include "game/level/LevelBuilder.h"
#include "game/level/LevelLayout.h"
#include "game/level/TrackRoad.h"
#include "game/player/PlayerController.h"

namespace {

using engine::Vec3;

// Every 0.1 units along the road and across it: finer than any piece of
// ground, so a wedge between two pieces cannot slip between the samples.
constexpr float kStep = 0.1f;

struct Hole {
  float distance;  ///< along the track (for the drawn surface: of the cut before the point)
  float side;
};

bool GroundUnder(const Vec3& point, const Vec3& up) {
  const int mask = engine::Physics::LayerBit(TrackRoad::kGroundLayer);
  // The runner's ground ray: from one unit above, three units long.
  return engine::Physics::Raycast(point + up, -up, PlayerController::kGroundRayLength, mask);
}

// Points of the drawn road surface (the strip the renderer draws, read from
// its mesh: one pair of left and right edge points per cut across the road)
// without ground under them. Edges are pulled in by a hair.
std::vector<Hole> HolesInTheDrawnSurface(LevelBuilder& b) {
  engine::Physics::SyncTransforms();
  engine::Transform* track = b.Track()->transform();
  engine::Transform* surface = track->Find("RoadSurface");
  EXPECT_NE(surface, nullptr);
  if (!surface) return {{0, 0}};
  const auto& mesh = surface->GetComponent<engine::MeshFilter>()->sharedMesh();
  const auto& v = mesh->positions;
  const auto& tris = mesh->submeshes.at(0);
  std::vector<Hole> holes;
  // The strip's quads, as the road builds them: (l0, l1, r0) and (r0, l1, r1).
  for (size_t q = 0; q + 5 < tris.size(); q += 6) {
    const Vec3 l0 = surface->TransformPoint(v[tris[q]]), l1 = surface->TransformPoint(v[tris[q + 1]]);
    const Vec3 r0 = surface->TransformPoint(v[tris[q + 2]]), r1 = surface->TransformPoint(v[tris[q + 5]]);
    const Vec3 n0 = surface->TransformDirection(mesh->normals[tris[q]]);
    const float along = std::max(glm::distance(l0, l1), glm::distance(r0, r1));
    const float across = glm::distance(l0, r0);
    const int na = std::max(1, static_cast<int>(along / kStep));
    const int nc = std::max(1, static_cast<int>(across / kStep));
    const float d0 = b.Track()->NearestDistance((l0 + r0) * 0.5f);
    for (int a = 0; a <= na; ++a) {
      const float f = static_cast<float>(a) / static_cast<float>(na);
      const Vec3 l = glm::mix(l0, l1, f), r = glm::mix(r0, r1, f);
      for (int c = 0; c <= nc; ++c) {
        const float g = 0.005f + 0.99f * static_cast<float>(c) / static_cast<float>(nc);
        if (!GroundUnder(glm::mix(l, r, g), n0)) holes.push_back({d0, across * (g - 0.5f)});
      }
    }
  }
  return holes;
}

// Points where the runner can stand (its body within the steering limit and
// half a unit beyond, along the curve itself) without ground under them.
std::vector<Hole> HolesUnderTheRunnersPath(LevelBuilder& b) {
  engine::Physics::SyncTransforms();
  engine::SplinePath* path = b.Track();
  TrackRoad* road = path->GetComponent<TrackRoad>();
  const float reach = std::min(road->width * 0.5f - 0.05f, PlayerController::kSideLimit + 0.5f);
  std::vector<Hole> holes;
  for (const engine::Vec2& s : road->Stretches()) {
    for (float d = s.x; d <= s.y; d += kStep) {
      const engine::SplineSample at = path->SampleAtDistance(d);
      for (float side = -reach; side <= reach + 1e-3f; side += kStep)
        if (!GroundUnder(at.position + glm::normalize(at.Right()) * side, at.up)) holes.push_back({d, side});
    }
  }
  return holes;
}

std::string Describe(const std::vector<Hole>& holes) {
  std::string where = std::to_string(holes.size()) + " points without ground, among them";
  for (size_t i = 0; i < holes.size(); i += std::max<size_t>(1, holes.size() / 12))
    where += " (" + std::to_string(holes[i].distance) + ", " + std::to_string(holes[i].side) + ")";
  return where;
}

TEST(RoadGroundTest, EveryDrawnPointOfEveryShippedLevelHasGroundUnderIt) {
  const auto names = LevelLayout::AllNames();
  ASSERT_GE(names.size(), 3u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    engine::Runtime rt;
    engine::LogCapture log;
    rt.CreateObject("Refs", nullptr)->AddComponent<ReferenceManager>();
    LevelBuilder* b = rt.CreateObject("Level", nullptr)->AddComponent<LevelBuilder>();
    b->level = name;
    b->Build();
    rt.Frame(0.02f);
    const std::vector<Hole> drawn = HolesInTheDrawnSurface(*b);
    EXPECT_TRUE(drawn.empty()) << "drawn road: " << Describe(drawn);
    const std::vector<Hole> path = HolesUnderTheRunnersPath(*b);
    EXPECT_TRUE(path.empty()) << "the runner's path: " << Describe(path);
  }
}

// A tight bend in both directions, with a slope: the outer edge of a bend is
// where straight pieces of ground leave wedges open.
TEST(RoadGroundTest, TightBendsAndSlopesHaveNoHoles) {
  engine::Runtime rt;
  engine::LogCapture log;
  rt.CreateObject("Refs", nullptr)->AddComponent<ReferenceManager>();
  LevelLayout layout;
  std::vector<std::string> errors;
  ASSERT_TRUE(LevelLayout::Parse(R"({"track": {"points": [[0, 0, 0], [0, 0, 20], [20, 2, 30], [30, 4, 50],
                                   [10, 4, 70], [0, 0, 90]], "width": 9}})",
                                 "bends.json", layout, errors));
  LevelBuilder* b = rt.CreateObject("Level", nullptr)->AddComponent<LevelBuilder>();
  b->Build(layout);
  rt.Frame(0.02f);
  const std::vector<Hole> drawn = HolesInTheDrawnSurface(*b);
  EXPECT_TRUE(drawn.empty()) << "drawn road: " << Describe(drawn);
  const std::vector<Hole> path = HolesUnderTheRunnersPath(*b);
  EXPECT_TRUE(path.empty()) << "the runner's path: " << Describe(path);
}

}  // namespace
