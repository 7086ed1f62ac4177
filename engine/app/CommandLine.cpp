/*
 * Turns the program's arguments into an AppOptions, driven by two tables: flags that set a bool,
 * and options whose lambda checks and stores a value. ParseCommandLine walks the arguments once,
 * looks each name up in both tables and hands what neither knows to the ad overlay's own parser.
 * Errors travel as text, with empty meaning success, and the first one ends the parse. UsageText
 * prints the same tables, so a new table entry is parsed and documented in one step.
 */
#include "engine/app/CommandLine.h"

#include <charconv>
#include <cstdlib>
#include <functional>
#include <string_view>

namespace engine {

namespace {

// A partial match still writes `out` ("60fps" leaves 60 there and returns false), so callers parse
// into a local and copy it only on success. from_chars ignores the locale and accepts neither
// leading blanks nor a plus sign; a number too large for T fails through `ec`.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
  // The whole text must be the number: "60fps" is an error, not 60.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

struct ValueOption {
  const char* name;
  const char* metavar;
  const char* help;
  // Must leave the options untouched when it returns an error; the text goes to the user as it is,
  // so it names the option itself.
  std::function<std::string(AppOptions&, std::string_view)> apply;  // returns an error or ""
};

struct FlagOption {
  const char* name;
  const char* help;
  // A pointer to member lets one loop set whichever bool the entry names. A flag can only be
  // switched on, so each field has to default to false.
  bool AppOptions::*field;
};

const std::vector<FlagOption>& Flags() {
  static const std::vector<FlagOption> flags = {
      {"--headless", "run without a window (fixed frame time, no sound needed)", &AppOptions::headless},
      {"--autoplay", "a bot plays the levels", &AppOptions::autoplay},
      {"--check-content", "validate every content file, report problems, exit", &AppOptions::checkContent},
      {"--dump-prefs", "print the stored values and exit", &AppOptions::dumpPrefs},
      {"--gles", "use OpenGL ES 3.0 instead of OpenGL 3.3 core", &AppOptions::gles},
      {"--help", "show this text", &AppOptions::help},
      {"--profile", "print the time each phase of the frame takes, at the end", &AppOptions::profile},
      {"--level-report", "the bot plays every level over 5 seeds, steering and not; a line per level",
       &AppOptions::levelReport},
      {"--report-runs", "with --level-report: a line per run as well", &AppOptions::reportRuns},
  };
  return flags;
}

// T is deduced from the field and from both bounds, so they must agree: a float field needs 0.0f,
// not 0. Both bounds are allowed values, and `out` keeps its default when the text is refused.
template <class T>
std::string Ranged(std::string_view name, std::string_view text, T& out, T lo, T hi) {
  T v{};
  // Written so that NaN, which from_chars accepts and no comparison holds, is out of range.
  if (!ParseNumber(text, v) || !(v >= lo && v <= hi))
    return std::string(name) + ": expected a number from " + std::to_string(lo) + " to " +
           std::to_string(hi) + ", got '" + std::string(text) + "'";
  out = v;
  return "";
}

const std::vector<ValueOption>& Values() {
  static const std::vector<ValueOption> values = {
      {"--frames", "N",
       "run N frames, then quit (headless default: 300); with --autoplay, the most frames one level may take",
       [](AppOptions& o, std::string_view v) { return Ranged("--frames", v, o.frames, 0, 100000000); }},
      {"--frame", "N", "with --screenshot: the frame to capture (default 30)",
       [](AppOptions& o, std::string_view v) { return Ranged("--frame", v, o.frames, 1, 100000000); }},
      {"--size", "WxH", "window or screenshot size (default 720x1280, portrait)",
       [](AppOptions& o, std::string_view v) {
         // Splits at the first 'x': "720x1280" gives w = 720 and h = 1280. "720x1280x2" fails
         // because "1280x2" is not wholly a number. Width and height are stored together only
         // after both passed, so a bad height cannot leave a new width behind.
         const auto x = v.find('x');
         int w = 0, h = 0;
         if (x == std::string_view::npos || !ParseNumber(v.substr(0, x), w) ||
             !ParseNumber(v.substr(x + 1), h) || w < 64 || h < 64 || w > 16384 || h > 16384)
           return "--size: expected WxH from 64x64 to 16384x16384, got '" + std::string(v) + "'";
         o.width = w;
         o.height = h;
         return std::string();
       }},
      {"--levels", "N", "with --autoplay: quit after N levels (default: no limit)",
       [](AppOptions& o, std::string_view v) { return Ranged("--levels", v, o.levels, 0, 100000); }},
      {"--tap-rate", "R",
       "with --autoplay: the bot's taps per second in a boss fight (default 8; 0 never taps)",
       [](AppOptions& o, std::string_view v) { return Ranged("--tap-rate", v, o.tapRate, 0.0f, 30.0f); }},
      {"--economy", "N", "the bot plays N levels, buying start levels; coins per level, then exit",
       [](AppOptions& o, std::string_view v) { return Ranged("--economy", v, o.economyLevels, 1, 10000); }},
      {"--jobs", "N", "with --level-report: runs at once (default: one per core)",
       [](AppOptions& o, std::string_view v) { return Ranged("--jobs", v, o.jobs, 1, 256); }},
      {"--report-doc", "FILE", "with --level-report or --economy: also write the numbers into FILE",
       [](AppOptions& o, std::string_view v) {
         if (v.empty()) return std::string("--report-doc: expected a file name");
         o.reportDoc = std::filesystem::path(v);
         return std::string();
       }},
      {"--fps", "F", "headless frame rate (default 60)",
       [](AppOptions& o, std::string_view v) { return Ranged("--fps", v, o.fps, 1.0f, 1000.0f); }},
      {"--fps-cap", "F",
       "window: at most F frames per second, vsync off; 0: no limit (default: vsync, and never faster than "
       "the display even where the driver ignores vsync)",
       [](AppOptions& o, std::string_view v) { return Ranged("--fps-cap", v, o.fpsCap, 0.0f, 1000.0f); }},
      {"--seed", "S", "seed of the random source (default 1)",
       [](AppOptions& o, std::string_view v) {
         // Parsed as unsigned 64-bit, so "-1" is an error rather than a huge seed.
         uint64_t s = 0;
         if (!ParseNumber(v, s)) return "--seed: expected a whole number, got '" + std::string(v) + "'";
         o.seed = s;
         return std::string();
       }},
      {"--width", "W", "window width (default 720)",
       [](AppOptions& o, std::string_view v) { return Ranged("--width", v, o.width, 64, 16384); }},
      {"--height", "H", "window height (default 1280)",
       [](AppOptions& o, std::string_view v) { return Ranged("--height", v, o.height, 64, 16384); }},
      {"--data-dir", "DIR",
       "where the game keeps its data (default $XDG_DATA_HOME/sawdash, else ~/.local/share/sawdash)",
       [](AppOptions& o, std::string_view v) {
         if (v.empty()) return std::string("--data-dir: expected a folder");
         o.dataDir = std::filesystem::path(v);
         return std::string();
       }},
      {"--content", "DIR", "content folder (default: the project's content/)",
       [](AppOptions& o, std::string_view v) {
         if (v.empty()) return std::string("--content: expected a folder");
         o.contentDir = std::filesystem::path(v);
         return std::string();
       }},
      {"--screenshot", "FILE", "render offscreen and write the last frame as PNG",
       [](AppOptions& o, std::string_view v) {
         if (v.empty()) return std::string("--screenshot: expected a file name");
         o.screenshotPath = std::filesystem::path(v);
         return std::string();
       }},
      {"--record", "FILE", "write every input event of the run to FILE (for --replay)",
       [](AppOptions& o, std::string_view v) {
         if (v.empty()) return std::string("--record: expected a file name");
         o.recordPath = std::filesystem::path(v);
         return std::string();
       }},
      {"--replay", "FILE", "play a recorded run back headless; fails if it ends otherwise",
       [](AppOptions& o, std::string_view v) {
         if (v.empty()) return std::string("--replay: expected a file name");
         o.replayPath = std::filesystem::path(v);
         return std::string();
       }},
  };
  return values;
}

}  // namespace

// Reads from left to right, so a repeated option overrides the earlier one: "--frames=10 --frames
// 20" leaves 20. --frames and --frame share one field and override each other the same way. After
// an error the options hold only what came before it.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  ParsedCommandLine out;
  // Stored before parsing, so the raw arguments are there even when an error cuts the loop short.
  out.options.arguments = args;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    std::string_view inlineValue;
    bool hasInline = false;
    // Splits at the first '=' only, so a value may contain more of them: "--record=a=b.txt" names
    // the file "a=b.txt".
    if (auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      inlineValue = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      // Kept apart from the value because "--seed=" has an inline value that is empty. Testing the
      // text alone would take the next argument as the seed.
      hasInline = true;
    }
    bool known = false;
    for (const auto& f : Flags()) {
      if (arg != f.name) continue;
      known = true;
      // "--headless=0" is refused; otherwise it would switch the flag on, against what it says.
      if (hasInline) {
        out.error = std::string(f.name) + ": takes no value";
        return out;
      }
      out.options.*f.field = true;
    }
    for (const auto& v : Values()) {
      if (arg != v.name) continue;
      known = true;
      std::string_view value = inlineValue;
      if (!hasInline) {
        if (i + 1 >= args.size()) {
          out.error = std::string(v.name) + ": expected " + v.metavar;
          return out;
        }
        // Advancing `i` here keeps the outer loop from reading the value as an option of its own.
        value = args[++i];
      }
      if (auto err = v.apply(out.options, value); !err.empty()) {
        out.error = err;
        return out;
      }
    }
    if (!known) {
      // The ad parser gets the whole argument, since `arg` has lost its "=value" part by now. `i`
      // still points at that argument, because it moves only when a table entry matched.
      std::string adError;
      if (ui::AdOverlayOptions::ParseArgument(args[i], out.options.ads, adError) && adError.empty()) {
        // Noted separately because the stored ad options alone don't tell an explicit choice from
        // the default.
        if (args[i].starts_with("--ads-reward")) out.options.adsRewardGiven = true;
        continue;
      }
      // An ad option with a bad value reports the ad parser's own message; only an argument that
      // it has no message for counts as unknown.
      out.error = adError.empty() ? "unknown option '" + std::string(args[i]) + "'" : adError;
      return out;
    }
  }
  return out;
}

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv) {
  std::vector<std::string> args;
  // argv[0] is the program's name, not an option. With argc 0 or 1 the list stays empty and the
  // defaults apply.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return ParseCommandLine(args);
}

