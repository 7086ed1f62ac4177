/*
 * Shows an arrow and turns it towards a target. Indicate starts a coroutine that, after its wait,
 * raises the indicating flag and stores the target; Update then turns the object until play stops
 * or StopIndicating clears the flag. When several requests are pending, the last to wake sets the
 * target.
 */
#include "game/presentation/ArrowIndicator.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

SAWDASH_REGISTER_COMPONENT(ArrowIndicator);

engine::Ref<ArrowIndicator> ArrowIndicator::instance;

void ArrowIndicator::Awake() {
  if (instance && instance.get() != this)
    engine::Destroy(gameObject());
  else
    instance = this;
  arrow = transform()->childCount() > 0 ? transform()->GetChild(0) : nullptr;
  StopIndicating();
}

void ArrowIndicator::Indicate(engine::Transform* target) { Indicate(target, 0.0f); }

void ArrowIndicator::Indicate(engine::Transform* target, float delay) { StartRoutine(Indic(target, delay)); }

engine::Routine ArrowIndicator::Indic(engine::Ref<engine::Transform> target, float delay) {
  if (delay > 0)
    co_await engine::WaitForSeconds{delay};
  else
    co_await engine::NextFrame{};
  indicating = true;
  indicatedTarget = target;
  if (arrow) arrow->gameObject()->SetActive(true);
}

void ArrowIndicator::StopIndicating() {
  indicating = false;
  if (arrow) arrow->gameObject()->SetActive(false);
}

void ArrowIndicator::Update() {
  if (!indicating) return;
  if (!IsAbleToPlay()) {
    StopIndicating();
    return;
  }
  const engine::Transform* target = indicatedTarget.get();
  // A vanished target leaves the arrow shown, keeping its last heading.
  if (!target) return;
  const engine::Vec3 p = target->position();
  const engine::Vec3 self = transform()->position();
  const engine::Vec3 goal(p.x, self.y, p.z);
  // A target straight above or below gives no direction to face, so the heading is kept.
  if (glm::dot(goal - self, goal - self) > 1e-12f) transform()->LookAt(goal);
}
