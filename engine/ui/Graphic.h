#pragma once
// Graphic: an element that draws (Image, Text). Its enabled flag switches its
// drawing and its hit testing only; children and other components keep working.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/ui/Rect.h"

namespace engine::ui {

class Canvas;
class RectTransform;
class UiMeshBuilder;

class Graphic : public Behaviour {
 public:
  Color color{1, 1, 1, 1};
  /// Whether the pointer can hit this graphic (and the buttons it belongs to).
  bool raycastTarget = true;

  float alpha() const { return color.w; }
  void SetAlpha(float a) { color.w = a; }
  /// Multiplied into the colour; set by a Selectable for its pressed and greyed looks.
  const Color& tint() const { return tint_; }
  void SetTint(const Color& tint) { tint_ = tint; }

  RectTransform* rectTransform() const;

  /// Appends this graphic's triangles around its origin (canvas units, y up)
  /// for its rectangle; `color` is the final colour (tint and group alpha applied).
  virtual void Build(UiMeshBuilder& out, const Rect& rect, const Color& color) = 0;

  void Fields(FieldVisitor& v) override;

 protected:
  Graphic() = default;

 private:
  Color tint_{1, 1, 1, 1};
};

}  // namespace engine::ui
