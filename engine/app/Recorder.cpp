/*
 * Writes a live run to a text file as it plays: Start puts down the header, then frame changes and
 * device events are appended through Write, and Finish adds the end line with the state hash.
 * Device events arrive through a callback set on InputSystem; frame time, screen, focus and pause
 * come from calls made around the frames. Changes are stamped with the coming frame and device
 * events with the current frame count, the same two counts RunReplay uses to hand them back. The
 * wall clock is pinned in Start and let go in Finish.
 */
#include "engine/app/Recorder.h"

#include <chrono>

#include "engine/app/StateHash.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/core/WallClock.h"
#include "engine/input/InputSystem.h"
#include "engine/services/KeyValueStore.h"

namespace engine {

namespace {
// Options that name the recording or where it keeps things, not how it plays.
constexpr const char* kDroppedWithValue[] = {"--record", "--replay", "--data-dir", "--screenshot"};
constexpr const char* kDroppedFlags[] = {"--profile"};
}  // namespace

Recorder::Recorder(Runtime& runtime) : runtime_(runtime) {}

Recorder::~Recorder() {
  // The callback holds `this`, so it is taken off before the recorder goes. After Finish out_ is
  // null, and the file is not closed twice.
  if (InputSystem* input = runtime_.FindSystem<InputSystem>()) input->SetRecorder(nullptr);
  if (out_) std::fclose(out_);
}

std::vector<std::string> Recorder::KeptArguments(const std::vector<std::string>& arguments) {
  std::vector<std::string> kept;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    // Cutting at '=' lets "--record=a.txt" match by name as one word; "--record" followed by
    // "a.txt" skips the next word as well.
    const std::string name = a.substr(0, a.find('='));
    bool dropped = false;
    for (const char* d : kDroppedWithValue)
      if (name == d) {
        dropped = true;
        if (name.size() == a.size()) ++i;  // "--record FILE": the value is the next word
      }
    for (const char* d : kDroppedFlags) dropped = dropped || a == d;
    if (!dropped) kept.push_back(a);
  }
  return kept;
}

std::string Recorder::EndHash(Runtime& rt) {
  StateHash h;
  h.AddScene(rt).AddStore(rt.System<KeyValueStore>());
  return h.Hex();
}

bool Recorder::Start(const std::filesystem::path& file, const AppOptions& options) {
  if (out_) return true;
  file_ = file;
  out_ = std::fopen(file.string().c_str(), "wb");
  if (!out_) {
    Log::Error(file.string() + ": the recording cannot be written");
    return false;
  }
  using namespace std::chrono;
  // Cut to milliseconds before pinning, so that the run sees exactly the time the header can hold.
  const auto now = time_point_cast<milliseconds>(WallClock::Clock::now());
  WallClock::Pin(now);

  InputRecording header;
  header.arguments = KeptArguments(options.arguments);
  header.clockMs = now.time_since_epoch().count();
  for (const KeyValueStore::Entry& e : runtime_.System<KeyValueStore>().Entries())
    header.store.push_back({e.type, e.key, e.value});
  Write(header.HeaderText());
  runtime_.System<InputSystem>().SetRecorder([this](const InputSystem::DeviceEvent& e) {
    Write(InputRecording::InputLine({runtime_.time().frameCount, e}));
  });
  Log::Info("Recording the run's input to " + file.string());
  return !failed_;
}

void Recorder::Write(const std::string& line) {
  // After the first short write nothing more goes out, so no later event can follow a gap.
  if (!out_ || failed_) return;
  if (std::fwrite(line.data(), 1, line.size(), out_) != line.size()) {
    failed_ = true;
    Log::Error(file_.string() + ": the recording could not be written in full");
  }
}

void Recorder::Change(InputRecording::FrameChange change) { Write(InputRecording::ChangeLine(change)); }

void Recorder::BeforeFrame(float seconds) {
  if (!out_) return;
  const int64_t frame = runtime_.time().frameCount + 1;
  // Compared exactly and written only on a change: times of 1/60, 1/60, 1/30 give lines for frames
  // 1 and 3. The flag gets the first time written even if it is 0.
  if (!haveFrameTime_ || seconds != frameTime_) {
    haveFrameTime_ = true;
    frameTime_ = seconds;
    InputRecording::FrameChange c{frame, InputRecording::FrameChange::Kind::FrameTime};
    c.seconds = seconds;
    Change(c);
  }
  if (Screen::width() != width_ || Screen::height() != height_ || Screen::dpiScale() != dpi_) {
    width_ = Screen::width();
    height_ = Screen::height();
    dpi_ = Screen::dpiScale();
    InputRecording::FrameChange c{frame, InputRecording::FrameChange::Kind::Screen};
    c.width = width_;
    c.height = height_;
    c.dpiScale = dpi_;
    Change(c);
  }
  // A crash later in the frame still leaves everything up to it on disk.
  if (out_) std::fflush(out_);
}

void Recorder::Focus(bool focused) {
  InputRecording::FrameChange c{runtime_.time().frameCount + 1, InputRecording::FrameChange::Kind::Focus};
  c.on = focused;
  Change(c);
}

void Recorder::Pause(bool paused) {
  InputRecording::FrameChange c{runtime_.time().frameCount + 1, InputRecording::FrameChange::Kind::Pause};
  c.on = paused;
  Change(c);
}

bool Recorder::Finish() {
  if (!out_) return false;
  runtime_.System<InputSystem>().SetRecorder(nullptr);
  const std::string hash = EndHash(runtime_);
  Write(InputRecording::EndLine(runtime_.time().frameCount, hash));
  // fclose writes out what is still buffered, so its result counts too. It stands first so that
  // the file is closed even after a failed write.
  const bool ok = std::fclose(out_) == 0 && !failed_;
  out_ = nullptr;
  WallClock::Unpin();
  if (ok)
    Log::Infof("Recorded {} frames to {} (hash {})", runtime_.time().frameCount, file_.string(), hash);
  else
    Log::Error(file_.string() + ": the recording could not be written in full");
  return ok;
}

}  // namespace engine
