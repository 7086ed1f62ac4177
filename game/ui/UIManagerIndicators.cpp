// UIManager: the two pools of floating labels — damage dealt to the boss and
// coins earned — shown at an interface position, drifting up and vanishing.
#include "engine/render/Camera.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "game/framework/Helpers.h"
#include "game/ui/UIManager.h"

namespace Norvel {

using engine::tween::Tweens;

namespace {
/// How far a floating label drifts, interface units.
constexpr float kIndicatorRise = 120.0f;
}  // namespace

void UIManager::DamageIndicator(const std::string& damageText, const engine::Vec3& pos) {
  Indicate(damageIndicators, damageIndicatorIndex, damageText, pos, UISpeed);
}

void UIManager::CashIndicator(const std::string& cashText, const engine::Vec3& pos, float time) {
  Indicate(cashIndicators, cashIndicatorIndex, cashText, pos, time);
}

void UIManager::Indicate(std::vector<engine::Ref<engine::ui::Text>>& pool, int& index,
                         const std::string& text, const engine::Vec3& pos, float time) {
  if (pool.empty()) return;
  if (index < 0 || index >= static_cast<int>(pool.size())) index = 0;
  engine::ui::Text* label = pool[static_cast<size_t>(index)].get();
  index = (index + 1) % static_cast<int>(pool.size());
  if (!label) return;
  engine::Transform* t = label->transform();
  Tweens::Kill(t);
  label->SetText(text);
  label->gameObject()->SetActive(true);
  t->SetPosition(pos);
  engine::Ref<engine::GameObject> go(label->gameObject());
  // A zero-length drift still completes on the next tween update, hiding the label.
  Tweens::Move(t, pos + engine::Vec3(0.0f, kIndicatorRise, 0.0f), time).OnComplete([go] {
    if (go) go->SetActive(false);
  });
}

engine::Vec3 UIManager::ScreenPointOf(const engine::Vec3& world) const {
  engine::Camera* camera = Helpers::Camera();
  const engine::ui::Canvas* canvas = GetComponent<engine::ui::Canvas>();
  if (!camera) return engine::Vec3(0.0f);
  const engine::Vec3 screen = camera->WorldToScreenPoint(world);
  const engine::Vec2 pixels(screen.x, screen.y);
  if (!canvas) return engine::Vec3(pixels, 0.0f);
  return engine::Vec3(canvas->ScreenToCanvasPoint(pixels), 0.0f);
}

}  // namespace Norvel
