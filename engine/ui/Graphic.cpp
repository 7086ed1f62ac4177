/*
 * Exposes the colour and hit flag to field visitors; the tint is left out.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Fields.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

void Graphic::Fields(FieldVisitor& v) {
  v("color", color);
  v("raycastTarget", raycastTarget);
}

}  // namespace engine::ui
