#pragma once
// Slider: a value from 0 to 1 shown by a fill rectangle and an optional
// handle. The fill is anchored from the start edge to the value, the handle's
// anchors sit at the value; both are children of the slider (or of an area
// below it). Dragging sets the value when the slider is interactable; the
// game mostly uses sliders as bars and sets the value from code.
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

class RectTransform;

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider final : public Selectable {
  SAWDASH_COMPONENT(Slider)
 public:
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  SliderDirection direction = SliderDirection::LeftToRight;
  /// Raised with the new value whenever SetValue or a drag changes it.
  Event<float> onValueChanged;

  float value() const { return value_; }
  /// Clamps to 0..1, moves the fill and the handle, raises onValueChanged on a change.
  void SetValue(float value);
  void SetValueWithoutNotify(float value);
  /// Places the fill and the handle for the current value.
  void UpdateVisuals();

  void OnPointerDown(Vec2 screenPoint) override;
  void OnDrag(Vec2 screenPoint) override;

  void Awake() override;
  void OnEnable() override;
  void Fields(FieldVisitor& v) override;

 protected:
  /// The handle's graphic: a bar without a handle keeps its colours when not interactable.
  Graphic* DefaultTargetGraphic() const override;

 private:
  void SetFromPointer(Vec2 screenPoint);
  float value_ = 0.0f;
};

}  // namespace engine::ui
