/*
 * Moves or hides scenery that stands too near the road or the camera's view, once a track is
 * available. Start tries at once and LateUpdate retries each frame until the ReferenceManager
 * supplies a track, after which cleared_ stops the retries. Clear turns the track into a list of
 * line segments, then compares the world bounds of each active piece with that list. Low pieces
 * count as ground and are at most stretched; taller ones that block a segment are shifted in trial
 * steps or switched off.
 */
#include "game/presentation/SceneryClearance.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/spline/SplinePath.h"
#include "game/framework/Helpers.h"
#include "game/framework/ReferenceManager.h"
#include "game/level/LevelLayout.h"
#include "game/level/TrackRoad.h"
#include "game/player/PlayerController.h"
#include "game/presentation/CameraManager.h"

using engine::Bounds;
using engine::Vec3;

SAWDASH_REGISTER_COMPONENT(SceneryClearance);

namespace {

// Height of the runner's chest above its body origin: what the camera looks at.
constexpr float kChestHeight = 1.0f;
// Ground larger than this across is the set's floor, not a piece to move.
constexpr float kFloorSize = 50.0f;
// Trial shifts grow by this much, so a piece ends up within one unit of the nearest clear distance
// tried.
constexpr float kShiftStep = 1.0f;

// Boxes that merely touch count as overlapping.
bool Overlap(const Bounds& a, const Bounds& b) {
  return a.min.x <= b.max.x && a.max.x >= b.min.x && a.min.y <= b.max.y && a.max.y >= b.min.y &&
         a.min.z <= b.max.z && a.max.z >= b.min.z;
}

// The world bounds of everything a piece draws, inactive parts included.
bool PieceBounds(engine::GameObject* piece, Bounds& out) {
  // Stays false when the piece has no mesh renderer; `out` is then left untouched and must not be
  // read.
  bool any = false;
  for (engine::MeshRenderer* r : piece->GetComponentsInChildren<engine::MeshRenderer>(true)) {
    const Bounds b = r->worldBounds();
    if (!any) {
      out = b;
      any = true;
    } else {
      out.Encapsulate(b.min);
      out.Encapsulate(b.max);
    }
  }
  return any;
}

}  // namespace

void SceneryClearance::Start() { TryClear(); }

void SceneryClearance::LateUpdate() {
  if (!cleared_) TryClear();
}

void SceneryClearance::TryClear() {
  ReferenceManager* refs = ReferenceManager::instance.get();
  const engine::SplinePath* track = refs ? refs->trackSplinePath.get() : nullptr;
  if (!track) return;
  const TrackRoad* road = track->GetComponent<TrackRoad>();
  // The width comes from the track's own TrackRoad, with the level default when it has none.
  Clear(*track, road ? road->width : LevelLayout::kDefaultWidth);
}

std::vector<SceneryClearance::Segment> SceneryClearance::SightLines(const engine::SplinePath& track,
                                                                    float roadWidth) const {
  // Works on a copy, so adding the scene's pose leaves the cameraOffsets field unchanged on
  // repeated calls.
  std::vector<Vec3> cameras = cameraOffsets;
  // The play view is the camera's own pose in the scene, relative to the follow point.
  if (CameraManager* cm = CameraManager::instance.get(); cm && cm->initialParent)
    cameras.push_back(cm->initialLocalPos);
  else if (engine::Camera* cam = Norvel::Helpers::Camera())
    cameras.push_back(cam->transform()->localPosition());

  const float limit = PlayerController::kSideLimit;
  const float follow = 2.0f;  // the follow point keeps within ±2 of the middle
  const float half = roadWidth * 0.5f + roadMargin;
  std::vector<Segment> lines;
  auto add = [&lines](const Vec3& a, const Vec3& b) {
    Bounds box{glm::min(a, b), glm::max(a, b)};
    lines.push_back({a, b, box});
  };
  const float length = track.Length();
  // A step under 0.25 is raised to it here, which bounds the number of segments on a long track.
  const float spacing = std::max(0.25f, step);
  // The small tolerance lets the sample at the very end through despite rounding. Each sample adds
  // one line across the road and three per camera: with the two default offsets and the scene's
  // pose, 1 + 3 × 3 = 10.
  for (float d = 0.0f; d <= length + 1e-3f; d += spacing) {
    const engine::SplineSample at = track.SampleAtDistance(d);
    const engine::Quat r = at.Rotation();
    const Vec3 root = at.position + at.up * PlayerController::kRestOffsetRadius;
    // The road is expressed as one more segment, so a single test covers both road and view. A
    // road 6 wide with margin 1.5 gives a line from -4.5 to 4.5.
    add(root + r * Vec3(-half, kChestHeight, 0), root + r * Vec3(half, kChestHeight, 0));
    for (float x : {-limit, 0.0f, limit}) {
      const Vec3 chest = root + r * Vec3(x, kChestHeight, 0);
      // The camera trails only part of the way sideways: a body at x = 3 is seen from a follow
      // point at x = 2.
      const float fx = std::clamp(x, -follow, follow);
      for (const Vec3& c : cameras) add(root + r * Vec3(fx + c.x, c.y, c.z), chest);
    }
  }
  return lines;
}

