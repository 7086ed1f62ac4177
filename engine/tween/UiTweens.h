#pragma once
// UiTweens: tweens of interface alpha and colour, built on Tweens::To. Header
// only, so the tween library itself does not depend on the interface module:
// include this where engine_ui is linked anyway.
//
//   panel->color.w = 0;
//   UiTweens::Fade(panel, 0.5f, uiSpeed);                // an image's colour alpha
//   UiTweens::Fade(group, 0.0f, 0.3f).SetUnscaled();     // a canvas group's alpha
//   UiTweens::Color(image, Color(1, 0, 0, 1), 1.0f);
//
// Each tween is linked to its component: Tweens::Kill(graphic) stops it, and it
// dies silently with the component.
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace engine::tween {

class UiTweens {
 public:
  /// The alpha of a graphic's colour.
  static Tween Fade(ui::Graphic* g, float to, float duration) {
    if (!g) return Tween();
    return Tweens::To([g] { return g->alpha(); }, [g](float a) { g->SetAlpha(a); }, to, duration)
        .SetTarget(g);
  }
  /// The alpha of a canvas group (fades everything below it).
  static Tween Fade(ui::CanvasGroup* group, float to, float duration) {
    if (!group) return Tween();
    return Tweens::To([group] { return group->alpha; }, [group](float a) { group->alpha = a; }, to, duration)
        .SetTarget(group);
  }
  /// A graphic's whole colour, alpha included.
  static Tween Color(ui::Graphic* g, const engine::Color& to, float duration) {
    if (!g) return Tween();
    return Tweens::To([g] { return g->color; }, [g](const Vec4& c) { g->color = c; }, to, duration)
        .SetTarget(g);
  }
};

}  // namespace engine::tween
