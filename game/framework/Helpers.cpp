#include "game/framework/Helpers.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace Norvel {

engine::Ref<engine::Camera> Helpers::_camera;
engine::Vec2 Helpers::_eventDataCurrentPosition{0.0f};
std::vector<engine::ui::UiHit> Helpers::_results;

engine::Camera* Helpers::Camera() {
  if (!_camera) _camera = engine::Camera::main();
  return _camera.get();
}

bool Helpers::IsOverUI() {
  // The newest finger on the screen (the mouse stands in as finger 0); with
  // none down the last probe point is probed again.
  const auto& fingers = engine::InputSystem::Current().Fingers();
  if (!fingers.empty()) _eventDataCurrentPosition = fingers.back()->ScreenPosition();
  _results = engine::ui::EventSystem::Current().RaycastAll(_eventDataCurrentPosition);
  return !_results.empty();
}

engine::Vec2 Helpers::GetWorldPositionOfCanvasElement(const engine::Transform* element) {
  if (!element) return engine::Vec2(0.0f);
  const engine::Vec3 world = element->position();
  const engine::ui::Canvas* canvas = element->gameObject()->GetComponentInParent<engine::ui::Canvas>();
  if (!canvas) return engine::Vec2(world);
  // Through the screen and back onto the element's plane (the canvas plane).
  const engine::Vec2 screen = canvas->CanvasToScreenPoint(engine::Vec2(world));
  return canvas->ScreenToCanvasPoint(screen);
}

void Helpers::DeleteChildren(engine::Transform* t) {
  if (!t) return;
  engine::Runtime& rt = engine::Runtime::Current();
  for (engine::Transform* child : t->children()) rt.Destroy(child->gameObject());
}

void Helpers::AlignTo(engine::Transform* t, const engine::Vec3& normal, bool inUpdate) {
  if (!t || glm::length(normal) < 1e-6f) return;
  const engine::Quat r = t->rotation();
  const engine::Quat q = glm::rotation(glm::normalize(t->up()), glm::normalize(normal));
  if (!inUpdate) {
    t->SetRotation(glm::normalize(q * r));
    return;
  }
  // The turn q in t's own frame, blended from no turn by the frame's weight.
  engine::Quat d = glm::inverse(r) * q * r;
  if (d.w < 0) d = -d;  // the short way round
  const float w = std::min(engine::Time::deltaTime() * 5.0f, 1.0f);
  const engine::Quat identity(1, 0, 0, 0);
  // Normalised linear blend of the two rotations.
  const engine::Quat blend(identity.w * (1 - w) + d.w * w, identity.x * (1 - w) + d.x * w,
                           identity.y * (1 - w) + d.y * w, identity.z * (1 - w) + d.z * w);
  t->SetRotation(glm::normalize(r * glm::normalize(blend)));
}

bool Helpers::IsPositionInView(const engine::Vec3& worldPosition) {
  const engine::Camera* cam = Camera();
  if (!cam) return false;
  const engine::Vec3 v = cam->WorldToViewportPoint(worldPosition);
  return v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1 && v.z > 0;
}

}  // namespace Norvel
