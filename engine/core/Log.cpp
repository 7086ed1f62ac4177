/*
 * Sends each line to the live captures first and then to stderr, subject to the console level.
 * Captures enter their own address in g_captures when built and remove it when destroyed, so a
 * capture must stay at one address for its lifetime.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace engine {
namespace {
LogLevel g_consoleLevel = LogLevel::Info;
std::vector<LogCapture*> g_captures;

const char* Prefix(LogLevel l) {
  switch (l) {
    case LogLevel::Debug:
      return "debug";
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "";
}
}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
  bool quiet = false;
  for (LogCapture* c : g_captures) {
    c->lines_.push_back({level, std::string(text)});
    // One capture without echo silences the console, even if another one asks for echo.
    quiet = quiet || !c->echo_;
  }
  if (quiet || level < g_consoleLevel) return;
  // A string_view needn't end in a null character, hence the explicit length.
  std::fprintf(stderr, "[%s] %.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
}

void Log::SetConsoleLevel(LogLevel level) { g_consoleLevel = level; }
LogLevel Log::ConsoleLevel() { return g_consoleLevel; }

LogCapture::LogCapture(size_t capacity) : lines_(capacity) { g_captures.push_back(this); }
LogCapture::~LogCapture() {
  // Removed by value, so captures may end in any order.
  g_captures.erase(std::remove(g_captures.begin(), g_captures.end(), this), g_captures.end());
}

// Sees only lines still held: with capacity 2, after "a", "b", "c" the count of "a" is 0.
int LogCapture::Count(std::string_view text) const {
  return static_cast<int>(
      std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text == text; }));
}
int LogCapture::Count(LogLevel level, std::string_view text) const {
  return static_cast<int>(std::count_if(
      lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.level == level && l.text == text; }));
}
int LogCapture::CountContaining(std::string_view f) const {
  return static_cast<int>(std::count_if(
      lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text.find(f) != std::string::npos; }));
}

}  // namespace engine
