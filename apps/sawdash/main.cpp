// sawdash: the game in a window, or headless (--headless) for tests and bots.
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "apps/sawdash/Reports.h"
#include "engine/app/Bootstrap.h"
#include "engine/app/CommandLine.h"
#include "engine/app/HeadlessLoop.h"
#include "engine/app/WindowLoop.h"
#include "engine/core/Runtime.h"

int main(int argc, char** argv) {
  auto parsed = engine::ParseCommandLine(argc, argv);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "sawdash: %s\n%s", parsed.error.c_str(), engine::UsageText().c_str());
    return 2;
  }
  const engine::AppOptions& options = parsed.options;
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

  if (options.headless) {
    // No sound is needed headless: the null devices keep the audio libraries
    // from probing sound cards (and printing about it).
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  try {
    engine::Runtime rt;
    if (!engine::StartUp(rt, options)) return 1;
    int status = 0;
    if (!options.headless)
      status = engine::RunWindowed(rt, options);
    else if (!options.screenshotPath.empty())
      status = engine::RunScreenshot(rt, options);  // offscreen GL, no window shown
    else
      status = engine::RunHeadless(rt, options);
    rt.Shutdown();
    return status;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sawdash: fatal: %s\n", e.what());
    return 1;
  }
}
