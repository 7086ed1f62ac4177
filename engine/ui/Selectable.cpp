/*
 * Keeps the pressed and interactable state of a pointer-driven element and pushes the matching
 * colour to its target graphic. The handlers change the state first and then ask CurrentTint,
 * which derives the colour afresh from IsInteractable and pressed_. Awake and Start settle which
 * graphic receives it.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/Fields.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

void Selectable::SetInteractable(bool interactable) {
  interactable_ = interactable;
  if (!interactable_) pressed_ = false;
  if (Graphic* g = targetGraphic.get()) g->SetTint(CurrentTint());
}

bool Selectable::IsInteractable() const {
  if (!interactable_ || !IsActiveAndEnabled()) return false;
  return CanvasGroup::AllowsInteraction(transform());
}

void Selectable::OnPointerDown(Vec2) {
  if (!IsInteractable()) return;
  pressed_ = true;
  if (Graphic* g = targetGraphic.get()) g->SetTint(CurrentTint());
}

// Clears the press without asking IsInteractable, so an element blocked in the middle of a press
// does not stay pressed.
void Selectable::OnPointerUp(Vec2, bool) {
  pressed_ = false;
  if (Graphic* g = targetGraphic.get()) g->SetTint(CurrentTint());
}

Color Selectable::CurrentTint() const {
  // Disabled outranks pressed: a blocking CanvasGroup gives disabledColor even while pressed_ is
  // still true.
  if (!IsInteractable()) return disabledColor;
  return pressed_ ? pressedColor : normalColor;
}

Graphic* Selectable::DefaultTargetGraphic() const { return GetComponent<Graphic>(); }

void Selectable::Awake() {
  if (!targetGraphic) targetGraphic = DefaultTargetGraphic();
  if (Graphic* g = targetGraphic.get()) g->SetTint(CurrentTint());
}

void Selectable::Start() {
  // A target that was assigned or that Awake found is left alone.
  if (targetGraphic) return;
  targetGraphic = DefaultTargetGraphic();
  if (Graphic* g = targetGraphic.get()) g->SetTint(CurrentTint());
}

void Selectable::OnEnable() {
  if (Graphic* g = targetGraphic.get()) g->SetTint(CurrentTint());
}

void Selectable::OnDisable() {
  pressed_ = false;
  if (Graphic* g = targetGraphic.get()) g->SetTint(CurrentTint());
}

void Selectable::Fields(FieldVisitor& v) {
  v("interactable", interactable_);
  v("targetGraphic", targetGraphic);
  v("normalColor", normalColor);
  v("pressedColor", pressedColor);
  v("disabledColor", disabledColor);
}

}  // namespace engine::ui
