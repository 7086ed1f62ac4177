/*
 * Routes failed checks through one replaceable handler shared by the whole program, and logs and
 * aborts while that handler is empty. A capture installs a recorder when built and puts the
 * earlier handler back when destroyed, so nested captures must end in reverse order.
 */
#include "engine/core/Assert.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/core/Log.h"

namespace engine {

namespace {

// Built on first use, so a check that fails during static initialisation still finds a constructed
// handler.
AssertHandler& Handler() {
  static AssertHandler handler;
  return handler;
}

void LogAndAbort(const AssertFailure& failure) {
  const std::string text = "Assertion failed: " + DescribeAssert(failure);
  Log::Error(text);
  // The log may be captured by a test: the reason must reach the console too.
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace

AssertHandler SetAssertHandler(AssertHandler handler) {
  // A moved-from std::function has an unspecified value, so the slot must be assigned again right
  // after.
  AssertHandler previous = std::move(Handler());
  Handler() = std::move(handler);
  return previous;
}

void AssertFailed(const char* condition, const char* message, const char* file, int line) {
  const AssertFailure failure{condition, message, file, line};
  if (Handler())
    Handler()(failure);
  else
    LogAndAbort(failure);
}

std::string DescribeAssert(const AssertFailure& f) {
  return fmt::format("{}:{}: {}: {}", f.file, f.line, f.condition, f.message);
}

AssertCapture::AssertCapture()
    : previous_(SetAssertHandler([this](const AssertFailure& f) { messages_.emplace_back(f.message); })) {}

AssertCapture::~AssertCapture() { SetAssertHandler(std::move(previous_)); }

int AssertCapture::Count(std::string_view fragment) const {
  return static_cast<int>(std::count_if(messages_.begin(), messages_.end(), [&](const std::string& m) {
    return m.find(fragment) != std::string::npos;
  }));
}

}  // namespace engine