bool SceneryClearance::Blocks(const Bounds& piece, const std::vector<Segment>& lines) const {
  // Growing the piece's box by the margin replaces a distance calculation. The cheap box overlap
  // then rejects most segments before the exact intersection.
  const Bounds grown{piece.min - Vec3(sightMargin), piece.max + Vec3(sightMargin)};
  for (const Segment& s : lines)
    if (Overlap(grown, s.box) && grown.IntersectsSegment(s.a, s.b)) return true;
  return false;
}

void SceneryClearance::FitGround(engine::GameObject* ground, const Bounds& trackBounds) const {
  Bounds now;
  if (!PieceBounds(ground, now)) return;
  engine::Transform* t = ground->transform();
  Vec3 scale = t->localScale();
  Vec3 centre = t->position();
  // Only x and z are stretched; the ground keeps its height and thickness.
  for (int i : {0, 2}) {
    const float lo = std::min(now.min[i], trackBounds.min[i] - groundMargin);
    const float hi = std::max(now.max[i], trackBounds.max[i] + groundMargin);
    const float size = now.max[i] - now.min[i];
    // The range never shrinks, and a flat or already sufficient axis is left alone, which also
    // avoids dividing by zero.
    if (size <= 0.0f || (lo >= now.min[i] && hi <= now.max[i])) continue;
    // Ground from -100 to 100 under a track from 0 to 150 with margin 120 must span -120 to 270:
    // the scale grows by 390 / 200 = 1.95 and the centre moves by 75. This fits ground that is
    // aligned with the world axes and pivots at its centre.
    scale[i] *= (hi - lo) / size;
    centre[i] += (lo + hi) * 0.5f - (now.min[i] + now.max[i]) * 0.5f;
  }
  t->SetLocalScale(scale);
  t->SetPosition(centre);
}

void SceneryClearance::Clear(const engine::SplinePath& track, float roadWidth) {
  cleared_ = true;
  moved = hidden = 0;
  const std::vector<Segment> lines = SightLines(track, roadWidth);
  // Starts as a point on the track, so the world origin is not drawn into the box by accident.
  Bounds trackBounds{track.PositionAtDistance(0.0f), track.PositionAtDistance(0.0f)};
  for (float d = 0.0f; d <= track.Length(); d += step) trackBounds.Encapsulate(track.PositionAtDistance(d));
  // Measured from the track's lowest point, so one height decides for the whole level what counts
  // as ground.
  const float roadTop = trackBounds.min.y + groundHeight;

  for (engine::Transform* set : transform()->children()) {
    for (engine::Transform* pieceTransform : set->children()) {
      engine::GameObject* piece = pieceTransform->gameObject();
      Bounds b;
      // Inactive pieces are passed over, including those an earlier Clear has hidden.
      if (!piece->activeSelf() || !PieceBounds(piece, b)) continue;
      if (b.max.y <= roadTop) {
        if (b.size().x > kFloorSize && b.size().z > kFloorSize) FitGround(piece, trackBounds);
        continue;
      }
      if (!Blocks(b, lines)) continue;
      // Straight away from the track, sideways.
      const Vec3 centre = b.center();
      const engine::SplineSample near = track.SampleAtDistance(track.NearestDistance(centre));
      Vec3 away = centre - near.position;
      away.y = 0.0f;
      // A piece centred almost on the track has no usable direction, and normalising a zero vector
      // would give invalid numbers, so the track's right side is used.
      away = glm::length(away) > 0.01f ? glm::normalize(away) : glm::normalize(near.Right());
      float shift = kShiftStep;
      // Only a shifted copy of the bounds is tested; the piece itself stays put until a clear
      // distance is found. Running past maxShift is the sign that none was.
      for (; shift <= maxShift; shift += kShiftStep) {
        const Vec3 by = away * shift;
        if (!Blocks({b.min + by, b.max + by}, lines)) break;
      }
      if (shift <= maxShift) {
        pieceTransform->SetPosition(pieceTransform->position() + away * shift);
        ++moved;
      } else {
        piece->SetActive(false);
        ++hidden;
      }
    }
  }
  engine::Log::Infof("SceneryClearance: {} pieces moved clear of the road and the camera, {} hidden", moved,
                     hidden);
}

void SceneryClearance::Fields(engine::FieldVisitor& v) {
  v("roadMargin", roadMargin);
  v("sightMargin", sightMargin);
  v("step", step);
  v("maxShift", maxShift);
  v("groundHeight", groundHeight);
  v("groundMargin", groundMargin);
  v("cameraOffsets", cameraOffsets);
}
