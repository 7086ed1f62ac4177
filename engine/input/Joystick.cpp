/*
 * Turns one finger's down, set and up events into a stick value. A press inside the area claims
 * the stick by storing the finger's index in finger_, and later events count only when their index
 * matches it. A negative finger_ means the stick is free; while it is taken, other fingers are
 * ignored.
 */
#include "engine/input/Joystick.h"

#include <cmath>

#include "engine/core/Fields.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/input/Finger.h"
#include "engine/input/InputSystem.h"

namespace engine {

SAWDASH_REGISTER_COMPONENT(Joystick);

void Joystick::OnEnable() {
  InputSystem& in = InputSystem::Current();
  in.onFingerDown.Add(this, &Joystick::FingerDown);
  in.onFingerSet.Add(this, &Joystick::FingerSet);
  in.onFingerUp.Add(this, &Joystick::FingerUp);
}

void Joystick::OnDisable() {
  // Without a current runtime there is nothing to unsubscribe from, but the stick is still
  // released below.
  if (Runtime::HasCurrent()) {
    InputSystem& in = InputSystem::Current();
    in.onFingerDown.Remove(this, &Joystick::FingerDown);
    in.onFingerSet.Remove(this, &Joystick::FingerSet);
    in.onFingerUp.Remove(this, &Joystick::FingerUp);
  }
  Release();
}

void Joystick::Start() { InputSystem::Current().NotifyJoystickStarted(this); }

bool Joystick::InArea(Vec2 p) const {
  const Vec2 screen = InputSystem::ScreenSize();
  const Vec2 lo = Vec2(area.x, area.y) * screen;
  const Vec2 hi = lo + Vec2(area.z, area.w) * screen;
  return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y;
}

void Joystick::FingerDown(const Finger& f) {
  // Where it went down: by the end of its first frame it may have moved on.
  if (finger_ >= 0 || !InArea(f.StartScreenPosition())) return;
  if (ignoreOverUi && f.StartedOverGui()) return;
  finger_ = f.Index();
  center_ = handle_ = f.StartScreenPosition();
  value_ = Vec2(0.0f);
}

void Joystick::FingerSet(const Finger& f) {
  if (f.Index() != finger_) return;
  // The floor of 1 keeps a zero or negative handleRange out of the division below.
  const float range = std::max(handleRange, 1.0f) * Screen::dpiScale();
  Vec2 offset = f.ScreenPosition() - center_;
  const float len = glm::length(offset);
  // At a range of 120, a drag 300 pixels to the right is cut to 120 and reads (1, 0); 60 pixels
  // upward reads (0, 0.5).
  if (len > range) offset *= range / len;
  handle_ = center_ + offset;
  value_ = Vec2(offset.x, -offset.y) / range;  // screen y grows downward
  // Values past the dead zone are not rescaled: with 0.2, a length of 0.19 reads 0 but 0.21 stays
  // 0.21. The handle moves either way.
  if (glm::length(value_) < deadZone) value_ = Vec2(0.0f);
}

void Joystick::FingerUp(const Finger& f) {
  if (f.Index() == finger_) Release();
}

void Joystick::Release() {
  finger_ = -1;
  value_ = Vec2(0.0f);
  handle_ = center_;
}

void Joystick::Fields(FieldVisitor& v) {
  v("area", area);
  v("handleRange", handleRange);
  v("deadZone", deadZone);
  v("ignoreOverUi", ignoreOverUi);
}

}  // namespace engine
