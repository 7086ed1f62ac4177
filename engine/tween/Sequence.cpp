/*
 * Turns calls on a sequence handle into work on the record it names. Data() finds the system by
 * serial, then the record by index and generation, and gives null for a stale or empty handle, so
 * setters fall through to return *this and getters read zero or false. Adding children and killing
 * go on to TweenSystem, while most options are written straight into the record and read at the
 * next step.
 */
#include "engine/tween/Sequence.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/tween/TweenSystem.h"

namespace engine::tween {

using detail::Placement;

TweenSystem* Sequence::System() const { return TweenSystem::FromSerial(system_); }

detail::SequenceData* Sequence::Data() const {
  TweenSystem* s = System();
  return s ? s->ResolveSequence(index_, generation_) : nullptr;
}

// AddChild's result is dropped: a refused tween logs a warning and the chain carries on without
// it.
Sequence& Sequence::Append(Tween tween) {
  if (Data()) System()->AddChild(index_, Placement::Append, 0, tween);
  return *this;
}

Sequence& Sequence::Join(Tween tween) {
  if (Data()) System()->AddChild(index_, Placement::Join, 0, tween);
  return *this;
}

Sequence& Sequence::Insert(float time, Tween tween) {
  if (Data()) System()->AddChild(index_, Placement::Insert, time, tween);
  return *this;
}

Sequence& Sequence::AppendCallback(SmallFunction<void()> callback) {
  if (Data()) System()->AddCallback(index_, Placement::Append, 0, std::move(callback));
  return *this;
}

Sequence& Sequence::InsertCallback(float time, SmallFunction<void()> callback) {
  if (Data()) System()->AddCallback(index_, Placement::Insert, time, std::move(callback));
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  if (Data()) System()->AddInterval(index_, seconds);
  return *this;
}

Sequence& Sequence::SetLoops(int loops, LoopType type) {
  if (auto* s = Data()) {
    // Any negative count becomes kEndless and 0 becomes 1, so the record never holds a zero loop
    // count from here.
    s->loops = loops < 0 ? kEndless : std::max(loops, 1);
    s->loopType = type;
  }
  return *this;
}

Sequence& Sequence::SetDelay(float seconds) {
  // The finite test comes first because std::max would let a NaN through.
  if (auto* s = Data()) s->delay = std::isfinite(seconds) ? std::max(seconds, 0.0f) : 0.0f;
  return *this;
}

Sequence& Sequence::SetUnscaled(bool unscaled) {
  if (auto* s = Data()) s->unscaled = unscaled;
  return *this;
}

Sequence& Sequence::SetTarget(Object* target) {
  if (auto* s = Data()) System()->SetTarget(*s, target);
  return *this;
}

Sequence& Sequence::OnUpdate(SmallFunction<void()> callback) {
  if (auto* s = Data()) s->onUpdate = std::move(callback);
  return *this;
}

Sequence& Sequence::OnStepComplete(SmallFunction<void()> callback) {
  if (auto* s = Data()) s->onStepComplete = std::move(callback);
  return *this;
}

Sequence& Sequence::OnComplete(SmallFunction<void()> callback) {
  if (auto* s = Data()) s->onComplete = std::move(callback);
  return *this;
}

void Sequence::Kill(bool complete) {
  // KillSequence gets only the index, so the generation check in Data() is what keeps an old
  // handle off a later sequence in the same slot.
  if (Data()) System()->KillSequence(index_, complete);
}

void Sequence::Pause() {
  if (auto* s = Data()) s->paused = true;
}

void Sequence::Play() {
  if (auto* s = Data()) s->paused = false;
}

bool Sequence::IsActive() const { return Data() != nullptr; }

bool Sequence::IsPlaying() const {
  const auto* s = Data();
  return s && !s->paused;
}

float Sequence::Duration() const {
  const auto* s = Data();
  // Reads 0 while the end of the layout is still unknown.
  return s && std::isfinite(s->duration) ? s->duration : 0.0f;
}

// Counts up in backward yoyo loops too; there the playhead is at duration minus elapsed.
float Sequence::Elapsed() const {
  const auto* s = Data();
  return s ? s->elapsed : 0.0f;
}

int Sequence::CompletedLoops() const {
  const auto* s = Data();
  return s ? s->completedLoops : 0;
}

}  // namespace engine::tween
