/*
 * Records in the promise what a suspended coroutine waits for; nothing here resumes it. A co_await
 * goes through an await_transform that fills wait and suspends, and Runtime::TickRoutines later
 * reads that record to decide on the resume. A Routine owns its coroutine frame until Release
 * hands it over, and destroys it otherwise.
 */
#include "engine/core/Routine.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {

namespace {
// The frame stamp is what keeps TickRoutines from ending a frame or seconds wait in the frame that
// began it.
detail::RoutineWait Begin(detail::WaitKind kind) {
  detail::RoutineWait w;
  w.kind = kind;
  w.frame = Runtime::Current().time().frameCount;
  return w;
}
}  // namespace

void Routine::promise_type::unhandled_exception() {
  try {
    std::rethrow_exception(std::current_exception());
  } catch (const std::exception& e) {
    Log::Error(std::string("Routine stopped by an exception: ") + e.what());
  } catch (...) {
    Log::Error("Routine stopped by an unknown exception");
  }
  done = true;
}

std::suspend_always Routine::promise_type::await_transform(NextFrame) {
  wait = Begin(detail::WaitKind::Frame);
  return {};
}
std::suspend_always Routine::promise_type::await_transform(EndOfFrame) {
  wait = Begin(detail::WaitKind::EndOfFrame);
  return {};
}
std::suspend_always Routine::promise_type::await_transform(WaitForSeconds w) {
  wait = Begin(detail::WaitKind::Scaled);
  wait.until = Runtime::Current().time().time + w.seconds;
  return {};
}
std::suspend_always Routine::promise_type::await_transform(WaitForSecondsRealtime w) {
  wait = Begin(detail::WaitKind::Realtime);
  wait.until = Runtime::Current().time().unscaledTime + w.seconds;
  return {};
}
std::suspend_always Routine::promise_type::await_transform(WaitUntil w) {
  wait = Begin(detail::WaitKind::Until);
  wait.condition = std::move(w.condition);
  return {};
}
std::suspend_always Routine::promise_type::await_transform(WaitWhile w) {
  wait = Begin(detail::WaitKind::While);
  wait.condition = std::move(w.condition);
  return {};
}
std::suspend_always Routine::promise_type::await_transform(Routine&& child) {
  wait = Begin(detail::WaitKind::Child);
  // Release empties child, so its destructor leaves the coroutine alone; the raw address is owned
  // through this wait until ResumeRoutine adopts it or ReleaseRoutine destroys it.
  wait.childAddress = child.Release().address();
  return {};
}

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = o.h_;
    o.h_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (h_) h_.destroy();
}

}  // namespace engine
