/*
 * Turns finger events into presses, drags and releases on Selectables. The constructor hooks into
 * InputSystem; its callbacks follow a single finger and call PointerDown, PointerMove and
 * PointerUp, which share pressed_ as the target of the current press. Hit testing runs over
 * UiSystem's layout, and both the over-interface query and the search for a press target use its
 * result.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/input/Finger.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine::ui {

EventSystem::EventSystem(Runtime& rt) : rt_(rt) {
  InputSystem& input = rt_.System<InputSystem>();
  input.SetOverUiQuery([this](Vec2 p) { return IsPointerOverUi(p); });
  input.onFingerDown.Add(this, [this](const Finger& f) { OnFingerDown(f); });
  input.onFingerSet.Add(this, [this](const Finger& f) { OnFingerSet(f); });
  input.onFingerUp.Add(this, [this](const Finger& f) { OnFingerUp(f); });
}

EventSystem::~EventSystem() {
  // The input system was made first, so it is still there.
  if (InputSystem* input = rt_.FindSystem<InputSystem>()) {
    // The query and the handlers capture this, so they must be gone before the object is.
    input->SetOverUiQuery(nullptr);
    input->onFingerDown.RemoveAll(this);
    input->onFingerSet.RemoveAll(this);
    input->onFingerUp.RemoveAll(this);
  }
}

void EventSystem::OnFingerDown(const Finger& f) {
  if (finger_ >= 0) return;
  // Taken even when the press lands on nothing, so a second finger cannot start a press until this
  // one lifts.
  finger_ = f.Index();
  PointerDown(f.ScreenPosition());
}

void EventSystem::OnFingerSet(const Finger& f) {
  if (f.Index() == finger_ && !f.Down() && f.ScreenDelta() != Vec2(0.0f)) PointerMove(f.ScreenPosition());
}

void EventSystem::OnFingerUp(const Finger& f) {
  if (f.Index() != finger_) return;
  finger_ = -1;
  PointerUp(f.ScreenPosition());
}

EventSystem& EventSystem::Current() { return Runtime::Current().System<EventSystem>(); }

std::vector<UiHit> EventSystem::RaycastAll(Vec2 screenPoint) {
  std::vector<UiHit> hits;
  const auto& elements = rt_.System<UiSystem>().Layout();
  // Drawing order is bottom first, so walking it backwards lists the topmost first.
  for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
    const UiElement& e = *it;
    if (!e.blocksRaycasts) continue;
    // A disabled graphic can still be hit through an enabled Selectable on the same element, and
    // the other way round.
    const bool graphicTakes = e.graphic && e.graphic->Enabled() && e.graphic->raycastTarget;
    const bool selectableTakes = e.selectable && e.selectable->Enabled();
    if (!graphicTakes && !selectableTakes) continue;
    Vec2 local;
    if (!RectTransform::CanvasToLocal(e.toCanvas, e.canvas->ScreenToCanvasPoint(screenPoint), local))
      continue;
    if (e.rect.Contains(local)) hits.push_back(UiHit{e.object, local});
  }
  return hits;
}

bool EventSystem::IsPointerOverUi(Vec2 screenPoint) { return !RaycastAll(screenPoint).empty(); }

Selectable* EventSystem::SelectableAt(Vec2 screenPoint) {
  const auto hits = RaycastAll(screenPoint);
  if (hits.empty()) return nullptr;
  // Only the topmost hit counts. If it has no Selectable on or above it, the result is null even
  // when a button lies underneath.
  return hits.front().object->GetComponentInParent<Selectable>();
}

void EventSystem::PointerDown(Vec2 screenPoint) {
  Selectable* s = SelectableAt(screenPoint);
  // Cleared before the checks, so a press on empty space or a greyed control leaves no earlier
  // target behind.
  pressed_ = nullptr;
  if (!s || !s->IsInteractable()) return;
  pressed_ = s;
  s->OnPointerDown(screenPoint);
}

void EventSystem::PointerMove(Vec2 screenPoint) {
  if (Selectable* s = pressed_.get(); s && s->pressed()) s->OnDrag(screenPoint);
}

void EventSystem::PointerUp(Vec2 screenPoint) {
  Selectable* s = pressed_.get();
  // Cleared before the handler runs, so click listeners that ask pressed() already see no press in
  // progress.
  pressed_ = nullptr;
  if (!s) return;
  s->OnPointerUp(screenPoint, SelectableAt(screenPoint) == s);
}

Selectable* EventSystem::pressed() const { return pressed_.get(); }

}  // namespace engine::ui
