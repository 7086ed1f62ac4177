#pragma once
// RectTransform: the rectangle of an interface element, beside its Transform.
//
// Canvas space is in canvas units with the origin at the canvas centre and y
// up. An element's rectangle is placed against its parent's rectangle:
//
//   size        = (anchorMax - anchorMin) * parentSize + sizeDelta
//   anchor point = the parent rectangle's point at lerp(anchorMin, anchorMax, pivot)
//   the Transform's local position, rotation and scale apply around the anchor
//   point, and the rectangle sits around the Transform's origin by `pivot`.
//
// With the default centred anchors and pivot, an element's local position is
// its offset from the parent's centre in canvas units, and the positions of
// elements under the canvas are canvas positions: ordinary Transform tweens
// move, scale and spin elements. An object without a RectTransform under a
// canvas is a plain group that shares its parent's rectangle.
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"
#include "engine/ui/Rect.h"

namespace engine::ui {

class Canvas;

class RectTransform final : public Component {
  SAWDASH_COMPONENT(RectTransform)
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100.0f, 100.0f};

  /// The rectangle around the Transform's origin, in its local canvas units.
  Rect rect() const;
  Vec2 size() const { return rect().size; }
  /// Sets the size for the current anchors (sizeDelta absorbs the stretched part).
  void SetSize(Vec2 size);
  /// Anchors to the whole parent rectangle with no margin: the element fills its parent.
  void Stretch();
  /// Places the anchors and pivot at one normalised point of the parent (0,0 bottom left).
  void Anchor(Vec2 point);

  /// Element-local → canvas space (recomputed from the hierarchy on each call).
  Mat4 LocalToCanvas() const { return LocalToCanvas(transform()); }
  /// The same for any object below a canvas, with or without a RectTransform.
  static Mat4 LocalToCanvas(const Transform* element);
  static Rect RectOf(const Transform* element);
  /// The nearest Canvas above (or on) this element; nullptr outside a canvas.
  Canvas* canvas() const;

  /// One step of the layout: this element's local matrix and rectangle given its
  /// parent's rectangle (also used by the Canvas walk).
  static void Place(const Transform& t, const RectTransform* rt, const Rect& parentRect, Mat4& localMatrix,
                    Rect& rect);

  /// A canvas point in the local units of an element whose local → canvas matrix
  /// is `localToCanvas`, projected on the canvas plane; false when the element is
  /// scaled flat (a pop-in starting at scale 0) and nothing can hit it.
  static bool CanvasToLocal(const Mat4& localToCanvas, Vec2 canvasPoint, Vec2& local);

  void Fields(FieldVisitor& v) override;
};

}  // namespace engine::ui
