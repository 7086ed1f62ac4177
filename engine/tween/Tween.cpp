/*
 * Turns calls on a tween handle into work on the record it names. Data() resolves the serial,
 * index and generation anew on each call and gives null once the tween is gone, so setters then
 * change nothing and getters read zero or false. Setters that add work to an update, such as
 * snapping or onUpdate, also clear the record's plain flag, and nothing here sets it again.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/tween/TweenSystem.h"

namespace engine::tween {

TweenSystem* Tween::System() const { return TweenSystem::FromSerial(system_); }

detail::TweenData* Tween::Data() const {
  TweenSystem* s = System();
  return s ? s->Resolve(index_, generation_) : nullptr;
}

Tween& Tween::SetEase(Ease ease) {
  if (auto* t = Data()) t->ease = ease;
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  // NaN and infinity become 0, as do negative delays.
  if (auto* t = Data()) t->delay = std::isfinite(seconds) ? std::max(seconds, 0.0f) : 0.0f;
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  if (auto* t = Data()) {
    // Any negative count means endless; 0 plays once.
    t->loops = loops < 0 ? kEndless : std::max(loops, 1);
    t->loopType = type;
  }
  return *this;
}

Tween& Tween::SetSpeedBased(bool speedBased) {
  if (auto* t = Data()) {
    // Ignored once started, because the duration has by then been worked out from the speed or
    // taken as seconds.
    if (!t->started) t->speedBased = speedBased;
  }
  return *this;
}

Tween& Tween::SetRelative(bool relative) {
  if (auto* t = Data()) t->relative = relative;
  return *this;
}

Tween& Tween::From(bool relative) {
  // Takes effect at once, unlike the options that only store a setting.
  if (auto* t = Data()) System()->ApplyFrom(*t, relative);
  return *this;
}

Tween& Tween::SetUnscaled(bool unscaled) {
  if (auto* t = Data()) t->unscaled = unscaled;
  return *this;
}

Tween& Tween::SetSnapping(bool snapping) {
  if (auto* t = Data()) {
    t->snapping = snapping;
    t->plain = false;
  }
  return *this;
}

Tween& Tween::SetTarget(Object* target) {
  if (auto* t = Data()) System()->SetTarget(*t, target);
  return *this;
}

Tween& Tween::OnUpdate(SmallFunction<void()> callback) {
  if (auto* t = Data()) {
    t->onUpdate = std::move(callback);
    t->plain = false;
  }
  return *this;
}

Tween& Tween::OnStepComplete(SmallFunction<void()> callback) {
  if (auto* t = Data()) t->onStepComplete = std::move(callback);
  return *this;
}

Tween& Tween::OnComplete(SmallFunction<void()> callback) {
  if (auto* t = Data()) t->onComplete = std::move(callback);
  return *this;
}

void Tween::Kill(bool complete) {
  // KillTween gets only the index, so the handle's generation must be checked here first.
  if (Data()) System()->KillTween(index_, complete);
}

void Tween::Pause() {
  if (auto* t = Data()) {
    t->paused = true;
    t->plain = false;
  }
}

void Tween::Play() {
  // Leaves plain cleared, so pausing once has a lasting effect on that flag.
  if (auto* t = Data()) t->paused = false;
}

bool Tween::IsActive() const { return Data() != nullptr; }

bool Tween::IsPlaying() const {
  const auto* t = Data();
  return t && !t->paused;
}

float Tween::Duration() const {
  const auto* t = Data();
  // Until a speed-based tween starts, its duration field still holds the speed, so 0 is returned
  // instead.
  return t && (t->started || !t->speedBased) ? t->duration : 0.0f;
}

float Tween::Elapsed() const {
  const auto* t = Data();
  return t ? t->elapsed : 0.0f;
}

int Tween::CompletedLoops() const {
  const auto* t = Data();
  return t ? t->completedLoops : 0;
}

}  // namespace engine::tween
