/*
 * Converts an input recording to and from a line-based text. Writing puts the header first, then
 * frame changes and input events merged by frame number, then an end line if the run was finished.
 * Parse splits each line into words, checks the version before anything else, handles header words
 * itself and passes numbered lines to ReadFrameLine. Writer and reader share no format table, so a
 * change to a line's layout has to be made on both sides.
 */
#include "engine/app/InputRecording.h"

#include <fmt/format.h>

#include <charconv>
#include <fstream>
#include <optional>
#include <sstream>

namespace engine {

namespace {

using DeviceEvent = InputSystem::DeviceEvent;
using EventKind = DeviceEvent::Kind;
using ChangeKind = InputRecording::FrameChange::Kind;

// Escapes line breaks as well as quotes, because the reader works line by line and a raw newline
// would cut the value in two. Words undoes it: a"b is written as "a\"b" and read back unchanged.
std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += c;
    }
  }
  return out + "\"";
}

// Splits a line into words; a quoted word may hold spaces and escapes, and
// `#` outside quotes starts a comment. False on an unterminated quote.
bool Words(std::string_view line, std::vector<std::string>& words) {
  // The caller reuses one vector for all lines, so the previous line's words must go first.
  words.clear();
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      std::string w;
      for (++i;; ++i) {
        // The line ended before the closing quote. Quoted text cannot continue on the next line.
        if (i >= line.size()) return false;
        if (line[i] == '"') break;
        if (line[i] == '\\' && i + 1 < line.size()) {
          const char e = line[++i];
          w += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
        } else {
          w += line[i];
        }
      }
      // Steps over the closing quote. The word is added even when empty, so a stored value of ""
      // still counts as the fourth word of its line.
      ++i;
      words.push_back(std::move(w));
    } else {
      // A bare word ends at a blank or '#', but not at a quote: ab"c stays one word with the quote
      // in it.
      const size_t end = line.find_first_of(" \t\r#", i);
      words.emplace_back(line.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i));
      i = end == std::string_view::npos ? line.size() : end;
    }
  }
  return true;
}

template <class T>
bool Number(std::string_view text, T& out) {
  // The whole word must be the number. `out` may be changed even on failure, so callers drop the
  // target or give up the parse.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

// Shortest text that reads back to the same float.
std::string F(float v) { return fmt::format("{}", v); }

// These names must match kEvents below, or a written recording could not be read back. Only the
// pointer kinds depend on `mouse`.
const char* EventName(const DeviceEvent& e) {
  switch (e.kind) {
    case EventKind::Down:
      return e.mouse ? "mouse-down" : "down";
    case EventKind::Move:
      return e.mouse ? "mouse-move" : "move";
    case EventKind::Up:
      return e.mouse ? "mouse-up" : "up";
    case EventKind::KeyDown:
      return "key";
    case EventKind::KeyUp:
      return "keyup";
    case EventKind::LiftAll:
      return "lift";
  }
  return "?";
}

struct EventSpelling {
  const char* name;
  EventKind kind;
  bool mouse;
};
// The reader's side of EventName: each name gives back both the kind and the mouse flag, so
// "mouse-up" becomes Up with mouse set.
constexpr EventSpelling kEvents[] = {
    {"down", EventKind::Down, false},      {"move", EventKind::Move, false},
    {"up", EventKind::Up, false},          {"mouse-down", EventKind::Down, true},
    {"mouse-move", EventKind::Move, true}, {"mouse-up", EventKind::Up, true},
    {"key", EventKind::KeyDown, false},    {"keyup", EventKind::KeyUp, false},
    {"lift", EventKind::LiftAll, false},
};

// Reads "<frame> <what> ..." into the recording; an error text, or "".
std::string ReadFrameLine(const std::vector<std::string>& w, int64_t frame, InputRecording& out) {
  // Needs at least two words, which Parse checks before calling. Below, the word count is tested
  // first in each condition, so short-circuiting keeps the later indexes inside the vector.
  const std::string& what = w[1];
  const size_t n = w.size();
  if (what == "dt") {
    InputRecording::FrameChange c{frame, ChangeKind::FrameTime};
    // Written as a negated comparison so that NaN, which from_chars accepts, is refused too. Zero
    // is allowed.
    if (n != 3 || !Number(w[2], c.seconds) || !(c.seconds >= 0)) return "expected '<frame> dt <seconds>'";
    out.changes.push_back(c);
    return "";
  }
  if (what == "screen") {
    InputRecording::FrameChange c{frame, ChangeKind::Screen};
    if (n != 5 || !Number(w[2], c.width) || !Number(w[3], c.height) || !Number(w[4], c.dpiScale) ||
        c.width < 1 || c.height < 1 || !(c.dpiScale > 0))
      return "expected '<frame> screen <width> <height> <dpi scale>'";
    out.changes.push_back(c);
    return "";
  }
  if (what == "focus" || what == "pause") {
    InputRecording::FrameChange c{frame, what == "focus" ? ChangeKind::Focus : ChangeKind::Pause};
    if (n != 3 || (w[2] != "0" && w[2] != "1")) return "expected '<frame> " + what + " 0|1'";
    c.on = w[2] == "1";
    out.changes.push_back(c);
    return "";
  }
  for (const EventSpelling& s : kEvents) {
    if (what != s.name) continue;
    InputRecording::Input in{frame};
    DeviceEvent& e = in.event;
    e.kind = s.kind;
    e.mouse = s.mouse;
    if (s.kind == EventKind::KeyDown || s.kind == EventKind::KeyUp) {
      // The key is looked up only when the word count is right; Key::None means that the name is
      // unknown.
      if (n != 3 || (e.key = KeyFromName(w[2])) == Key::None)
        return "expected '<frame> " + what + " <key name>'";
    } else if (s.kind == EventKind::LiftAll) {
      if (n != 2) return "expected '<frame> lift'";
    } else if (s.mouse) {
      if (n != 4 || !Number(w[2], e.position.x) || !Number(w[3], e.position.y))
        return "expected '<frame> " + what + " <x> <y>'";
    } else if (n != 6 || !Number(w[2], e.device) || !Number(w[3], e.id) || !Number(w[4], e.position.x) ||
               !Number(w[5], e.position.y)) {
      return "expected '<frame> " + what + " <device> <finger> <x> <y>'";
    }
    out.inputs.push_back(in);
    return "";
  }
  return "unknown event '" + what + "'";
}

}  // namespace

