/*
 * Feeds the mesh of the object's MeshFilter to the render queue and computes its world bounds,
 * both through a cached filter lookup.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderQueue.h"

namespace engine {

SAWDASH_REGISTER_COMPONENT(MeshRenderer);

namespace {
// Boxes all eight transformed corners, since a rotation can make any of them the extreme one: a ±1
// cube turned 45° about Y spans about ±1.41 in X and Z. The first corner starts the box, so the
// origin is not pulled in.
Bounds TransformBounds(const Bounds& local, const Mat4& m) {
  Bounds out;
  bool first = true;
  for (int i = 0; i < 8; ++i) {
    Vec3 p((i & 1) ? local.max.x : local.min.x, (i & 2) ? local.max.y : local.min.y,
           (i & 4) ? local.max.z : local.min.z);
    Vec3 w = Vec3(m * Vec4(p, 1.0f));
    if (first)
      out.min = out.max = w, first = false;
    else
      out.Encapsulate(w);
  }
  return out;
}
}  // namespace

MeshFilter* MeshRenderer::Filter() const {
  if (!filter_) filter_ = gameObject()->GetComponent<MeshFilter>();
  return filter_.get();
}

Bounds MeshRenderer::worldBounds() const {
  MeshFilter* f = Filter();
  if (!f || !f->sharedMesh()) return Renderer::worldBounds();
  return TransformBounds(f->bounds(), transform()->localToWorldMatrix());
}

void MeshRenderer::Collect(RenderQueue& queue) {
  MeshFilter* f = Filter();
  if (!f || !f->sharedMesh() || materials_.empty()) return;
  queue.AddMesh(f->sharedMesh(), f->revision(), f->bounds(), transform()->localToWorldMatrix(), materials_,
                color);
}

}  // namespace engine
