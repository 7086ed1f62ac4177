#pragma once
// Routines: C++20 coroutines ticked by the Runtime, started on a behaviour.
//
//   Routine Blink() {
//     co_await WaitForSeconds{0.5f};        // scaled time
//     co_await WaitForSecondsRealtime{1};   // real time, ignores timeScale
//     co_await NextFrame{};
//     co_await EndOfFrame{};
//     co_await WaitUntil{[&] { return ready; }};
//     co_await OtherRoutine();              // runs it, resumes when it ends
//   }
//   StartRoutine(Blink());
//
// A started routine runs at once up to its first co_await. Waits on frames
// and seconds are checked in the routine phase of each frame, after every
// Update and the tweens; EndOfFrame resumes at the end of the same frame.
// A routine stops when its behaviour is disabled or destroyed, or by
// StopRoutine. An exception inside a routine, or inside the condition of its
// WaitUntil / WaitWhile, is logged and ends it; the frame goes on.
#include <coroutine>
#include <cstdint>
#include <functional>

namespace engine {

struct NextFrame {};
struct EndOfFrame {};
struct WaitForSeconds {
  float seconds;
};
struct WaitForSecondsRealtime {
  float seconds;
};
struct WaitUntil {
  std::function<bool()> condition;
};
struct WaitWhile {
  std::function<bool()> condition;
};

class Routine;

/// Identifies a started routine; 0 is "none".
struct RoutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

namespace detail {
enum class WaitKind { None, Frame, EndOfFrame, Scaled, Realtime, Until, While, Child };
struct RoutineWait {
  WaitKind kind = WaitKind::None;
  double until = 0;
  std::function<bool()> condition;
  uint64_t child = 0;            // scheduler id of the awaited child routine
  void* childAddress = nullptr;  // child coroutine not yet handed to the scheduler
  int64_t frame = 0;             // frame in which the wait began
};
}  // namespace detail

class Routine {
 public:
  struct promise_type {
    detail::RoutineWait wait;
    bool done = false;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept {
      done = true;
      return {};
    }
    void return_void() {}
    void unhandled_exception();

    std::suspend_always await_transform(NextFrame);
    std::suspend_always await_transform(EndOfFrame);
    std::suspend_always await_transform(WaitForSeconds w);
    std::suspend_always await_transform(WaitForSecondsRealtime w);
    std::suspend_always await_transform(WaitUntil w);
    std::suspend_always await_transform(WaitWhile w);
    std::suspend_always await_transform(Routine&& child);
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  ~Routine();

  /// Hands the coroutine over (the scheduler owns it afterwards).
  Handle Release() {
    Handle h = h_;
    h_ = {};
    return h;
  }
  bool Valid() const { return static_cast<bool>(h_); }

 private:
  Handle h_;
};

}  // namespace engine
