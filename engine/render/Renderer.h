#pragma once
// Renderer: the base of everything that draws in the 3D scene — an enabled
// flag (a disabled renderer draws nothing) and its material slots. Sub-mesh i
// draws with slot i; sub-meshes past the last slot use the last one.
//
// Materials are shared: SetSharedMaterial puts the very same material into the
// slot, so changing it changes every renderer that holds it. material() makes
// (once) a private copy of slot 0 for changes meant for this renderer only.
//
// In content the slots are material names: "materials": ["Road", "RoadLines"],
// with an optional per-renderer tint "color" multiplied into the material's.
//
// Renderers keep their state with no GL context (headless) and draw nothing.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/MeshData.h"
#include "engine/render/Material.h"

namespace engine {

class RenderQueue;

class Renderer : public Behaviour {
 public:
  const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
  /// Slot 0, or nullptr when there is none.
  std::shared_ptr<Material> sharedMaterial() const;
  /// Replaces slot 0 (adding it when the list is empty).
  void SetSharedMaterial(std::shared_ptr<Material> material);
  /// Replaces slot `index`, growing the list with empty slots when needed.
  void SetSharedMaterial(int index, std::shared_ptr<Material> material);
  /// This renderer's own copy of slot 0, made on the first call.
  std::shared_ptr<Material> material();
  int materialCount() const { return static_cast<int>(materials_.size()); }

  /// Per-renderer tint multiplied into the material colour (white by default).
  Color color{1.0f};

  /// World-space bounds of what it draws (empty bounds at the position when unknown).
  virtual Bounds worldBounds() const;
  /// Adds this frame's draws (called only with a GL context and when active and enabled).
  virtual void Collect(RenderQueue& queue) = 0;

  void OnEnable() override;
  void OnDisable() override;
  void Fields(FieldVisitor& v) override;

 protected:
  std::vector<std::shared_ptr<Material>> materials_;

 private:
  friend class SceneRenderer;
  bool ownsMaterial0_ = false;
  int slot_ = -1;  // index in the SceneRenderer's list
};

}  // namespace engine
