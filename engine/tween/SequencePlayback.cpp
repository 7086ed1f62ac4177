// Sequence playback: children laid out on a timeline, played forward and
// backward through loops, their callbacks run in time order. The rest of the
// tween system (pools, single tweens, the update) is in TweenSystem.cpp.
#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/core/Log.h"
#include "engine/tween/TweenSystem.h"

namespace engine::tween {

using detail::ChildKind;
using detail::kMaxWrapsPerUpdate;
using detail::kUnknown;
using detail::Placement;
using detail::SequenceChild;
using detail::SequenceData;
using detail::SlotState;
using detail::TweenData;

bool TweenSystem::AddChild(uint32_t sequence, Placement placement, float time, const Tween& tween) {
  SequenceData& s = sequences_[sequence];
  if (s.started) {
    Log::Warning("Sequence: children can only be added before the sequence starts");
    return false;
  }
  // An index means something only within its own system's pool, so the serial must match before
  // the handle is resolved.
  TweenData* t = tween.system_ == serial_ ? Resolve(tween.index_, tween.generation_) : nullptr;
  if (!t) {
    Log::Warning("Sequence: the tween to add is not active");
    return false;
  }
  // The state test refuses a tween already nested in a sequence; the delayElapsed test refuses one
  // that has begun waiting out its delay by itself.
  if (t->state != SlotState::Active || t->started || t->delayElapsed > 0) {
    Log::Warning("Sequence: only a new tween (not started, in no sequence) can be added");
    return false;
  }
  if (t->loops < 0) {
    Log::Warning("Sequence: a child tween cannot loop endlessly; it plays once");
    t->loops = 1;
  }
  t->state = SlotState::Nested;  // leaves the active list at the next safe point
  garbage_ = true;
  t->sequence = static_cast<int32_t>(sequence);
  SequenceChild& c = s.children.emplace_back();
  c.kind = ChildKind::Tween;
  c.placement = placement;
  // Layout reads this for Insert only; a negative or non-finite time becomes 0.
  c.at = std::isfinite(time) ? std::max(time, 0.0f) : 0.0f;
  c.tween = tween.index_;
  Layout(s);
  return true;
}

bool TweenSystem::AddCallback(uint32_t sequence, Placement placement, float time,
                              SmallFunction<void()> callback) {
  SequenceData& s = sequences_[sequence];
  if (s.started) {
    Log::Warning("Sequence: children can only be added before the sequence starts");
    return false;
  }
  // A callback takes no time, so a child appended after it starts at the same moment.
  SequenceChild& c = s.children.emplace_back();
  c.kind = ChildKind::Callback;
  c.placement = placement;
  c.at = std::isfinite(time) ? std::max(time, 0.0f) : 0.0f;
  c.callback = std::move(callback);
  Layout(s);
  return true;
}

bool TweenSystem::AddInterval(uint32_t sequence, float seconds) {
  SequenceData& s = sequences_[sequence];
  if (s.started) {
    Log::Warning("Sequence: children can only be added before the sequence starts");
    return false;
  }
  SequenceChild& c = s.children.emplace_back();
  c.kind = ChildKind::Interval;
  c.placement = Placement::Append;
  c.length = std::isfinite(seconds) ? std::max(seconds, 0.0f) : 0.0f;
  Layout(s);
  return true;
}

// Seconds the child takes up on the timeline, its own delay included: delay 0.5, duration 1 and 3
// loops give 3.5. A speed-based tween stays kUnknown until ForwardChild has begun it.
float TweenSystem::ChildLength(const SequenceChild& c) {
  switch (c.kind) {
    case ChildKind::Callback:
      return 0;
    case ChildKind::Interval:
      return c.length;
    case ChildKind::Tween: {
      const TweenData& t = tweens_[c.tween];
      if (t.speedBased && !c.started) return kUnknown;
      return t.delay + t.duration * static_cast<float>(std::max(t.loops, 1));
    }
  }
  return 0;
}

// Recomputes the start times from the placements, in the order added. With A appended (2 s), B
// joined (3 s) and C appended, A and B start at 0 and C at 3. An unknown length carries over to
// the children appended after it.
void TweenSystem::Layout(SequenceData& s) {
  float end = 0;
  float lastStart = 0;
  for (SequenceChild& c : s.children) {
    switch (c.placement) {
      case Placement::Append:
        c.start = end;
        break;
      case Placement::Join:
        c.start = lastStart;
        break;
      case Placement::Insert:
        c.start = c.at;
        break;
    }
    // The maximum keeps a short inserted child from pulling the end back, yet lastStart still
    // follows it, so a Join next starts with that child.
    end = std::max(end, c.start + ChildLength(c));
    lastStart = c.start;
  }
  s.duration = end;
}

// One dead child target ends the whole sequence, even if that child has already finished.
bool TweenSystem::TargetsAlive(const SequenceData& s) const {
  if (s.hasTarget && !(s.life && s.life->alive)) return false;
  for (const SequenceChild& c : s.children)
    if (c.kind == ChildKind::Tween && !Alive(tweens_[c.tween])) return false;
  return true;
}

// Runs fn if it is set, then checks that the sequence can go on; the checks are made for an empty
// fn too. On false the caller must return at once, since the callback may have ended the sequence
// or destroyed a target.
bool TweenSystem::CallSeq(SmallFunction<void()>& fn, uint32_t index, uint32_t generation) {
  if (fn) {
    CallbackScope scope(*this);
    fn();
  }
  SequenceData& s = sequences_[index];
  if (s.generation != generation) return false;
  if (!TargetsAlive(s)) {
    MarkSequenceDead(index);
    return false;
  }
  return true;
}

void TweenSystem::StartSequence(SequenceData& s) {
  s.started = true;
  s.atLoopStart = true;
  Layout(s);
}

void TweenSystem::StepSequence(uint32_t index, float dt) {
  SequenceData& s = sequences_[index];
  if (!TargetsAlive(s)) {
    MarkSequenceDead(index);
    return;
  }
  // Tested before the delay is counted, so a paused sequence does not use up its delay either.
  if (s.paused) return;
  if (!s.started) {
    s.delayElapsed += dt;
    if (s.delayElapsed < s.delay) return;
    // Time beyond the delay is played, not lost: delay 0.5 with 0.4 waited and dt 0.2 plays 0.1.
    dt = s.delayElapsed - s.delay;
    StartSequence(s);
  }
  AdvanceSequence(index, dt, false);
}

// Plays dt seconds, or through to the end with toEnd, one pass per loop touched. For an endless
// sequence of duration 2 at elapsed 1.5, dt 3 makes elapsed 4.5, wraps with 2.5 left, wraps again
// with 0.5 left and stops at elapsed 0.5.
void TweenSystem::AdvanceSequence(uint32_t index, float dt, bool toEnd) {
  SequenceData& s = sequences_[index];
  const uint32_t generation = s.generation;
  // Makes the current loop the last one; this must precede the reading of endless below.
  if (toEnd && s.loops < 0) s.loops = s.completedLoops + 1;
  const bool endless = s.loops < 0;
  float remaining = toEnd ? kUnknown : dt;
  int wraps = 0;
  bool finished = false;
  for (;;) {
    const bool backward = s.loopType == LoopType::Yoyo && (s.completedLoops & 1);
    const float from = s.elapsed;
    // At a loop start -1 lets a callback at time 0 pass the start > prevT test. After a yoyo turn
    // prevT is the turning point itself, so a callback lying exactly there does not run twice.
    const float prevT = backward ? s.duration - from : (s.atLoopStart ? -1.0f : from);
    s.elapsed += remaining;
    s.atLoopStart = false;  // before the callbacks, which may re-enter
    if (!backward) {
      if (!Forward(index, generation, prevT, s.elapsed)) return;
    } else {
      if (!Backward(index, generation, prevT, s.duration - s.elapsed)) return;
    }
    if (s.elapsed < s.duration) break;
    ++wraps;
    if (!endless && s.completedLoops + 1 >= s.loops) {
      finished = true;
      s.elapsed = s.duration;
      break;
    }
    remaining = s.elapsed - s.duration;
    s.elapsed = 0;
    ++s.completedLoops;
    // Lets the children report their loops and completion again in the next loop.
    for (SequenceChild& c : s.children) {
      c.completed = false;
      c.loop = 0;
    }
    if (s.loopType == LoopType::Restart) {
      Rewind(s);
      s.atLoopStart = true;
    }
    // Caps the work of one long update; the time left over is dropped and the next loop starts
    // from 0.
    if (!toEnd && wraps >= kMaxWrapsPerUpdate) break;
    // A zero-length loop uses up no time, so an endless one gets one pass per update while a
    // counted one runs through its loops at once.
    if (s.duration <= 0 ? endless : remaining <= 0) break;
  }
  if (!CallSeq(s.onUpdate, index, generation)) return;
  for (int i = 0; i < wraps; ++i)
    if (!CallSeq(s.onStepComplete, index, generation)) return;
  if (!finished) return;
  // Marked dead before onComplete runs; nothing in the record is touched after that call.
  MarkSequenceDead(index);
  if (s.onComplete) {
    CallbackScope scope(*this);
    s.onComplete();
  }
}

// Moves the playhead to t, running callbacks in (prevT, t]. Starts are read afresh for each child
// because ForwardChild may lay out again: a callback after a speed-based tween can get its time
// and run in the same pass.
bool TweenSystem::Forward(uint32_t index, uint32_t generation, float prevT, float t) {
  SequenceData& s = sequences_[index];
  // The list is fixed once started; indexing keeps this safe even so.
  for (size_t i = 0; i < s.children.size(); ++i) {
    SequenceChild& c = s.children[i];
    // The kUnknown test is separate because t itself is built from kUnknown when completing.
    if (c.start == kUnknown || c.start > t) continue;
    switch (c.kind) {
      case ChildKind::Interval:
        break;
      case ChildKind::Callback:
        if (c.start > prevT && !CallSeq(c.callback, index, generation)) return false;
        break;
      case ChildKind::Tween:
        if (!ForwardChild(index, generation, c, t - c.start)) return false;
        break;
    }
  }
  return true;
}

// localTime counts from the child's start, its delay included. Begin waits until that delay has
// passed.
bool TweenSystem::ForwardChild(uint32_t index, uint32_t generation, SequenceChild& c, float localTime) {
  SequenceData& s = sequences_[index];
  TweenData& t = tweens_[c.tween];
  if (!c.started) {
    if (localTime < t.delay) return true;
    Begin(t);
    c.started = true;
    if (t.speedBased) Layout(s);  // later children move with the now-known length
  }
  const float length = ChildLength(c);
  localTime = std::min(localTime, length);
  // Skips a child already resting at its end; a rewound one must still be written, even at time 0.
  if (localTime == c.lastTime && !c.rewound) return true;
  const int loop = ApplyAt(t, localTime, true);
  c.lastTime = localTime;
  c.rewound = false;
  if (!CallSeq(t.onUpdate, index, generation)) return false;
  // Catches up one call per loop crossed; the end of the last loop is reported below.
  for (; c.loop < loop; ++c.loop)
    if (!CallSeq(t.onStepComplete, index, generation)) return false;
  if (localTime >= length && !c.completed) {
    // Set before the callbacks, which may re-enter through Complete and would otherwise report the
    // end twice.
    c.completed = true;
    if (!CallSeq(t.onStepComplete, index, generation)) return false;
    if (!CallSeq(t.onComplete, index, generation)) return false;
  }
  return true;
}

// Mirror of Forward, with callbacks in [t, prevT). Going in reverse lets the earliest child of a
// shared property write last. Children call only onUpdate here.
bool TweenSystem::Backward(uint32_t index, uint32_t generation, float prevT, float t) {
  SequenceData& s = sequences_[index];
  for (size_t i = s.children.size(); i-- > 0;) {
    SequenceChild& c = s.children[i];
    switch (c.kind) {
      case ChildKind::Interval:
        break;
      case ChildKind::Callback:
        if (c.start < prevT && c.start >= t && !CallSeq(c.callback, index, generation)) return false;
        break;
      case ChildKind::Tween: {
        if (!c.started) break;
        TweenData& tw = tweens_[c.tween];
        // Before its start a child is put back to its start value once, then left alone.
        if (t <= c.start) {
          if (c.rewound) break;
          ApplyAt(tw, 0, false);
          c.rewound = true;
          c.lastTime = 0;
        } else {
          const float localTime = std::min(t - c.start, ChildLength(c));
          if (localTime == c.lastTime && !c.rewound) break;
          ApplyAt(tw, localTime, false);
          c.rewound = false;
          c.lastTime = localTime;
        }
        if (!CallSeq(tw.onUpdate, index, generation)) return false;
        break;
      }
    }
  }
  return true;
}

// Puts started children back without running callbacks. They stay started, so the next loop
// replays the captured values.
void TweenSystem::Rewind(SequenceData& s) {
  for (size_t i = s.children.size(); i-- > 0;) {
    SequenceChild& c = s.children[i];
    if (c.kind != ChildKind::Tween || !c.started || c.rewound) continue;
    ApplyAt(tweens_[c.tween], 0, false);
    c.rewound = true;
    c.lastTime = 0;
  }
}

void TweenSystem::CompleteSequence(uint32_t index) {
  SequenceData& s = sequences_[index];
  if (s.completing) return;  // Complete called again from its own callbacks
  s.completing = true;
  if (!TargetsAlive(s)) {
    MarkSequenceDead(index);
    return;
  }
  // Starting here skips any delay still left; a paused sequence completes too, as only
  // StepSequence tests paused.
  if (!s.started) StartSequence(s);
  AdvanceSequence(index, 0, true);
}

void TweenSystem::KillSequence(uint32_t index, bool complete) {
  if (sequences_[index].state != SlotState::Active) return;
  if (complete)
    CompleteSequence(index);
  else
    MarkSequenceDead(index);
}

}  // namespace engine::tween
