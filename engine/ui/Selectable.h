#pragma once
// Selectable: the shared part of buttons and sliders — the interactable flag,
// the pressed state and the tint shown on the target graphic (normal, pressed,
// greyed when not interactable).
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine::ui {

class Graphic;

class Selectable : public Behaviour {
 public:
  bool interactable() const { return interactable_; }
  /// A non-interactable element ignores presses and drags; a press in progress is dropped.
  void SetInteractable(bool interactable);
  /// Also false while a parent CanvasGroup blocks interaction or the behaviour is disabled.
  bool IsInteractable() const;
  bool pressed() const { return pressed_; }

  /// The graphic tinted by the states; defaults to DefaultTargetGraphic() at Awake.
  Ref<Graphic> targetGraphic;
  Color normalColor{1, 1, 1, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.6f, 0.6f, 0.6f, 0.5f};

  /// Called by the EventSystem for a press that lands on this element.
  virtual void OnPointerDown(Vec2 screenPoint);
  /// Called for the release of a press that started here; `overThis` tells
  /// whether the release point is still on this element.
  virtual void OnPointerUp(Vec2 screenPoint, bool overThis);
  /// Called while a press that started here moves.
  virtual void OnDrag(Vec2 /*screenPoint*/) {}

  /// The tint the target graphic shows now.
  Color CurrentTint() const;

  void Awake() override;
  /// Looks for the default target graphic again (a graphic added after the button).
  void Start() override;
  /// Shows the tint of the current state again (hiding greys the graphic).
  void OnEnable() override;
  void OnDisable() override;
  void Fields(FieldVisitor& v) override;

 protected:
  Selectable() = default;
  /// The Graphic on this object (a button's own image).
  virtual Graphic* DefaultTargetGraphic() const;
  bool interactable_ = true;
  bool pressed_ = false;
};

}  // namespace engine::ui
