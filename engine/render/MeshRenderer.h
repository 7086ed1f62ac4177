#pragma once
// MeshRenderer: draws the MeshFilter of its object, lit by the scene light.
// Renderers with the same mesh and material are drawn together in one
// instanced draw call.
#include "engine/core/Ref.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"

namespace engine {

class MeshRenderer final : public Renderer {
  SAWDASH_COMPONENT(MeshRenderer)
 public:
  Bounds worldBounds() const override;
  void Collect(RenderQueue& queue) override;

 private:
  MeshFilter* Filter() const;
  mutable Ref<MeshFilter> filter_;
};

}  // namespace engine
