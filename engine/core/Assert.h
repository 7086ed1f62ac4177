#pragma once
// SAWDASH_ASSERT(cond, message): a check of a programmer error — a dead Ref
// dereferenced, an index outside its pool, a Transform destroyed, a frame run
// from inside a frame. Bad outside input is never asserted on: it gets a
// message and a fallback.
//
//   SAWDASH_ASSERT(index < Size(), "slot index outside the pool");
//
// Checks are on in builds without NDEBUG (CI runs every test that way, see
// scripts/ci-asserts.sh) and compiled out otherwise, `cond` unevaluated.
// A failed check goes to the assert handler. The default one logs the check
// with its place and aborts; a handler that returns (AssertCapture in tests)
// lets the code go on, so every check site keeps its safe fallback after it.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#if !defined(SAWDASH_ASSERTS)
#if defined(NDEBUG)
#define SAWDASH_ASSERTS 0
#else
#define SAWDASH_ASSERTS 1
#endif
#endif

#if SAWDASH_ASSERTS
#define SAWDASH_ASSERT(cond, message) \
  ((cond) ? static_cast<void>(0) : ::engine::AssertFailed(#cond, message, __FILE__, __LINE__))
#else
#define SAWDASH_ASSERT(cond, message) static_cast<void>(sizeof((cond) ? 1 : 0))
#endif

namespace engine {

/// Whether this build checks its asserts.
inline constexpr bool kAssertsEnabled = SAWDASH_ASSERTS != 0;

struct AssertFailure {
  const char* condition;
  const char* message;
  const char* file;
  int line;
};

using AssertHandler = std::function<void(const AssertFailure&)>;

/// Installs `handler` (empty: the default, log and abort); returns the one it replaces.
AssertHandler SetAssertHandler(AssertHandler handler);
/// Reports a failed check to the handler (SAWDASH_ASSERT calls it).
void AssertFailed(const char* condition, const char* message, const char* file, int line);
/// "file:line: condition: message", as the default handler logs it.
std::string DescribeAssert(const AssertFailure& failure);

/// While alive, failed checks are recorded and execution goes on (tests).
/// Nestable; the innermost capture records.
class AssertCapture {
 public:
  AssertCapture();
  ~AssertCapture();
  AssertCapture(const AssertCapture&) = delete;
  AssertCapture& operator=(const AssertCapture&) = delete;

  /// Messages of the checks that failed, in order.
  const std::vector<std::string>& Messages() const { return messages_; }
  /// Failed checks whose message contains `fragment`.
  int Count(std::string_view fragment) const;

 private:
  std::vector<std::string> messages_;
  AssertHandler previous_;
};

}  // namespace engine
