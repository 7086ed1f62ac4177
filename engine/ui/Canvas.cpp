/*
 * Maps between screen pixels and canvas units. The scale factor, the rectangle and both point
 * conversions are worked out afresh from the current screen size, so nothing here has to be
 * updated after a resize. Enabling a canvas registers it with UiSystem and disabling it takes it
 * out again.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/core/Fields.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine::ui {

SAWDASH_REGISTER_COMPONENT(Canvas);

namespace {
// At least one pixel each way, so a zero-sized window cannot lead to log2(0) or a division by
// zero.
Vec2 ScreenSize() { return Vec2(std::max(1, Screen::width()), std::max(1, Screen::height())); }
}  // namespace

float Canvas::scaleFactor() const {
  const Vec2 screen = ScreenSize();
  const float rw = referenceResolution.x > 0 ? screen.x / referenceResolution.x : 1.0f;
  const float rh = referenceResolution.y > 0 ? screen.y / referenceResolution.y : 1.0f;
  // With t = 0.5, rw = 2 and rh = 1 the logs 1 and 0 blend to 0.5, giving a scale of about 1.41.
  const float t = math::Clamp01(matchWidthOrHeight);
  // Blending in log space keeps the scale symmetric between wide and tall screens.
  return std::exp2(math::LerpUnclamped(std::log2(rw), std::log2(rh), t));
}

Rect Canvas::rect() const {
  const Vec2 size = ScreenSize() / scaleFactor();
  return Rect{-size * 0.5f, size};
}

Vec2 Canvas::ScreenToCanvasPoint(Vec2 screenPoint) const {
  const Vec2 screen = ScreenSize();
  const float s = scaleFactor();
  return Vec2((screenPoint.x - screen.x * 0.5f) / s, (screen.y * 0.5f - screenPoint.y) / s);
}

Vec2 Canvas::CanvasToScreenPoint(Vec2 canvasPoint) const {
  const Vec2 screen = ScreenSize();
  const float s = scaleFactor();
  return Vec2(screen.x * 0.5f + canvasPoint.x * s, screen.y * 0.5f - canvasPoint.y * s);
}

bool Canvas::ScreenToLocalPoint(const Transform* element, Vec2 screenPoint, Vec2& local) const {
  const Mat4 m = element ? RectTransform::LocalToCanvas(element) : Mat4(1.0f);
  return RectTransform::CanvasToLocal(m, ScreenToCanvasPoint(screenPoint), local);
}

void Canvas::OnEnable() { Runtime::Current().System<UiSystem>().AddCanvas(this); }

void Canvas::OnDisable() {
  // Looks the system up without requiring it, so disabling still works when there is no UiSystem.
  if (auto* ui = Runtime::Current().FindSystem<UiSystem>()) ui->RemoveCanvas(this);
}

void Canvas::Fields(FieldVisitor& v) {
  v("referenceResolution", referenceResolution);
  v("matchWidthOrHeight", matchWidthOrHeight);
  v("sortingOrder", sortingOrder);
}

}  // namespace engine::ui
