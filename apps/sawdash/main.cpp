// sawdash: the game in a window, or headless (--headless) for tests and bots.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "apps/sawdash/Reports.h"
#include "engine/app/Bootstrap.h"
#include "engine/app/CommandLine.h"
#include "engine/app/HeadlessLoop.h"
#include "engine/app/InputRecording.h"
#include "engine/app/Recorder.h"
#include "engine/app/Replay.h"
#include "engine/app/WindowLoop.h"
#include "engine/core/Runtime.h"
#include "engine/services/KeyValueStore.h"

namespace {

// The kill test (make kill-test) sets SAWDASH_KILL_AT_STORE_WRITE=K: the
// game then traces every store write on stderr, one line each,
//   store-write <TAB> number <TAB> batch <TAB> set|delete <TAB> key <TAB> value
// and kills itself (SIGKILL, as a phone's task killer would) at the K-th
// write, before that write happens; K = 0 only traces. Only this executable
// reads the variable: the store knows nothing of it, tests never see it.
constexpr const char* kKillAtStoreWrite = "SAWDASH_KILL_AT_STORE_WRITE";

void InstallKillHook(engine::KeyValueStore& store) {
  const char* text = std::getenv(kKillAtStoreWrite);
  if (!text || !*text) return;
  char* end = nullptr;
  const long long killAt = std::strtoll(text, &end, 10);
  if (*end || killAt < 0) {
    std::fprintf(stderr, "sawdash: %s=%s is not a write number; ignored\n", kKillAtStoreWrite, text);
    return;
  }
  store.SetWriteHook([killAt](const engine::KeyValueStore::WriteEvent& e) {
    std::fprintf(stderr, "store-write\t%lld\t%lld\t%s\t%s\t%s\n", static_cast<long long>(e.number),
                 static_cast<long long>(e.batch), e.deletion ? "delete" : "set", std::string(e.key).c_str(),
                 std::string(e.value).c_str());
    std::fflush(stderr);
    if (e.number == killAt) std::raise(SIGKILL);
    return true;
  });
}

}  // namespace

namespace {

// A replay's options are the recording's: only --headless (a replay always
// is) and --profile may go with --replay.
bool OnlyReplayOptions(const engine::AppOptions& o) {
  for (size_t i = 0; i < o.arguments.size(); ++i) {
    const std::string& a = o.arguments[i];
    if (a == "--headless" || a == "--profile" || a.rfind("--replay=", 0) == 0) continue;
    if (a == "--replay") {
      ++i;
      continue;
    }
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  auto parsed = engine::ParseCommandLine(argc, argv);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "sawdash: %s\n%s", parsed.error.c_str(), engine::UsageText().c_str());
    return 2;
  }
  engine::AppOptions options = parsed.options;
  if (options.help) {
    std::printf("%s", engine::UsageText().c_str());
    return 0;
  }
  if (options.checkContent) return engine::CheckContent(options);
  if (options.dumpPrefs) return engine::DumpPrefs(options);

  if (options.levelReport || options.economyLevels > 0) {
    // Reports play headless whatever else was asked.
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return options.levelReport ? RunLevelReport(options) : RunEconomy(options);
  }

  engine::InputRecording recording;
  if (!options.replayPath.empty()) {
    std::string error;
    if (!OnlyReplayOptions(options)) {
      std::fprintf(stderr,
                   "sawdash: --replay: the run's options come from the recording; only --headless and "
                   "--profile go with it\n");
      return 2;
    }
    if (!engine::InputRecording::Load(options.replayPath, recording, error) ||
        !engine::PrepareReplay(recording, parsed.options, options, error)) {
      std::fprintf(stderr, "sawdash: %s\n", error.c_str());
      return 2;
    }
  }

  if (options.headless) {
    // No sound is needed headless: the null devices keep the audio libraries
    // from probing sound cards (and printing about it).
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  int status = 0;
  try {
    engine::Runtime rt;
    InstallKillHook(rt.System<engine::KeyValueStore>());
    if (!engine::StartUp(rt, options)) {
      engine::RemoveReplayFolder(options);
      return 1;
    }
    rt.profile().SetEnabled(options.profile);
    if (!options.replayPath.empty())
      status = engine::RunReplay(rt, recording, options);
    else if (!options.headless)
      status = engine::RunWindowed(rt, options);
    else if (!options.screenshotPath.empty())
      status = engine::RunScreenshot(rt, options);  // offscreen GL, no window shown
    else
      status = engine::RunHeadless(rt, options);
    if (engine::Recorder* recorder = rt.FindSystem<engine::Recorder>(); recorder && !recorder->Finish())
      status = status ? status : 1;
    if (options.profile) std::printf("%s", rt.profile().Report().c_str());
    rt.Shutdown();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sawdash: fatal: %s\n", e.what());
    status = 1;
  }
  engine::RemoveReplayFolder(options);
  return status;
}
