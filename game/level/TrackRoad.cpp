#include "game/level/TrackRoad.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/MeshData.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"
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
  for (int i = t->childCount() - 1; i >= 0; --i) {
    engine::GameObject* child = t->GetChild(i)->gameObject();
    if (child->name() == kSurfaceName || child->name() == kGroundName) engine::DestroyImmediate(child);
  }

  const float length = path->Length();
  const float step = std::max(0.5f, segmentLength);
  const float half = std::max(0.1f, width) * 0.5f;
  stretches_.clear();
  if (ground.empty()) {
    stretches_.push_back({0.0f, length});
  } else {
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
    const int pieces = std::max(1, static_cast<int>(std::ceil((s.y - s.x) / step)));
    const float piece = (s.y - s.x) / static_cast<float>(pieces);
    for (int i = 0; i <= pieces; ++i) {
      const float d = s.x + piece * static_cast<float>(i);
      const engine::SplineSample at = path->SampleAtDistance(d);
      const Vec3 right = at.Right() * half;
      const uint32_t base = static_cast<uint32_t>(mesh->positions.size());
      mesh->positions.push_back(t->InverseTransformPoint(at.position - right));
      mesh->positions.push_back(t->InverseTransformPoint(at.position + right));
      const Vec3 up = glm::normalize(t->InverseTransformDirection(at.up));
      mesh->normals.push_back(up);
      mesh->normals.push_back(up);
      mesh->uvs.push_back({0.0f, d * vScale});
      mesh->uvs.push_back({1.0f, d * vScale});
      if (i > 0) {
        const uint32_t l0 = base - 2, r0 = base - 1, l1 = base, r1 = base + 1;
        tris.insert(tris.end(), {l0, l1, r0, r0, l1, r1});
      }
    }
    // The ground under this stretch, one box per piece, overlapping a little.
    for (int i = 0; i < pieces; ++i) {
      const float mid = s.x + piece * (static_cast<float>(i) + 0.5f);
      const engine::SplineSample at = path->SampleAtDistance(mid);
      engine::GameObject* box = engine::Runtime::Current().CreateObject(kGroundName, t);
      box->SetLayer(groundLayer);
      box->transform()->SetPosition(at.position - at.up * (thickness * 0.5f));
      box->transform()->SetRotation(at.Rotation());
      box->AddComponent<engine::BoxCollider>()->SetSize(Vec3(half * 2.0f, thickness, piece + 0.05f));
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
