#pragma once
// Joystick: an on-screen, dynamic stick. A finger that goes down inside
// `area` brings the stick up there; dragging it moves the handle up to
// `handleRange` pixels away, and the stick reads that offset as Horizontal()
// and Vertical() in -1..1 (right and up positive). Lifting the finger, or
// disabling the joystick, puts both back to 0.
//
// When it starts it tells InputSystem::onJoystickStarted, so the game can
// register it. It draws nothing itself: Center(), HandlePosition() and
// IsHeld() say where an interface would show the stick.
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"

namespace engine {

class Finger;

class Joystick final : public Behaviour {
  SAWDASH_COMPONENT(Joystick)
 public:
  /// Where a press brings the stick up: x, y, width, height as fractions of
  /// the screen, origin at the top left. The whole screen by default.
  Vec4 area{0.0f, 0.0f, 1.0f, 1.0f};
  /// Handle travel for a full value, in pixels at a DPI scale of 1.
  float handleRange = 120.0f;
  /// Offsets shorter than this fraction of the range read as 0.
  float deadZone = 0.0f;
  /// Presses that start over the interface (a button) leave the stick down.
  bool ignoreOverUi = true;

  float Horizontal() const { return value_.x; }
  float Vertical() const { return value_.y; }
  /// (Horizontal, Vertical), length at most 1.
  Vec2 Direction() const { return value_; }
  /// A finger holds the stick.
  bool IsHeld() const { return finger_ >= 0; }
  /// Screen pixels: where the stick came up, and where its handle is.
  Vec2 Center() const { return center_; }
  Vec2 HandlePosition() const { return handle_; }

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Fields(FieldVisitor& v) override;

 private:
  void FingerDown(const Finger& f);
  void FingerSet(const Finger& f);
  void FingerUp(const Finger& f);
  void Release();
  bool InArea(Vec2 screenPoint) const;

  int finger_ = -1;
  Vec2 center_{0.0f};
  Vec2 handle_{0.0f};
  Vec2 value_{0.0f};
};

}  // namespace engine
