#pragma once
// The executable's options. Parsing never exits: the caller prints the error
// and the usage text and exits with status 2.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/ui/AdOverlay.h"

namespace engine {

struct AppOptions {
  bool headless = false;
  bool help = false;
  bool checkContent = false;  ///< validate every content file and exit
  bool dumpPrefs = false;     ///< print the stored values and exit
  bool autoplay = false;      ///< a bot plays (headless runs)
  bool gles = false;          ///< ask for OpenGL ES 3.0 instead of GL 3.3 core
  int frames = 0;             ///< frames to run (0: the default); with autoplay, a cap per level (0: none)
  int levels = 0;             ///< levels the bot plays before quitting; 0: no limit
  float tapRate = kDefaultTapRate;  ///< the bot's taps per second in a boss fight
  float fps = 60;                   ///< headless frame rate (fixed frame time 1/fps)
  /// --fps-cap: the window draws at most this many frames per second, vsync
  /// off (for measurements); 0: no limit at all. Unset (negative): vsync.
  float fpsCap = -1;
  uint64_t seed = 1;
  int width = 720;
  int height = 1280;
  std::filesystem::path dataDir;  ///< empty: DefaultDataDir()
  std::filesystem::path screenshotPath;
  std::filesystem::path contentDir;  ///< empty: the project's content/
  ui::AdOverlayOptions ads;          ///< --ads=ready|none, --ads-reward=earned|skipped
  bool adsRewardGiven = false;       ///< headless runs without it (and without the bot) skip rewarded videos
  bool profile = false;              ///< print the per-phase frame profile at the end
  std::filesystem::path recordPath;  ///< write the run's input there (--record)
  std::filesystem::path replayPath;  ///< play that recording back headless (--replay)
  std::vector<std::string> arguments;  ///< the command line as given (recordings keep it)
  bool levelReport = false;            ///< play every shipped level with the bot over seeds, report, exit
  bool reportRuns = false;             ///< with levelReport: a line per run as well
  int economyLevels = 0;               ///< > 0: the bot plays this many levels, buying start levels
  int jobs = 0;                        ///< runs of the level report at once; 0: one per core
  std::filesystem::path reportDoc;     ///< also write the report's numbers into this Markdown file

  static constexpr int kDefaultHeadlessFrames = 300;
  /// Fast enough to beat a boss in its 6-s window.
  static constexpr float kDefaultTapRate = 8.0f;
};

struct ParsedCommandLine {
  AppOptions options;
  std::string error;  ///< empty when the command line was understood
};

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);
ParsedCommandLine ParseCommandLine(int argc, const char* const* argv);
/// The usage text, one option per line.
std::string UsageText();
/// $XDG_DATA_HOME/sawdash, else ~/.local/share/sawdash, else ./sawdash-data.
std::filesystem::path DefaultDataDir();

}  // namespace engine
