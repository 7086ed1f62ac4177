#pragma once
// CanvasGroup: fades a subtree (its alpha multiplies every graphic below) and
// can make it ignore the pointer.
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace engine {
class Transform;
}

namespace engine::ui {

class CanvasGroup final : public Component {
  SAWDASH_COMPONENT(CanvasGroup)
 public:
  float alpha = 1.0f;          ///< 0..1, multiplies the alpha of every graphic below
  bool interactable = true;    ///< false: buttons and sliders below ignore the pointer
  bool blocksRaycasts = true;  ///< false: the subtree is invisible to hit tests

  /// True unless a CanvasGroup on `t` or above is not interactable.
  static bool AllowsInteraction(const Transform* t);

  void Fields(FieldVisitor& v) override;
};

}  // namespace engine::ui
