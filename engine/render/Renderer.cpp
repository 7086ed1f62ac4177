/*
 * Manages a renderer's material slots and its place in the SceneRenderer. ownsMaterial0_ records
 * whether slot 0 holds a private copy; replacing that slot clears it, so the next material() call
 * clones again. Fields exchanges the slots as names.
 */
#include "engine/render/Renderer.h"

#include "engine/core/Fields.h"
#include "engine/core/Transform.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/SceneRenderer.h"

namespace engine {

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
  materials_ = std::move(materials);
  ownsMaterial0_ = false;
}

std::shared_ptr<Material> Renderer::sharedMaterial() const {
  return materials_.empty() ? nullptr : materials_[0];
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
  SetSharedMaterial(0, std::move(material));
}

// A negative index is ignored. Setting slot 2 of an empty list leaves slots 0 and 1 null.
void Renderer::SetSharedMaterial(int index, std::shared_ptr<Material> material) {
  if (index < 0) return;
  if (static_cast<size_t>(index) >= materials_.size()) materials_.resize(static_cast<size_t>(index) + 1);
  materials_[static_cast<size_t>(index)] = std::move(material);
  if (index == 0) ownsMaterial0_ = false;
}

// Cloning keeps edits away from other holders of the shared material; an empty slot gets a fresh
// default.
std::shared_ptr<Material> Renderer::material() {
  if (materials_.empty()) materials_.push_back(nullptr);
  if (!ownsMaterial0_) {
    materials_[0] = materials_[0] ? materials_[0]->Clone() : Material::Create("Default (Instance)");
    ownsMaterial0_ = true;
  }
  return materials_[0];
}

Bounds Renderer::worldBounds() const {
  Bounds b;
  b.min = b.max = transform()->position();
  return b;
}

// An override must call this one, or the renderer is not added to the SceneRenderer.
void Renderer::OnEnable() { SceneRenderer::Current().Add(this); }
void Renderer::OnDisable() { SceneRenderer::Current().Remove(this); }

void Renderer::Fields(FieldVisitor& v) {
  std::vector<std::string> names;
  names.reserve(materials_.size());
  for (const auto& m : materials_) names.push_back(MaterialLibrary::NameOf(m));
  const std::vector<std::string> before = names;
  v("materials", names);
  // Unchanged names skip the rebuild, which would clear ownsMaterial0_ and make material() clone
  // again.
  if (names != before) {
    materials_.clear();
    for (const auto& n : names) materials_.push_back(MaterialLibrary::Resolve(n));
    ownsMaterial0_ = false;
  }
  v("color", color);
}

}  // namespace engine
