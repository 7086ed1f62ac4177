/*
 * Answers whether the groups above an object let it react to the pointer.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"

namespace engine::ui {

SAWDASH_REGISTER_COMPONENT(CanvasGroup);

bool CanvasGroup::AllowsInteraction(const Transform* t) {
  // One blocking ancestor is enough: an interactable group nearer to the object does not override
  // it.
  for (; t; t = t->parent())
    if (const CanvasGroup* g = t->gameObject()->GetComponent<CanvasGroup>(); g && !g->interactable)
      return false;
  return true;
}

void CanvasGroup::Fields(FieldVisitor& v) {
  v("alpha", alpha);
  v("interactable", interactable);
  v("blocksRaycasts", blocksRaycasts);
}

}  // namespace engine::ui
