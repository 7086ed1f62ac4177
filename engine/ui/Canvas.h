#pragma once
// Canvas: the root of a screen-space interface. Its elements are the objects
// below it; they draw in hierarchy order (parents first, later siblings on
// top). The canvas has a reference resolution (portrait 1080×1920 by default)
// and scales to the screen: the scale factor blends the width and height
// ratios by `matchWidthOrHeight` (0 = width, 1 = height), and the canvas
// rectangle is the screen in canvas units, centred on the origin, y up.
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"
#include "engine/ui/Rect.h"

namespace engine::ui {

class Canvas final : public Behaviour {
  SAWDASH_COMPONENT(Canvas)
 public:
  Vec2 referenceResolution{1080.0f, 1920.0f};
  float matchWidthOrHeight = 0.5f;
  /// Canvases draw and hit-test in ascending order (higher is on top).
  int sortingOrder = 0;

  /// Screen pixels per canvas unit for the current engine::Screen size.
  float scaleFactor() const;
  /// The whole screen in canvas units.
  Rect rect() const;

  /// Screen pixels (origin top left, y down) → canvas units (origin centre, y up).
  Vec2 ScreenToCanvasPoint(Vec2 screenPoint) const;
  Vec2 CanvasToScreenPoint(Vec2 canvasPoint) const;
  /// A screen point in the local space of an element below this canvas (its
  /// rectangle's space, as RectTransform::rect() reads); false if the element is
  /// scaled flat and has no inverse.
  bool ScreenToLocalPoint(const Transform* element, Vec2 screenPoint, Vec2& local) const;

  void OnEnable() override;
  void OnDisable() override;
  void Fields(FieldVisitor& v) override;
};

}  // namespace engine::ui
