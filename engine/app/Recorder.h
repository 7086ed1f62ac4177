#pragma once
// Recorder: writes a live run's input to a recording (InputRecording.h) as it
// happens, so that a run cut short by a crash still leaves its input behind.
// A Runtime system: StartUp starts it for --record, the frame loops tell it
// each frame's time and the window's focus and pause notices, and the
// executable finishes it after the last frame.
//
// While recording, the wall clock is pinned (WallClock.h): the run and its
// replay meet the same dates.
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/app/CommandLine.h"
#include "engine/app/InputRecording.h"

namespace engine {

class Runtime;

class Recorder {
 public:
  explicit Recorder(Runtime& runtime);
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  /// Opens `file` and writes how the run begins: its options (less the
  /// recording's own), the wall clock and the open store. Call before the
  /// first scene loads. False, with an error naming the file, when it cannot
  /// be written.
  bool Start(const std::filesystem::path& file, const AppOptions& options);
  bool Recording() const { return out_ != nullptr; }

  /// Before each frame, with the time it will be given.
  void BeforeFrame(float seconds);
  /// The window's focus and pause notices, as they reach the runtime.
  void Focus(bool focused);
  void Pause(bool paused);
  /// Writes the end line (frames run, the state hash now) and closes the
  /// file. False when the file could not be written in full.
  bool Finish();

  /// The options a recording keeps: `arguments` less --record, --replay,
  /// --data-dir, --profile and --screenshot (with their values).
  static std::vector<std::string> KeptArguments(const std::vector<std::string>& arguments);
  /// The state hash a recording ends with: every object's position and the store.
  static std::string EndHash(Runtime& runtime);

 private:
  void Write(const std::string& line);
  void Change(InputRecording::FrameChange change);

  Runtime& runtime_;
  std::FILE* out_ = nullptr;
  std::filesystem::path file_;
  bool failed_ = false;
  bool haveFrameTime_ = false;
  float frameTime_ = 0;
  int width_ = 0, height_ = 0;
  float dpi_ = 0;
};

}  // namespace engine
