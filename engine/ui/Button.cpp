/*
 * Turns a press released over the button into a click, leaving the press tracking itself to
 * Selectable.
 */
#include "engine/ui/Button.h"

#include "engine/core/Fields.h"

namespace engine::ui {

SAWDASH_REGISTER_COMPONENT(Button);

void Button::Click() {
  if (!IsInteractable()) return;
  onClick.Invoke();
}

void Button::OnPointerDown(Vec2 screenPoint) { Selectable::OnPointerDown(screenPoint); }

void Button::OnPointerUp(Vec2 screenPoint, bool overThis) {
  // Read before the base call, so the base handler cannot affect the answer.
  const bool wasPressed = pressed_;
  Selectable::OnPointerUp(screenPoint, overThis);
  if (wasPressed && overThis) Click();
}

void Button::Fields(FieldVisitor& v) { Selectable::Fields(v); }

}  // namespace engine::ui
