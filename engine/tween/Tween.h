#pragma once
// Tween: a handle to one running tween (made by the Tweens factories, see
// Tweens.h). A handle is small and copyable; once its tween finishes or is
// killed every call on it does nothing and IsActive() reads false, so game
// code may keep handles in fields across frames (`batteryRefresh`).
//
// Options are set right after creation, in the same frame, by chaining:
//
//   Tweens::LocalMoveY(body, 5, 0.5f)
//       .SetEase(Ease::OutQuad)
//       .OnComplete([this] { LandJump(); });
//
// Options set after the tween's first update take effect from then on, but
// timing options (delay, loops, speed) of a tween inside a sequence only count
// if set before the sequence starts.
#include <cstdint>

#include "engine/tween/Ease.h"
#include "engine/tween/SmallFunction.h"
#include "engine/tween/TweenEnums.h"

namespace engine {
class Object;
}

namespace engine::tween {

class TweenSystem;
namespace detail {
struct TweenData;
}

class Tween {
 public:
  /// An empty handle: inactive, every call is ignored.
  Tween() = default;

  // ---- options (chainable) ----
  /// The curve of the tween's progress; the default is Ease::OutQuad.
  Tween& SetEase(Ease ease);
  /// Seconds to wait before starting; the start value is read when the wait ends.
  Tween& SetDelay(float seconds);
  /// Plays `loops` times in all (kEndless: forever). Yoyo loops alternate
  /// direction, so an even count ends back at the start value.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  /// Reads the duration argument as a speed (units, or degrees for rotations,
  /// per second); the duration is the distance over it, measured at start.
  Tween& SetSpeedBased(bool speedBased = true);
  /// The given value is an offset from the start value ("by") rather than the
  /// end value ("to"). Rotations: the given rotation is applied in local axes.
  Tween& SetRelative(bool relative = true);
  /// Swaps the ends: the target jumps to the given value now and tweens back
  /// to its current value (with `relative`, the start is current + given).
  Tween& From(bool relative = false);
  /// Runs on real time, ignoring the game's time scale (interface timers).
  Tween& SetUnscaled(bool unscaled = true);
  /// Rounds written values to whole numbers (not rotations).
  Tween& SetSnapping(bool snapping = true);
  /// Links a number or delayed-call tween to an object: Tweens::Kill(object)
  /// finds it, and it is killed silently once the object is destroyed.
  /// Transform tweens are already linked to their Transform.
  Tween& SetTarget(Object* target);

  /// Called after every update that changed the value.
  Tween& OnUpdate(SmallFunction<void()> callback);
  /// Called at the end of every loop, the last one included.
  Tween& OnStepComplete(SmallFunction<void()> callback);
  /// Called once when the tween ends by itself or is completed; never when it
  /// is killed without completing or its target was destroyed.
  Tween& OnComplete(SmallFunction<void()> callback);

  // ---- control ----
  /// Stops the tween; with `complete` it first jumps to its end value and
  /// runs its completion. Does nothing on an inactive handle.
  void Kill(bool complete = false);
  /// Jumps to the end value, runs the completion and ends (endless loops end
  /// with the current loop).
  void Complete() { Kill(true); }
  void Pause();
  void Play();

  /// Alive: not finished, not killed (a tween inside a running sequence is active).
  bool IsActive() const;
  /// Active and not paused.
  bool IsPlaying() const;
  /// Seconds of one loop; for a speed-based tween known once it has started.
  float Duration() const;
  /// Seconds played in the current loop.
  float Elapsed() const;
  /// Loops played to their end so far.
  int CompletedLoops() const;

  friend bool operator==(const Tween& a, const Tween& b) = default;

 private:
  friend class TweenSystem;
  friend class Sequence;
  Tween(uint32_t system, uint32_t index, uint32_t generation)
      : system_(system), index_(index), generation_(generation) {}
  detail::TweenData* Data() const;
  TweenSystem* System() const;

  uint32_t system_ = 0;
  uint32_t index_ = 0;
  uint32_t generation_ = 0;
};

}  // namespace engine::tween
