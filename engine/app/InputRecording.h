#pragma once
// InputRecording: everything a run takes from outside, as text, so that the
// run can be played again exactly (`sawdash --record FILE`, then `sawdash
// --replay FILE`). The file opens with how the run began, then one event a
// line, each stamped with the frame (1 = the first) that applied it:
//
//   sawdash-recording 1
//   arg "--autoplay"              # the command line, less the recording's own options
//   clock 1766634572000           # the wall clock at the start, ms since 1970
//   store int "COINS" "11"        # the store at the start, every key
//   1 dt 0.016666668              # the frame time from this frame on
//   1 screen 720 1280 1           # the screen from this frame on: pixels and dpi scale
//   40 down 23133 0 360 512       # a finger: touch device, finger id, screen x y
//   41 move 23133 0 362 512.5
//   45 up 23133 0 362 512.5
//   50 mouse-down 360 512         # the mouse (finger events of the left button)
//   60 key N                      # key N down (keyup N: up)
//   70 lift                       # focus lost: every finger and key comes up
//   80 focus 0                    # the app lost (0) or gained (1) the focus; pause 1 / 0
//   end 6100 9f3a02c4d1e8b7a6     # frames run, and the state hash after the last
//
// Numbers are written so that they read back to the same bits.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputSystem.h"

namespace engine {

struct InputRecording {
  static constexpr int kVersion = 1;

  struct StoredValue {
    std::string type;  ///< "int", "float" or "string", as KeyValueStore::Entries gives it
    std::string key;
    std::string value;
    bool operator==(const StoredValue&) const = default;
  };
  /// What a frame takes from outside besides the devices.
  struct FrameChange {
    enum class Kind { FrameTime, Screen, Focus, Pause };
    int64_t frame = 0;
    Kind kind = Kind::FrameTime;
    float seconds = 0;  ///< FrameTime
    int width = 0, height = 0;
    float dpiScale = 1;  ///< Screen
    bool on = false;     ///< Focus: focused; Pause: paused
    bool operator==(const FrameChange&) const = default;
  };
  struct Input {
    int64_t frame = 0;
    InputSystem::DeviceEvent event;
    bool operator==(const Input&) const = default;
  };

  std::vector<std::string> arguments;
  int64_t clockMs = 0;
  std::vector<StoredValue> store;
  std::vector<FrameChange> changes;  ///< in frame order
  std::vector<Input> inputs;         ///< in frame order
  bool ended = false;                ///< the end line was read (a recording cut short has none)
  int64_t frames = 0;
  std::string hash;

  /// The header lines (version, arguments, clock, store).
  std::string HeaderText() const;
  static std::string ChangeLine(const FrameChange& change);
  static std::string InputLine(const Input& input);
  static std::string EndLine(int64_t frames, std::string_view hash);
  /// The whole file.
  std::string Text() const;

  /// Reads a recording. A line that cannot be read fails the whole read with
  /// "<source>:<line>: <what is wrong>" in `error`: a replay from half a file
  /// would not be the run recorded.
  static bool Parse(std::string_view text, std::string_view source, InputRecording& out, std::string& error);
  static bool Load(const std::filesystem::path& file, InputRecording& out, std::string& error);
};

}  // namespace engine
