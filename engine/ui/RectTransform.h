#pragma once
// RectTransform: the rectangle of an interface element, beside its Transform.
//
// Canvas space is in canvas units with the origin at the canvas centre and y
// up. The Transform's local position is the element's pivot relative to its
// parent's pivot, so world positions of interface elements are canvas
// positions (keep the canvas object itself at the origin, unscaled) and
// ordinary Transform tweens move, scale and spin elements.
//
// Anchors say where an element sits on its parent's rectangle and how it
// stretches with it:
//
//   size            = (anchorMax - anchorMin) * parentSize + sizeDelta
//   anchor point    = the parent rectangle's point at lerp(anchorMin, anchorMax, pivot)
//   localPosition   = anchor point + anchoredPosition
//
// The layout keeps that last line true when the parent's rectangle changes
// (a resized window): it moves the local position by the anchor point's
// displacement, so an element anchored to the top edge stays on it. The
// rectangle sits around the Transform's origin by `pivot`. An object without
// a RectTransform under a canvas is a plain group that shares its parent's
// rectangle.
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

  /// Brings the local position in line with changed anchors now (the layout
  /// does it every frame; call it to read the world position at once).
  void Refresh();

  /// The pivot's offset from the anchor point (what content files give as the position).
  Vec2 anchoredPosition();
  void SetAnchoredPosition(Vec2 position);

  /// Element-local → canvas space (recomputed from the hierarchy on each call).
  Mat4 LocalToCanvas() const { return LocalToCanvas(transform()); }
  /// The same for any object below a canvas, with or without a RectTransform.
  static Mat4 LocalToCanvas(const Transform* element);
  static Rect RectOf(const Transform* element);
  /// The nearest Canvas above (or on) this element; nullptr outside a canvas.
  Canvas* canvas() const;

  /// One step of the layout: brings the local position in line with the
  /// anchors for `parentRect`, then gives the local matrix and rectangle (also
  /// used by the canvas walk).
  static void Place(Transform& t, RectTransform* rt, const Rect& parentRect, Mat4& localMatrix, Rect& rect);

  /// A canvas point in the local units of an element whose local → canvas matrix
  /// is `localToCanvas`, projected on the canvas plane; false when the element is
  /// scaled flat (a pop-in starting at scale 0) and nothing can hit it.
  static bool CanvasToLocal(const Mat4& localToCanvas, Vec2 canvasPoint, Vec2& local);

  void Fields(FieldVisitor& v) override;

 private:
  /// Moves the local position when the anchor point for `parentRect` moved.
  void SyncAnchor(const Rect& parentRect);

  // The anchor point already contained in the local position. It is a field so
  // that copies and saved content keep it: content that leaves it out gives
  // positions relative to the anchor.
  Vec2 appliedAnchor_{0.0f};
};

}  // namespace engine::ui
