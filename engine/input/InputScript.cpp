/*
 * Builds a time-ordered list of finger and key events, either through chained calls or from text.
 * Each builder call and each good line of text ends in Add, which puts the event in its sorted
 * place, so callers may add in any order and a reader can walk the list once from front to back.
 * The parser adds to the script it is given and goes on after a bad line, so the good lines stay
 * in it even when it returns false.
 */
#include "engine/input/InputScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "engine/core/Log.h"

namespace engine {

InputScript& InputScript::Add(InputScriptEvent e) {
  // Finds the first event strictly later than e, so an equal time goes after those already there:
  // adding 1.0 to 0.5, 1.0, 2.0 inserts just before 2.0. A down and an up of the same time depend
  // on this to stay in order.
  auto at = std::upper_bound(events_.begin(), events_.end(), e.time,
                             [](double t, const InputScriptEvent& x) { return t < x.time; });
  events_.insert(at, e);
  return *this;
}

InputScript& InputScript::FingerDown(double time, int finger, Vec2 position) {
  return Add({time, InputScriptEvent::Kind::FingerDown, finger, position, Key::None});
}
InputScript& InputScript::FingerMove(double time, int finger, Vec2 position) {
  return Add({time, InputScriptEvent::Kind::FingerMove, finger, position, Key::None});
}
InputScript& InputScript::FingerUp(double time, int finger, Vec2 position) {
  return Add({time, InputScriptEvent::Kind::FingerUp, finger, position, Key::None});
}
InputScript& InputScript::KeyDown(double time, Key key) {
  return Add({time, InputScriptEvent::Kind::KeyDown, 0, Vec2(0.0f), key});
}
InputScript& InputScript::KeyUp(double time, Key key) {
  return Add({time, InputScriptEvent::Kind::KeyUp, 0, Vec2(0.0f), key});
}

InputScript& InputScript::Tap(double time, Vec2 position, int finger, double seconds) {
  FingerDown(time, finger, position);
  return FingerUp(time + seconds, finger, position);
}

InputScript& InputScript::Drag(double time, double seconds, Vec2 from, Vec2 to, int steps, int finger) {
  // Zero or a negative count becomes one move, which also keeps the division below from dividing
  // by zero.
  steps = std::max(steps, 1);
  FingerDown(time, finger, from);
  for (int i = 1; i <= steps; ++i) {
    const float f = static_cast<float>(i) / static_cast<float>(steps);
    // With 4 steps over 1 s from x = 0 to x = 100, the moves fall at 0.25, 0.5, 0.75 and 1 s, at x
    // = 25, 50, 75 and 100. The last one shares its time with the up, which is added after it and
    // so stays behind it.
    FingerMove(time + seconds * f, finger, from + (to - from) * f);
  }
  return FingerUp(time + seconds, finger, to);
}

namespace {

// The words are views into the line, so they are valid only as long as its text is. A carriage
// return counts as a space, which lets files with CRLF line ends read the same.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

template <class T>
bool Number(std::string_view w, T& out) {
  const char* end = w.data() + w.size();
  auto r = std::from_chars(w.data(), end, out);
  // The whole word must be used up: "12px" stops at the p and is refused.
  if (r.ec != std::errc() || r.ptr != end) return false;
  // from_chars also reads "inf" and "nan", which would upset the time order and the positions.
  if constexpr (std::is_floating_point_v<T>) return std::isfinite(out);
  return true;
}

}  // namespace

bool InputScript::Parse(std::string_view text, std::string_view source, InputScript& out) {
  bool ok = true;
  int lineNo = 0;
  size_t pos = 0;
  // A last line without a newline is still read: end becomes the text's size, and pos then steps
  // past it and ends the loop.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    const std::vector<std::string_view> w = Words(line);
    if (w.empty()) continue;
    auto bad = [&](std::string_view why) {
      Log::Warningf("{}: line {}: {}; line skipped", source, lineNo, why);
      ok = false;
    };
    double time = 0;
    if (!Number(w[0], time) || time < 0) {
      bad("the time must be a number of seconds, 0 or more");
      continue;
    }
    const std::string_view kind = w.size() > 1 ? w[1] : std::string_view();
    if (kind == "down" || kind == "move" || kind == "up") {
      int finger = 0;
      float x = 0, y = 0;
      if (w.size() != 5 || !Number(w[2], finger) || finger < 0 || !Number(w[3], x) || !Number(w[4], y)) {
        bad("a finger event needs a finger number (0 or more) and x y in pixels");
        continue;
      }
      if (kind == "down") out.FingerDown(time, finger, Vec2(x, y));
      if (kind == "move") out.FingerMove(time, finger, Vec2(x, y));
      if (kind == "up") out.FingerUp(time, finger, Vec2(x, y));
    } else if (kind == "key" || kind == "keyup") {
      // A missing or extra word gives None too, so both mistakes share the warning for an unknown
      // key.
      const Key key = w.size() == 3 ? KeyFromName(w[2]) : Key::None;
      if (key == Key::None) {
        bad("a key event needs one key name (A-Z, 0-9, Space, Return, Escape, Tab, Backspace, Left, Right, "
            "Up, Down)");
        continue;
      }
      if (kind == "key")
        out.KeyDown(time, key);
      else
        out.KeyUp(time, key);
    } else {
      bad("unknown event \"" + std::string(kind) + "\" (down, move, up, key, keyup)");
    }
  }
  return ok;
}

}  // namespace engine
