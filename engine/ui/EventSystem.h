#pragma once
// EventSystem: routes the pointer to the interface. It lists the elements
// under a screen point (topmost first), sends presses to buttons and sliders
// (a press that starts on a button and is released on it is a click) and
// answers "is this point over the interface?" for finger input.
//
// Only elements that take the pointer are hit: enabled graphics with
// raycastTarget set, and buttons and sliders by their own rectangle. A hit
// element belongs to the nearest Selectable on it or above it, so a label on a
// button presses the button, while an image laid over a button shields it.
//
// Fingers come from engine/input: the event system installs itself as the
// input's "over the interface" query and follows one finger at a time (the
// first to go down while none is pressing) for presses, drags and releases.
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"

namespace engine {
class Runtime;
class GameObject;
class Finger;
}  // namespace engine

namespace engine::ui {

struct UiHit {
  GameObject* object = nullptr;
  Vec2 local{0.0f};  ///< the point in the element's local units
};

class EventSystem {
 public:
  explicit EventSystem(Runtime& rt);
  ~EventSystem();
  EventSystem(const EventSystem&) = delete;
  EventSystem& operator=(const EventSystem&) = delete;

  static EventSystem& Current();

  /// The elements under a screen point (pixels, origin top left), topmost first.
  std::vector<UiHit> RaycastAll(Vec2 screenPoint);
  /// Whether any element takes the pointer at that point.
  bool IsPointerOverUi(Vec2 screenPoint);

  /// Pointer input in screen pixels; the window loop or the input module calls these.
  void PointerDown(Vec2 screenPoint);
  void PointerMove(Vec2 screenPoint);
  void PointerUp(Vec2 screenPoint);
  /// The Selectable a press in progress belongs to (nullptr when none).
  Selectable* pressed() const;

 private:
  Selectable* SelectableAt(Vec2 screenPoint);
  void OnFingerDown(const Finger& f);
  void OnFingerSet(const Finger& f);
  void OnFingerUp(const Finger& f);

  Runtime& rt_;
  Ref<Selectable> pressed_;
  int finger_ = -1;  // the finger pressing, or -1
};

}  // namespace engine::ui
