/*
 * Places and draws the interface each frame through two hooks, one that refreshes the layout at
 * Input and one that lays out again and submits triangles at Render. The layout walks the canvas
 * trees depth first into one flat element list, and the mesh is built in that list's order, so
 * children draw over their parents. List and mesh are reused members: the references handed out
 * show new contents after the next call.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

UiSystem::UiSystem(Runtime& rt) : rt_(rt) {
  // With the first canvas, fingers start reaching the interface.
  rt_.System<EventSystem>();
  // Before any behaviour reads positions this frame, anchored elements follow a resized screen.
  syncHook_ = rt_.AddHook(FramePhase::Input, -100, [this] {
    if (!canvases_.empty()) Layout();
  });
  hook_ = rt_.AddHook(FramePhase::Render, 100, [this] { Render(); });
}

UiSystem::~UiSystem() {
  // Both hooks capture this, so they must be gone before the members are.
  rt_.RemoveHook(syncHook_);
  rt_.RemoveHook(hook_);
}

UiSystem& UiSystem::Current() { return Runtime::Current().System<UiSystem>(); }

void UiSystem::AddCanvas(Canvas* canvas) {
  // A canvas added twice keeps its first place, which decides the order among equal sortingOrder
  // values.
  if (std::find(canvases_.begin(), canvases_.end(), canvas) == canvases_.end()) canvases_.push_back(canvas);
}

void UiSystem::RemoveCanvas(Canvas* canvas) { std::erase(canvases_, canvas); }

std::vector<Canvas*> UiSystem::Canvases() const {
  std::vector<Canvas*> out;
  for (Canvas* c : canvases_) {
    if (!c->IsAlive() || !c->IsActiveAndEnabled()) continue;
    // A canvas below another canvas draws as part of it.
    const Transform* parent = c->transform()->parent();
    if (parent && parent->GetComponentInParent<Canvas>()) continue;
    out.push_back(c);
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return out;
}

const std::vector<UiElement>& UiSystem::Layout() {
  elements_.clear();
  for (Canvas* c : Canvases()) {
    const Rect root = c->rect();
    // Only the children are walked, so the top canvas object itself never becomes an element.
    for (Transform* child : c->transform()->children())
      Walk(child->gameObject(), c, Mat4(1.0f), root, 1.0f, true);
  }
  return elements_;
}

void UiSystem::Walk(GameObject* go, const Canvas* canvas, const Mat4& parentMatrix, const Rect& parentRect,
                    float alpha, bool blocks) {
  // Returning here drops the whole subtree, not just this object.
  if (!go->IsAlive() || !go->activeSelf()) return;
  UiElement e;
  e.object = go;
  e.canvas = canvas;
  RectTransform* rt = nullptr;
  // One pass over the components finds every part the interface cares about.
  for (auto& comp : go->components()) {
    if (!comp->IsAlive()) continue;
    Component* c = comp.get();
    const uint8_t kind = KindOf(c);
    if (!kind) continue;
    if ((kind & kRect) && !rt) rt = static_cast<RectTransform*>(c);
    if ((kind & kGraphic) && !e.graphic) e.graphic = static_cast<Graphic*>(c);
    if ((kind & kSelectable) && !e.selectable) e.selectable = static_cast<Selectable*>(c);
    if (kind & kGroup) {
      const auto* g = static_cast<const CanvasGroup*>(c);
      // alpha is this call's own copy, so a group affects its object and everything below but no
      // siblings. A group of 0.5 inside another of 0.5 gives 0.25.
      alpha *= math::Clamp01(g->alpha);
      blocks = blocks && g->blocksRaycasts;
    }
  }
  Mat4 local;
  // rt is still null for an object without a RectTransform; Place fills both the local matrix and
  // the rectangle.
  RectTransform::Place(*go->transform(), rt, parentRect, local, e.rect);
  e.toCanvas = parentMatrix * local;
  e.alpha = alpha;
  e.blocksRaycasts = blocks;
  // Added before the children are walked, which keeps the list bottom first.
  elements_.push_back(e);
  const Mat4 m = e.toCanvas;
  const Rect r = e.rect;
  for (Transform* child : go->transform()->children()) Walk(child->gameObject(), canvas, m, r, alpha, blocks);
}

uint8_t UiSystem::KindOf(Component* c) {
  // The type name pointer stands for the class, so the casts run once per class.
  const char* type = c->TypeName();
  // A cached 0 counts as a hit too, so classes that are no interface part also skip the casts.
  if (auto it = kinds_.find(type); it != kinds_.end()) return it->second;
  uint8_t kind = 0;
  if (dynamic_cast<RectTransform*>(c)) kind |= kRect;
  if (dynamic_cast<Graphic*>(c)) kind |= kGraphic;
  if (dynamic_cast<Selectable*>(c)) kind |= kSelectable;
  if (dynamic_cast<CanvasGroup*>(c)) kind |= kGroup;
  kinds_.emplace(type, kind);
  return kind;
}

const UiMeshBuilder& UiSystem::BuildMesh() {
  mesh_.Clear();
  const Vec2 screen(std::max(1, Screen::width()), std::max(1, Screen::height()));
  const Canvas* lastCanvas = nullptr;
  float scale = 1.0f;
  for (const UiElement& e : Layout()) {
    Graphic* g = e.graphic;
    if (!g || !g->Enabled()) continue;
    Color color = g->color * g->tint();
    color.w *= e.alpha;
    if (color.w <= 0.0f) continue;
    // The scale factor is fetched again only when the list moves on to another canvas.
    if (e.canvas != lastCanvas) {
      lastCanvas = e.canvas;
      scale = e.canvas->scaleFactor();
    }
    mesh_.SetTransform(e.toCanvas, screen, scale);
    g->Build(mesh_, e.rect, color);
  }
  return mesh_;
}

void UiSystem::Render() {
  if (canvases_.empty()) return;
  BuildMesh();
  // Commands index into this one array, so the mesh must not change until the loop has ended.
  const auto& verts = mesh_.vertices();
  for (const UiDrawCommand& cmd : mesh_.commands())
    Renderer2D::Submit(cmd.texture, verts.data() + cmd.first, cmd.count);
}

}  // namespace engine::ui