std::string UsageText() {
  std::string text = "usage: sawdash [options]\n";
  auto line = [&text](std::string left, const char* help) {
    // Pads the left column to 22 characters but keeps at least one blank after longer names:
    // "--headless" grows from 10 to 22, while "--ads-reward=earned|skipped" with its 27 becomes 28
    // and pushes its help text right.
    left.resize(std::max<size_t>(left.size() + 1, 22), ' ');
    text += "  " + left + help + "\n";
  };
  for (const auto& f : Flags()) line(f.name, f.help);
  for (const auto& v : Values()) line(std::string(v.name) + " " + v.metavar, v.help);
  // The ad options are in neither table, so their help is written by hand and has to follow their
  // parser.
  line("--ads=ready|none", "whether full-screen ads are available (default ready)");
  line("--ads-reward=earned|skipped",
       "scripted ad outcome (default: the player closes them; headless runs without --autoplay: skipped; the "
       "bot closes its own)");
  return text;
}

std::filesystem::path DefaultDataDir() {
  // A variable that is set but empty counts as unset; otherwise the path would become the relative
  // "sawdash" under the current folder.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return std::filesystem::path(xdg) / "sawdash";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "sawdash";
  return std::filesystem::current_path() / "sawdash-data";
}

}  // namespace engine
