/*
 * Merges the drawn meshes of an object and its children into a single mesh in the root's space.
 * Bake inverts the root's matrix once, then takes the renderers in turn: it fetches the mesh,
 * appends the transformed vertices and files the triangles under the sub-mesh of their material.
 * Renderers without a usable mesh or transform are passed over, and the rest are recorded by their
 * place in the full renderer list.
 */
#include "engine/slicer/MeshBaker.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace engine {

namespace {

// Below this |determinant| a transform flattens its mesh: nothing to cut.
constexpr float kMinDeterminant = 1e-12f;

const MeshData* MeshOf(Renderer* r) {
  if (dynamic_cast<MeshRenderer*>(r)) {
    const auto* f = r->gameObject()->GetComponent<MeshFilter>();
    return f && f->sharedMesh() ? f->sharedMesh().get() : nullptr;
  }
  if (auto* sr = dynamic_cast<SkinnedMeshRenderer*>(r)) return sr->deformedMesh().get();
  return nullptr;
}

}  // namespace

bool MeshBaker::Bake(GameObject& root, BakedMesh& out) {
  out.mesh = MeshData{};
  out.materials.clear();
  out.rendererIndices.clear();
  const Mat4& rootToWorld = root.transform()->localToWorldMatrix();
  // The comparison is negated so that a NaN determinant is refused as well.
  if (!(std::fabs(glm::determinant(glm::mat3(rootToWorld))) > kMinDeterminant)) return false;
  const Mat4 worldToRoot = glm::inverse(rootToWorld);

  const std::vector<Renderer*> renderers = root.GetComponentsInChildren<Renderer>(true);
  for (size_t ri = 0; ri < renderers.size(); ++ri) {
    Renderer* r = renderers[ri];
    if (!r->IsActiveAndEnabled()) continue;
    const MeshData* src = MeshOf(r);
    if (!src || src->positions.empty()) continue;
    const Mat4 m = worldToRoot * r->transform()->localToWorldMatrix();
    const glm::mat3 linear(m);
    const float det = glm::determinant(linear);
    if (!(std::fabs(det) > kMinDeterminant)) continue;
    // The inverse transpose keeps normals perpendicular to the surface under uneven scale; their
    // length is restored below.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
    // A mirroring transform turns triangles inside out, so b and c swap places below to keep the
    // facing.
    const bool mirrored = det < 0.0f;

    const auto base = static_cast<uint32_t>(out.mesh.positions.size());
    const size_t n = src->positions.size();
    const bool hasNormals = src->normals.size() == n, hasUvs = src->uvs.size() == n;
    for (size_t i = 0; i < n; ++i) {
      out.mesh.positions.push_back(Vec3(m * Vec4(src->positions[i], 1.0f)));
      Vec3 normal = hasNormals ? normalMatrix * src->normals[i] : Vec3{0.0f};
      const float len = glm::length(normal);
      out.mesh.normals.push_back(len > 1e-20f && std::isfinite(len) ? normal / len : Vec3{0.0f});
      out.mesh.uvs.push_back(hasUvs ? src->uvs[i] : Vec2{0.0f});
    }
    const auto& mats = r->sharedMaterials();
    for (size_t s = 0; s < src->submeshes.size(); ++s) {
      // Sub-meshes beyond the material list share its last entry: with two materials, sub-mesh 3
      // takes index 1.
      std::shared_ptr<Material> mat = mats.empty() ? nullptr : mats[std::min(s, mats.size() - 1)];
      size_t slot = 0;
      while (slot < out.materials.size() && out.materials[slot] != mat) ++slot;
      if (slot == out.materials.size()) {
        out.materials.push_back(mat);
        out.mesh.submeshes.emplace_back();
      }
      auto& list = out.mesh.submeshes[slot];
      const auto& tris = src->submeshes[s];
      for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        const uint32_t a = tris[t], b = tris[t + 1], c = tris[t + 2];
        // Indices are checked before `base` is added, or a bad one would reach into another
        // renderer's vertices.
        if (a >= n || b >= n || c >= n) continue;
        list.push_back(base + a);
        list.push_back(base + (mirrored ? c : b));
        list.push_back(base + (mirrored ? b : c));
      }
    }
    out.rendererIndices.push_back(ri);
  }
  return !out.rendererIndices.empty() && out.mesh.TriangleCount() > 0;
}

}  // namespace engine
