/*
 * Turns a recording back into a run and checks how it ends. PrepareReplay builds the options, a
 * scratch folder with the recorded store and the pinned clock; RunReplay steps a runtime started
 * with those options; RemoveReplayFolder clears the folder away. Two cursors walk the recording:
 * changes are applied before each frame, and device events go to InputSystem through the source
 * set on it. Both lists must be in frame order, as the cursors only move forward.
 */
#include "engine/app/Replay.h"

#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>

#include "engine/app/Bootstrap.h"
#include "engine/app/Recorder.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/core/WallClock.h"
#include "engine/input/InputSystem.h"
#include "engine/services/KeyValueStore.h"

namespace engine {

namespace {

constexpr const char* kScratchPrefix = "sawdash-replay-";

// True only when the whole text is one number that fits T: "1.5" read as an int stops at the dot
// and fails, and so do "" and "12x".
template <class T>
bool Number(const std::string& text, T& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

bool SeedStore(const InputRecording& recording, const std::filesystem::path& file, std::string& error) {
  KeyValueStore store;
  if (!store.Open(file)) {
    error = file.string() + ": the replay's store cannot be made";
    return false;
  }
  for (const InputRecording::StoredValue& v : recording.store) {
    int i = 0;
    float f = 0;
    if (v.type == "int" && Number(v.value, i)) {
      store.SetInt(v.key, i);
    } else if (v.type == "float" && Number(v.value, f)) {
      store.SetFloat(v.key, f);
    } else if (v.type == "string") {
      store.SetString(v.key, v.value);
    } else {
      // Reached for an unknown type and also for a number that does not parse: type int with value
      // "1.5" fails the first test and matches no other.
      error = "store value '" + v.key + "': '" + v.value + "' is not of type " + v.type;
      return false;
    }
  }
  return true;
}

}  // namespace

bool PrepareReplay(const InputRecording& recording, const AppOptions& given, AppOptions& options,
                   std::string& error) {
  ParsedCommandLine parsed = ParseCommandLine(recording.arguments);
  if (!parsed.error.empty()) {
    error = given.replayPath.string() + ": its options: " + parsed.error;
    return false;
  }
  options = parsed.options;
  options.headless = true;
  // Only the replay path and the profile switch come from the caller's command line; the rest is
  // the recorded run's, with no recording or screenshot made.
  options.replayPath = given.replayPath;
  options.profile = given.profile;
  options.recordPath.clear();
  options.screenshotPath.clear();
  std::error_code ec;
  // The process id and clock ticks in the name keep replays that run side by side out of each
  // other's folder.
  options.dataDir = std::filesystem::temp_directory_path(ec) /
                    (kScratchPrefix + std::to_string(getpid()) + "-" +
                     std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::filesystem::create_directories(options.dataDir, ec);
  if (ec) {
    error = options.dataDir.string() + ": the replay's data folder cannot be made: " + ec.message();
    return false;
  }
  if (!SeedStore(recording, StoreFile(options.dataDir), error)) {
    error = given.replayPath.string() + ": " + error;
    RemoveReplayFolder(options);
    return false;
  }
  using namespace std::chrono;
  // Pinned last, so a return with an error leaves the clock as it was.
  WallClock::Pin(WallClock::Clock::time_point(
      duration_cast<WallClock::Clock::duration>(milliseconds(recording.clockMs))));
  return true;
}

void RemoveReplayFolder(const AppOptions& options) {
  // Only a folder this file made: never a data folder the player named.
  if (options.replayPath.empty() || options.dataDir.filename().string().rfind(kScratchPrefix, 0) != 0) return;
  std::error_code ec;
  std::filesystem::remove_all(options.dataDir, ec);
}

int RunReplay(Runtime& rt, const InputRecording& rec, const AppOptions& options) {
  auto& input = rt.System<InputSystem>();
  size_t nextInput = 0, nextChange = 0;
  // Hands over everything due by the current frame count. With events at frames 40, 41 and 41,
  // count 40 yields one and count 41 the other two.
  input.SetReplaySource([&](std::vector<InputSystem::DeviceEvent>& out) {
    const int64_t frame = rt.time().frameCount;
    while (nextInput < rec.inputs.size() && rec.inputs[nextInput].frame <= frame)
      out.push_back(rec.inputs[nextInput++].event);
  });
  const int64_t lastEvent = std::max(rec.inputs.empty() ? 0 : rec.inputs.back().frame,
                                     rec.changes.empty() ? 0 : rec.changes.back().frame);
  // A recording cut short has no frame total, so it plays up to its last event or change.
  const int64_t end = rec.ended ? rec.frames : lastEvent;
  // Holds only until the first FrameTime change, which a Recorder writes for its first frame.
  float dt = 1.0f / options.fps;
  int64_t ran = 0;
  while (ran < end && !rt.QuitRequested()) {
    const int64_t frame = rt.time().frameCount + 1;
    // Changes carry the number of the frame they precede, hence the + 1 above. They are applied in
    // file order before Frame, as the window loop does with live notices.
    for (; nextChange < rec.changes.size() && rec.changes[nextChange].frame <= frame; ++nextChange) {
      const InputRecording::FrameChange& c = rec.changes[nextChange];
      using K = InputRecording::FrameChange::Kind;
      switch (c.kind) {
        case K::FrameTime:
          dt = c.seconds;
          break;
        case K::Screen:
          Screen::Set(c.width, c.height, c.dpiScale);
          break;
        case K::Focus:
          rt.NotifyFocus(c.on);
          break;
        case K::Pause:
          rt.NotifyPause(c.on);
          break;
      }
    }
    rt.Frame(dt);
    ++ran;
  }
  // The source refers to this function's locals, so it must be gone before the return.
  input.SetReplaySource(nullptr);

  const std::string hash = Recorder::EndHash(rt);
  const std::string name = options.replayPath.string();
  int status = 0;
  if (!rec.ended) {
    // Exit status stays 0 here: without an end line there is no hash to differ from.
    std::printf("replay: %lld frames, hash=%s; %s was cut short, nothing to compare with\n",
                static_cast<long long>(ran), hash.c_str(), name.c_str());
  } else if (ran == rec.frames && hash == rec.hash) {
    std::printf("replay: %lld frames, hash=%s, as recorded\n", static_cast<long long>(ran), hash.c_str());
  } else {
    std::printf("replay: %lld frames, hash=%s; %s recorded %lld frames, hash=%s: the run went otherwise\n",
                static_cast<long long>(ran), hash.c_str(), name.c_str(), static_cast<long long>(rec.frames),
                rec.hash.c_str());
    status = 1;
  }
  std::fflush(stdout);
  return status;
}

}  // namespace engine
