#pragma once
// UiSystem: the per-runtime state of the interface — the live canvases, the
// layout walk that places every element, and the Render hook (order 100) that
// builds the interface's triangles and hands them to Renderer2D.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/Rect.h"
#include "engine/ui/UiMeshBuilder.h"

namespace engine {
class Runtime;
class GameObject;
class Component;
}  // namespace engine

namespace engine::ui {

class Canvas;
class Graphic;
class Selectable;

/// One placed element of the last layout walk.
struct UiElement {
  GameObject* object = nullptr;
  const Canvas* canvas = nullptr;
  Graphic* graphic = nullptr;        ///< drawing component, if any
  Selectable* selectable = nullptr;  ///< button or slider on this object, if any
  Mat4 toCanvas{1.0f};               ///< element-local → canvas units
  Rect rect;                         ///< in element-local units
  float alpha = 1.0f;                ///< product of the CanvasGroup alphas above
  bool blocksRaycasts = true;        ///< false below a CanvasGroup that lets the pointer through
};

class UiSystem {
 public:
  explicit UiSystem(Runtime& rt);
  ~UiSystem();
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  /// The current runtime's interface state.
  static UiSystem& Current();

  void AddCanvas(Canvas* canvas);
  void RemoveCanvas(Canvas* canvas);
  /// Live, enabled canvases in drawing order (sortingOrder, then enabling order).
  std::vector<Canvas*> Canvases() const;

  /// Walks every canvas now: the active elements in drawing order (bottom first).
  const std::vector<UiElement>& Layout();
  /// Lays out and builds this frame's triangles (what the Render hook submits).
  const UiMeshBuilder& BuildMesh();
  /// The triangles of the last BuildMesh.
  const UiMeshBuilder& mesh() const { return mesh_; }

 private:
  void Walk(GameObject* go, const Canvas* canvas, const Mat4& parentMatrix, const Rect& parentRect,
            float alpha, bool blocks);
  void Render();
  enum : uint8_t { kRect = 1, kGraphic = 2, kSelectable = 4, kGroup = 8 };
  /// Which interface parts a component is, by its class.
  uint8_t KindOf(Component* c);

  Runtime& rt_;
  int hook_ = 0;
  int syncHook_ = 0;
  std::vector<Canvas*> canvases_;
  std::vector<UiElement> elements_;
  UiMeshBuilder mesh_;
  std::unordered_map<const char*, uint8_t> kinds_;
};

}  // namespace engine::ui
