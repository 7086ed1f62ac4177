#pragma once
// Helpers: small utilities game parts share — the cached main camera, a probe
// of the interface under the pointer, and a few geometry tests.
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/EventSystem.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine

namespace Norvel {

class Helpers {
 public:
  /// The main camera of the loaded scene, looked up once and cached; looked
  /// up again once the cached one has been destroyed (a scene reload).
  static engine::Camera* Camera();

  /// Whether the interface takes the pointer at its current position (the
  /// last touch, or the mouse). Keeps the probe point and the hit list in
  /// _eventDataCurrentPosition and _results.
  static bool IsOverUI();

  /// An interface element's position as a world point on its own rectangle
  /// plane (x and y). Interface world positions are canvas positions, so the
  /// answer is the element's canvas position, taken through the screen.
  static engine::Vec2 GetWorldPositionOfCanvasElement(const engine::Transform* element);

  /// Destroys every child's object at the end of the frame, in child order.
  static void DeleteChildren(engine::Transform* t);

  /// Turns `t` so that its up direction points along `normal`. With
  /// `inUpdate` (for use every frame) it turns part of the way, by the frame
  /// time × 5 (at most all of it), so it settles over successive frames.
  /// Without it, the whole turn is taken at once (the aligned rotation).
  static void AlignTo(engine::Transform* t, const engine::Vec3& normal, bool inUpdate);

  /// True when the point lies in front of Camera() and inside its view
  /// (viewport x and y within 0..1, depth above 0). False without a camera.
  static bool IsPositionInView(const engine::Vec3& worldPosition);

  /// The last pointer probe of IsOverUI (screen pixels).
  static engine::Vec2 _eventDataCurrentPosition;
  /// The interface elements hit by the last probe, topmost first.
  static std::vector<engine::ui::UiHit> _results;

 private:
  static engine::Ref<engine::Camera> _camera;
};

}  // namespace Norvel
