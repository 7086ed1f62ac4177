#pragma once
// Sequence: a handle to a timeline of tweens, callbacks and intervals that
// plays (and loops) as a whole. Build it in the frame it is created; it starts
// at the next tween update and accepts no more children from then on.
//
//   Sequence patrol = Tweens::CreateSequence();
//   patrol.Append(Tweens::LookAt(root, p, 0.3f, AxisConstraint::Y))
//       .Append(Tweens::Move(root, p, 5).SetSpeedBased().SetEase(Ease::Linear))
//       .Append(Tweens::LookAt(root, s, 0.3f, AxisConstraint::Y))
//       .Append(Tweens::Move(root, s, 5).SetSpeedBased().SetEase(Ease::Linear))
//       .SetLoops(kEndless);
//
// Placement: Append starts a child when everything before it has ended; Join
// starts it with the previously added child; Insert puts it at a fixed time.
// Children are driven in the order they were added (in reverse when a yoyo
// loop plays backwards). A child tween captures its start value when the
// playhead reaches it, so chained tweens of one property start where the
// previous one ended; a speed-based child's length is known only from then on,
// and everything appended after it moves accordingly. Restart loops put every
// child back to its start values and replay them; the captured values are
// kept. Callbacks run when the playhead reaches or passes their time (in
// either direction). A child tween's own delay and loops count in its length
// (endless loops are refused); its unscaled and pause settings are the
// sequence's. Tweens::Kill(target) does not reach children: kill the sequence.
#include <cstdint>

#include "engine/tween/SmallFunction.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenEnums.h"

namespace engine {
class Object;
}

namespace engine::tween {

namespace detail {
struct SequenceData;
}

class Sequence {
 public:
  /// An empty handle: inactive, every call is ignored.
  Sequence() = default;

  // ---- building (chainable; only before the sequence's first update) ----
  /// Adds `tween` after the current end of the sequence. The tween must be new
  /// (not yet updated, in no other sequence).
  Sequence& Append(Tween tween);
  /// Adds `tween` to start together with the previously added child.
  Sequence& Join(Tween tween);
  /// Adds `tween` at `time` seconds from the sequence's start.
  Sequence& Insert(float time, Tween tween);
  Sequence& AppendCallback(SmallFunction<void()> callback);
  Sequence& InsertCallback(float time, SmallFunction<void()> callback);
  /// Adds a pause of `seconds` at the end.
  Sequence& AppendInterval(float seconds);

  // ---- options (chainable) ----
  Sequence& SetLoops(int loops, LoopType type = LoopType::Restart);
  Sequence& SetDelay(float seconds);
  Sequence& SetUnscaled(bool unscaled = true);
  /// Tweens::Kill(object) finds the sequence, and it is killed silently once
  /// the object is destroyed. (It also dies when a child tween's target does.)
  Sequence& SetTarget(Object* target);
  Sequence& OnUpdate(SmallFunction<void()> callback);
  Sequence& OnStepComplete(SmallFunction<void()> callback);
  Sequence& OnComplete(SmallFunction<void()> callback);

  // ---- control ----
  /// Stops the sequence and its child tweens; with `complete` it first plays
  /// through to the end at once (callbacks included; endless loops end with
  /// the current loop).
  void Kill(bool complete = false);
  void Complete() { Kill(true); }
  void Pause();
  void Play();

  bool IsActive() const;
  bool IsPlaying() const;
  /// Seconds of one loop; grows as speed-based children start.
  float Duration() const;
  float Elapsed() const;
  int CompletedLoops() const;

  friend bool operator==(const Sequence& a, const Sequence& b) = default;

 private:
  friend class TweenSystem;
  Sequence(uint32_t system, uint32_t index, uint32_t generation)
      : system_(system), index_(index), generation_(generation) {}
  detail::SequenceData* Data() const;
  TweenSystem* System() const;

  uint32_t system_ = 0;
  uint32_t index_ = 0;
  uint32_t generation_ = 0;
};

}  // namespace engine::tween
