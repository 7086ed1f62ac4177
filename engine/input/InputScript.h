#pragma once
// InputScript: timed finger and key events for headless runs and tests. The
// input system turns each into the SDL event a device would have sent and
// feeds it through HandleSdlEvent, so a script drives exactly what real
// input drives.
//
// As text, one event a line; `#` starts a comment; times are seconds from
// the moment the script starts playing, positions are screen pixels:
//
//   0.50 down 0 360 900      # finger 0 goes down at (360, 900)
//   0.60 move 0 420 900
//   0.70 up 0 420 900
//   1.00 key N               # key N pressed
//   1.10 keyup N
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/Key.h"

namespace engine {

struct InputScriptEvent {
  enum class Kind { FingerDown, FingerMove, FingerUp, KeyDown, KeyUp };
  double time = 0;
  Kind kind = Kind::FingerDown;
  int finger = 0;  ///< the script's own finger number
  Vec2 position{0.0f};
  Key key = Key::None;
};

class InputScript {
 public:
  /// In time order (events of equal time keep the order they were added in).
  const std::vector<InputScriptEvent>& Events() const { return events_; }
  bool Empty() const { return events_.empty(); }

  InputScript& FingerDown(double time, int finger, Vec2 position);
  InputScript& FingerMove(double time, int finger, Vec2 position);
  InputScript& FingerUp(double time, int finger, Vec2 position);
  InputScript& KeyDown(double time, Key key);
  InputScript& KeyUp(double time, Key key);
  /// Down and up at one point, `seconds` apart.
  InputScript& Tap(double time, Vec2 position, int finger = 0, double seconds = 0.05);
  /// Down at `from`, `steps` moves evenly to `to`, up there; over `seconds`.
  InputScript& Drag(double time, double seconds, Vec2 from, Vec2 to, int steps = 10, int finger = 0);

  /// Reads the text form. A bad line is skipped with a warning naming
  /// `source` and the line number; returns false if any line was bad.
  static bool Parse(std::string_view text, std::string_view source, InputScript& out);

 private:
  InputScript& Add(InputScriptEvent e);
  std::vector<InputScriptEvent> events_;
};

}  // namespace engine
