/*
 * Maps a value between 0 and 1 to the anchors of a fill and a handle, and maps pointer positions
 * back to that value. Presses and drags go through SetFromPointer to SetValue, which stores the
 * clamped value, moves the rectangles and then notifies. Code that must not trigger listeners uses
 * SetValueWithoutNotify.
 */
#include "engine/ui/Slider.h"

#include <cmath>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

SAWDASH_REGISTER_COMPONENT(Slider);

namespace {
int Axis(SliderDirection d) {
  return d == SliderDirection::LeftToRight || d == SliderDirection::RightToLeft ? 0 : 1;
}
bool Reversed(SliderDirection d) {
  return d == SliderDirection::RightToLeft || d == SliderDirection::TopToBottom;
}
}  // namespace

void Slider::SetValue(float value) {
  const float before = value_;
  SetValueWithoutNotify(value);
  // Compares the stored values, after clamping, so SetValue(1.5) on a full slider raises nothing.
  if (value_ != before) onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float value) {
  value_ = std::isnan(value) ? 0.0f : math::Clamp01(value);
  UpdateVisuals();
}

void Slider::UpdateVisuals() {
  const int axis = Axis(direction);
  const bool rev = Reversed(direction);
  if (RectTransform* fill = fillRect.get()) {
    Vec2 mn(0.0f), mx(1.0f);
    // At 0.25, LeftToRight anchors the fill from 0 to 0.25 and RightToLeft from 0.75 to 1; the
    // other axis keeps the full 0 to 1.
    if (rev)
      mn[axis] = 1.0f - value_;
    else
      mx[axis] = value_;
    fill->anchorMin = mn;
    fill->anchorMax = mx;
    fill->Refresh();
  }
  if (RectTransform* handle = handleRect.get()) {
    Vec2 mn(0.0f), mx(1.0f);
    mn[axis] = mx[axis] = rev ? 1.0f - value_ : value_;
    handle->anchorMin = mn;
    handle->anchorMax = mx;
    handle->Refresh();
  }
}

void Slider::SetFromPointer(Vec2 screenPoint) {
  if (!IsInteractable()) return;
  // The track is the fill's (or handle's) parent area, or the slider itself.
  const RectTransform* area = fillRect ? fillRect.get() : handleRect.get();
  const Transform* track = area && area->transform()->parent() ? area->transform()->parent() : transform();
  const Canvas* canvas = GetComponentInParent<Canvas>();
  Vec2 local;
  // Without a canvas, or when the point cannot be converted, the value stays as it was.
  if (!canvas || !canvas->ScreenToLocalPoint(track, screenPoint, local)) return;
  const Rect r = RectTransform::RectOf(track);
  const int axis = Axis(direction);
  if (r.size[axis] <= 0) return;
  // With a track starting at -100 and 200 long, a point at 50 gives 0.75, or 0.25 when reversed. A
  // drag past either end leaves 0..1 and is clamped by SetValue.
  float t = (local[axis] - r.min[axis]) / r.size[axis];
  if (Reversed(direction)) t = 1.0f - t;
  SetValue(t);
}

void Slider::OnPointerDown(Vec2 screenPoint) {
  Selectable::OnPointerDown(screenPoint);
  // The base handler sets pressed_ only when the element is interactable, so it has to run before
  // this test.
  if (pressed_) SetFromPointer(screenPoint);
}

void Slider::OnDrag(Vec2 screenPoint) {
  if (pressed_) SetFromPointer(screenPoint);
}

Graphic* Slider::DefaultTargetGraphic() const {
  return handleRect ? handleRect->GetComponent<Graphic>() : nullptr;
}

void Slider::Awake() {
  Selectable::Awake();
  // Sends the initial value through the NaN check and the clamp without raising onValueChanged.
  SetValueWithoutNotify(value_);
}

void Slider::OnEnable() { UpdateVisuals(); }

void Slider::Fields(FieldVisitor& v) {
  Selectable::Fields(v);
  v("fillRect", fillRect);
  v("handleRect", handleRect);
  v("direction", direction);
  v("value", value_);
}

}  // namespace engine::ui