// The version line has to come first, since Parse accepts nothing but blank lines and comments
// ahead of it. Arguments and stored values keep their order; the free text among them is quoted.
std::string InputRecording::HeaderText() const {
  std::string out = fmt::format("sawdash-recording {}\n", kVersion);
  for (const std::string& a : arguments) out += "arg " + Quote(a) + "\n";
  out += fmt::format("clock {}\n", clockMs);
  for (const StoredValue& v : store)
    out += "store " + v.type + " " + Quote(v.key) + " " + Quote(v.value) + "\n";
  return out;
}

std::string InputRecording::ChangeLine(const FrameChange& c) {
  switch (c.kind) {
    case ChangeKind::FrameTime:
      return fmt::format("{} dt {}\n", c.frame, F(c.seconds));
    case ChangeKind::Screen:
      return fmt::format("{} screen {} {} {}\n", c.frame, c.width, c.height, F(c.dpiScale));
    case ChangeKind::Focus:
      return fmt::format("{} focus {}\n", c.frame, c.on ? 1 : 0);
    case ChangeKind::Pause:
      return fmt::format("{} pause {}\n", c.frame, c.on ? 1 : 0);
  }
  return "";
}

// Writes just the fields that ReadFrameLine expects for the kind, so anything else set in the
// event is lost on the way through the text.
std::string InputRecording::InputLine(const Input& in) {
  const DeviceEvent& e = in.event;
  switch (e.kind) {
    case EventKind::KeyDown:
    case EventKind::KeyUp:
      return fmt::format("{} {} {}\n", in.frame, EventName(e), KeyName(e.key));
    case EventKind::LiftAll:
      return fmt::format("{} lift\n", in.frame);
    default:
      break;
  }
  if (e.mouse) return fmt::format("{} {} {} {}\n", in.frame, EventName(e), F(e.position.x), F(e.position.y));
  return fmt::format("{} {} {} {} {} {}\n", in.frame, EventName(e), e.device, e.id, F(e.position.x),
                     F(e.position.y));
}

std::string InputRecording::EndLine(int64_t frames, std::string_view hash) {
  return fmt::format("end {} {}\n", frames, hash);
}

