#pragma once
// The engine log. Game code writes fixed texts ("Game Started GManager");
// tests capture lines with LogCapture and inspect them.
#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/History.h"

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  static void Debug(std::string_view text) { Write(LogLevel::Debug, text); }
  static void Info(std::string_view text) { Write(LogLevel::Info, text); }
  static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void Error(std::string_view text) { Write(LogLevel::Error, text); }

  template <class... A>
  static void Infof(fmt::format_string<A...> f, A&&... a) {
    Info(fmt::format(f, std::forward<A>(a)...));
  }
  template <class... A>
  static void Warningf(fmt::format_string<A...> f, A&&... a) {
    Warning(fmt::format(f, std::forward<A>(a)...));
  }
  template <class... A>
  static void Debugf(fmt::format_string<A...> f, A&&... a) {
    Debug(fmt::format(f, std::forward<A>(a)...));
  }

  static void Write(LogLevel level, std::string_view text);
  /// Lines below this level are not printed to stderr (captures still see them). Default: Info.
  static void SetConsoleLevel(LogLevel level);
  static LogLevel ConsoleLevel();
};

/// While alive, records every log line (all levels), the newest `capacity`
/// of them. Nestable; not thread-safe (the game is single-threaded).
class LogCapture {
 public:
  static constexpr size_t kDefaultCapacity = 100000;
  explicit LogCapture(size_t capacity = kDefaultCapacity);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const History<LogLine>& Lines() const { return lines_; }
  /// Number of lines whose text equals `text` exactly (any level unless given).
  int Count(std::string_view text) const;
  int Count(LogLevel level, std::string_view text) const;
  /// Number of lines containing `fragment`.
  int CountContaining(std::string_view fragment) const;
  /// Also print to the console while capturing (off by default).
  void SetEcho(bool echo) { echo_ = echo; }
  bool Echo() const { return echo_; }
  void Clear() { lines_.clear(); }

 private:
  friend class Log;
  History<LogLine> lines_;
  bool echo_ = false;
};

}  // namespace engine
