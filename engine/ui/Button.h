#pragma once
// Button: raises onClick when a press that started on it is released on it.
// A button that is not interactable ignores presses and shows a greyed look on
// its target graphic.
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

class Button final : public Selectable {
  SAWDASH_COMPONENT(Button)
 public:
  /// Listeners run in subscription order on every click.
  Event<> onClick;

  /// Raises onClick as a click would (ignored when not interactable).
  void Click();

  void OnPointerDown(Vec2 screenPoint) override;
  void OnPointerUp(Vec2 screenPoint, bool overThis) override;

  void Fields(FieldVisitor& v) override;
};

}  // namespace engine::ui