std::string InputRecording::Text() const {
  // Changes and inputs of one frame: the changes first, as a replay applies them.
  std::string out = HeaderText();
  // Merges two lists that must each be in frame order already. With changes at frames 1 and 5 and
  // inputs at 3 and 5, the lines come out as change 1, input 3, change 5, input 5; the <= puts the
  // change first on a tie.
  size_t c = 0, i = 0;
  while (c < changes.size() || i < inputs.size()) {
    if (i >= inputs.size() || (c < changes.size() && changes[c].frame <= inputs[i].frame))
      out += ChangeLine(changes[c++]);
    else
      out += InputLine(inputs[i++]);
  }
  // Without an end line the text still parses, and `ended` stays false to show it.
  if (ended) out += EndLine(frames, hash);
  return out;
}

bool InputRecording::Parse(std::string_view text, std::string_view source, InputRecording& out,
                           std::string& error) {
  // Drops whatever `out` held before. After a failure it contains what was read up to the bad
  // line, so it should be used only when true is returned.
  out = InputRecording{};
  std::istringstream in{std::string(text)};
  std::string line;
  std::vector<std::string> w;
  int number = 0;
  bool versioned = false;
  int64_t lastFrame = 0;
  auto fail = [&](const std::string& what) {
    error = fmt::format("{}:{}: {}", source, number, what);
    return false;
  };
  while (std::getline(in, line)) {
    // Counts blank and comment lines too, so the number in an error matches what an editor shows.
    ++number;
    if (!Words(line, w)) return fail("a quoted text is not closed");
    if (w.empty()) continue;
    if (!versioned) {
      int version = 0;
      if (w.size() != 2 || w[0] != "sawdash-recording" || !Number(w[1], version))
        return fail("not a recording (expected 'sawdash-recording " + std::to_string(kVersion) + "')");
      if (version != kVersion)
        return fail(fmt::format("recording version {} (this build reads version {})", version, kVersion));
      versioned = true;
      continue;
    }
    // Reached only by lines with words, so blanks and comments may still follow the end line.
    if (out.ended) return fail("a line after the end line");
    const std::string& head = w[0];
    if (head == "arg") {
      if (w.size() != 2) return fail("expected 'arg \"<option>\"'");
      out.arguments.push_back(w[1]);
    } else if (head == "clock") {
      if (w.size() != 2 || !Number(w[1], out.clockMs)) return fail("expected 'clock <ms since 1970>'");
    } else if (head == "store") {
      if (w.size() != 4 || (w[1] != "int" && w[1] != "float" && w[1] != "string"))
        return fail("expected 'store int|float|string \"<key>\" \"<value>\"'");
      out.store.push_back({w[1], w[2], w[3]});
    } else if (head == "end") {
      // The end may fall on the last event's frame but not before it: after an event in frame 10,
      // "end 10" is accepted and "end 9" is an error.
      if (w.size() != 3 || !Number(w[1], out.frames) || out.frames < lastFrame)
        return fail("expected 'end <frames run> <hash>', frames not before the last event");
      out.hash = w[2];
      out.ended = true;
    } else {
      int64_t frame = 0;
      if (!Number(head, frame) || frame < 1)
        return fail("expected a frame number (1 or more) or a header word");
      // Equal frames are fine, as one frame can hold several events. Text relies on this order
      // when it merges the two lists.
      if (frame < lastFrame)
        return fail(fmt::format("frame {} after frame {}: events must be in frame order", frame, lastFrame));
      if (w.size() < 2) return fail("expected an event after the frame number");
      lastFrame = frame;
      if (std::string what = ReadFrameLine(w, frame, out); !what.empty()) return fail(what);
    }
  }
  // Reached when the text had no lines with words; there is no single line to blame, so the
  // message names only the source.
  if (!versioned) {
    error = std::string(source) + ": empty, not a recording";
    return false;
  }
  return true;
}

bool InputRecording::Load(const std::filesystem::path& file, InputRecording& out, std::string& error) {
  // Binary mode leaves line endings as they are; Words treats '\r' as a blank, so files with CR LF
  // endings parse the same.
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = file.string() + ": cannot be read";
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  return Parse(text.str(), file.string(), out, error);
}

}  // namespace engine
