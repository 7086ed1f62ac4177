/*
 * Turns the stretches of a spline into one drawn strip mesh and a row of colliders beneath it.
 * Build clamps the authored stretches into stretches_, cuts each into equal pieces and feeds the
 * same cut points to the mesh and to the collider hulls, so the two agree. HasGroundAt answers
 * from stretches_, so it finds no ground until Build has run, which Awake sees to. Build can be
 * repeated, as it first removes the children carrying its two names.
 */
#include "game/level/TrackRoad.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/MeshData.h"
#include "engine/core/Runtime.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/spline/SplinePath.h"

using engine::Vec2;
using engine::Vec3;

SAWDASH_REGISTER_COMPONENT(TrackRoad);

namespace {
constexpr const char* kSurfaceName = "RoadSurface";
constexpr const char* kGroundName = "Ground";
}  // namespace

void TrackRoad::Awake() { Build(); }

bool TrackRoad::HasGroundAt(float distance) const {
  for (const Vec2& s : stretches_)
    if (distance >= s.x && distance <= s.y) return true;
  return false;
}

void TrackRoad::Build() {
  engine::SplinePath* path = GetComponent<engine::SplinePath>();
  if (!path) {
    engine::Log::Warningf("TrackRoad on \"{}\": no SplinePath on the object; no road is built", name());
    return;
  }
  engine::Transform* t = transform();
  // Counts down so that removing a child leaves the indexes still to visit unchanged. Children are
  // matched by name alone, so a hand-placed child with either name goes too.
  for (int i = t->childCount() - 1; i >= 0; --i) {
    engine::GameObject* child = t->GetChild(i)->gameObject();
    if (child->name() == kSurfaceName || child->name() == kGroundName) engine::DestroyImmediate(child);
  }

  const float length = path->Length();
  // The lower limits keep a zero or negative setting from dividing by zero below or folding the
  // strip over.
  const float step = std::max(0.5f, segmentLength);
  const float half = std::max(0.1f, width) * 0.5f;
  stretches_.clear();
  if (ground.empty()) {
    stretches_.push_back({0.0f, length});
  } else {
    // Works on a copy, so the authored list stays as it was. On a track 100 long, (90, 130)
    // becomes (90, 100), while (120, 130) collapses to (100, 100) and is dropped, as is a reversed
    // pair.
    for (Vec2 s : ground) {
      s.x = std::clamp(s.x, 0.0f, length);
      s.y = std::clamp(s.y, 0.0f, length);
      if (s.y > s.x) stretches_.push_back(s);
    }
  }

  auto mesh = std::make_shared<engine::MeshData>();
  mesh->submeshes.emplace_back();
  auto& tris = mesh->submeshes[0];
  const float vScale = textureLength > 0.0f ? 1.0f / textureLength : 0.1f;
  for (const Vec2& s : stretches_) {
    // Rounds up so that no piece is longer than the step: a stretch of 10 with a step of 4 gives 3
    // pieces of about 3.33.
    const int pieces = std::max(1, static_cast<int>(std::ceil((s.y - s.x) / step)));
    const float piece = (s.y - s.x) / static_cast<float>(pieces);
    // The edges of the strip at each cut across it, world space.
    std::vector<Vec3> lefts, rights, downs;
    for (int i = 0; i <= pieces; ++i) {
      const float d = s.x + piece * static_cast<float>(i);
      const engine::SplineSample at = path->SampleAtDistance(d);
      const Vec3 right = at.Right() * half;
      lefts.push_back(at.position - right);
      rights.push_back(at.position + right);
      downs.push_back(at.up * thickness);
      const uint32_t base = static_cast<uint32_t>(mesh->positions.size());
      mesh->positions.push_back(t->InverseTransformPoint(lefts.back()));
      mesh->positions.push_back(t->InverseTransformPoint(rights.back()));
      const Vec3 up = glm::normalize(t->InverseTransformDirection(at.up));
      mesh->normals.push_back(up);
      mesh->normals.push_back(up);
      // The texture runs on the distance along the whole track, not along the stretch, so its
      // pattern stays in phase across gaps.
      mesh->uvs.push_back({0.0f, d * vScale});
      mesh->uvs.push_back({1.0f, d * vScale});
      // The first cut of a stretch has nothing to join to, which also keeps triangles from
      // bridging the gap between stretches.
      if (i > 0) {
        // Each cut adds its left vertex, then its right. At the second cut of the first stretch
        // base is 2, giving triangles 0, 2, 1 and 1, 2, 3.
        const uint32_t l0 = base - 2, r0 = base - 1, l1 = base, r1 = base + 1;
        tris.insert(tris.end(), {l0, l1, r0, r0, l1, r1});
      }
    }
    // The ground under each piece is the hull of that piece of the drawn
    // strip and the same strip `thickness` lower. Neighbours share their
    // cut edges, so the ground has no wedges open on the outside of bends
    // (straight boxes leave them there). The stretch's two ends reach a hair
    // past the drawn edge, as a landing on the very edge counts.
    const float overhang = 0.05f;
    for (int i = 0; i < pieces; ++i) {
      Vec3 l0 = lefts[i], r0 = rights[i], l1 = lefts[i + 1], r1 = rights[i + 1];
      if (i == 0) {
        const Vec3 back = glm::normalize(l0 - l1) * overhang;
        l0 += back;
        r0 += back;
      }
      // A stretch of one piece takes both branches. Its l0 has then already moved, but along the
      // same line, so the direction ahead is unchanged.
      if (i == pieces - 1) {
        const Vec3 ahead = glm::normalize(l1 - l0) * overhang;
        l1 += ahead;
        r1 += ahead;
      }
      const Vec3 centre = (l0 + r0 + l1 + r1) * 0.25f;
      engine::GameObject* ground = engine::Runtime::Current().CreateObject(kGroundName, t);
      ground->SetLayer(groundLayer);
      // Must come before the hull is filled, because the corners are converted into this object's
      // space.
      ground->transform()->SetPosition(centre);
      engine::MeshData hull;
      for (const Vec3& p :
           {l0, r0, l1, r1, l0 - downs[i], r0 - downs[i], l1 - downs[i + 1], r1 - downs[i + 1]})
        hull.positions.push_back(ground->transform()->InverseTransformPoint(p));
      ground->AddComponent<engine::MeshCollider>()->SetMesh(hull);
    }
  }

  engine::GameObject* surface = engine::Runtime::Current().CreateObject(kSurfaceName, t);
  surface->AddComponent<engine::MeshFilter>()->SetSharedMesh(mesh);
  auto* renderer = surface->AddComponent<engine::MeshRenderer>();
  if (roadMaterial) renderer->SetSharedMaterial(roadMaterial.get());
}

void TrackRoad::Fields(engine::FieldVisitor& v) {
  v("width", width);
  v("thickness", thickness);
  v("segmentLength", segmentLength);
  v("groundLayer", groundLayer);
  v("ground", ground);
  v("roadMaterial", roadMaterial);
  v("textureLength", textureLength);
}
