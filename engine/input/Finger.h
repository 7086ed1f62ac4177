#pragma once
// Finger: one touch on the screen (or the mouse, as finger 0, while no touch
// is down), from the frame it goes down to the frame it goes up. Positions
// are screen pixels with the origin at the top left.
//
// The tap test: a finger that comes up at most kTapSeconds after it went
// down, never having strayed more than kTapSlopPixels (× Screen::dpiScale())
// from where it went down, was a tap.
#include "engine/core/Math.h"

namespace engine {

class InputSystem;

class Finger {
 public:
  static constexpr float kTapSeconds = 0.25f;
  static constexpr float kTapSlopPixels = 20.0f;

  /// Small number, unique among the fingers down: the lowest free one when it went down.
  int Index() const { return index_; }
  Vec2 ScreenPosition() const { return screen_; }
  /// Where it was at the start of this frame (its position when it went down, on that frame).
  Vec2 LastScreenPosition() const { return last_; }
  Vec2 StartScreenPosition() const { return start_; }
  /// The movement of this frame, in pixels.
  Vec2 ScreenDelta() const { return screen_ - last_; }
  /// From where it went down to where it is.
  Vec2 SwipeScreenDelta() const { return screen_ - start_; }
  /// Real seconds since it went down.
  float Age() const { return age_; }
  /// It went down this frame.
  bool Down() const { return down_; }
  /// It is on the screen (false on the frame it came up).
  bool Set() const { return set_; }
  /// It came up this frame.
  bool Up() const { return up_; }
  /// It came up this frame and the gesture was a tap.
  bool Tap() const { return tap_; }
  /// The mouse stands for this finger.
  bool IsMouse() const { return mouse_; }
  /// It went down over the interface.
  bool StartedOverGui() const { return startedOverGui_; }
  /// It is over the interface now.
  bool IsOverGui() const;

 private:
  friend class InputSystem;
  InputSystem* system_ = nullptr;
  int index_ = 0;
  bool mouse_ = false;
  long long sourceId_ = 0;  // SDL's finger id (touch) within its device
  long long deviceId_ = 0;
  Vec2 screen_{0.0f}, last_{0.0f}, start_{0.0f};
  double downTime_ = 0;
  float age_ = 0;
  float travel_ = 0;  // farthest distance from the start so far
  bool down_ = false, set_ = false, up_ = false, tap_ = false;
  bool startedOverGui_ = false;
};

}  // namespace engine
