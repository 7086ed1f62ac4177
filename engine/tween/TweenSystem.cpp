/*
 * Runs standalone tweens from creation to recycling and drives the per-frame walk over tweens and
 * sequences. Create takes a slot from a free stack and lists it as active; Update then steps each
 * active entry, either on a short path for plain moves and scales or through StepTween, Begin,
 * AdvanceTween and Apply, which ends in Write. Death only marks a slot and bumps its generation,
 * and CollectGarbage returns it to the free stack later. The busy_ counter ties this together:
 * while it is above zero no slot is recycled, so indices, records and list positions stay valid
 * across callbacks.
 */
#include "engine/tween/TweenSystem.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"

namespace engine::tween {

using detail::ChildKind;
using detail::kMaxWrapsPerUpdate;
using detail::kUnknown;
using detail::Placement;
using detail::Property;
using detail::SequenceChild;
using detail::SequenceData;
using detail::SlotState;
using detail::TweenData;

namespace {

// Live systems, for handles: a handle names its system by serial, so a handle
// kept past its runtime reads inactive instead of dangling.
TweenSystem* g_live = nullptr;
// Starts at 1 because FromSerial treats serial 0 as no system.
uint32_t g_nextSerial = 1;
// The system of the current runtime, cached for the facade.
TweenSystem* g_cached = nullptr;
// Compared by address in Current, so the destructor has to clear it: a later runtime could be
// allocated at the same address.
Runtime* g_cachedRuntime = nullptr;

// Children a sequence slot can hold before its vector allocates. Reserved once per slot, and kept
// because recycling only clears the vector.
constexpr size_t kChildrenReserve = 16;

// The quaternion constructor takes w first while Vec4 stores x, y, z, w, so the reordering here
// and in FromQuat must stay in step.
Quat ToQuat(const Vec4& v) { return Quat(v.w, v.x, v.y, v.z); }
Vec4 FromQuat(const Quat& q) { return Vec4(q.x, q.y, q.z, q.w); }

bool IsRotation(Property p) {
  return p == Property::Rotation || p == Property::LocalRotation || p == Property::LookAt;
}

// How many leading floats of start and end carry a value. Distance uses it for everything except
// rotations, which it measures as an angle before getting here.
int ComponentCount(const TweenData& t) {
  switch (t.property) {
    case Property::None:
      return 0;
    case Property::PositionAxis:
    case Property::LocalPositionAxis:
      return 1;
    case Property::Custom:
      return t.components;
    default:
      return 3;
  }
}

// Slerp that keeps going past 0..1, so Back eases overshoot rotations too.
Quat SlerpUnclamped(const Quat& a, Quat b, float t) {
  // q and -q are the same rotation, so a negative dot means the path would take the long way
  // round; flipping b picks the short one.
  float cosine = glm::dot(a, b);
  if (cosine < 0) {
    b = -b;
    cosine = -cosine;
  }
  // Near-equal rotations are blended linearly, since the division by sin(angle) below would blow
  // up as the angle nears 0. The limit 0.9995 is a quaternion angle of about 1.8 degrees, a turn
  // of about 3.6 degrees.
  if (cosine > 0.9995f) return glm::normalize(Quat(a + (b - a) * t));
  const float angle = std::acos(cosine);
  const float s = std::sin(angle);
  return glm::normalize(Quat((a * std::sin((1 - t) * angle) + b * std::sin(t * angle)) / s));
}

float AngleBetween(const Quat& a, const Quat& b) {
  // The absolute value treats q and -q as equal, and the clamp keeps rounding above 1 from making
  // acos return NaN. The dot is the cosine of half the turn, hence the doubling: a 90 degree turn
  // gives 0.7071, acos gives 45 degrees, the result is 90.
  const float d = std::min(1.0f, std::abs(glm::dot(a, b)));
  return 2.0f * std::acos(d) * math::kRad2Deg;
}

Vec4 Read(const TweenData& t) {
  Transform* tr = t.transform;
  switch (t.property) {
    case Property::None:
      return Vec4(0.0f);
    case Property::Position:
      return Vec4(tr->position(), 0);
    case Property::LocalPosition:
      return Vec4(tr->localPosition(), 0);
    case Property::PositionAxis:
      return Vec4(tr->position()[t.axis], 0, 0, 0);
    case Property::LocalPositionAxis:
      return Vec4(tr->localPosition()[t.axis], 0, 0, 0);
    case Property::LocalScale:
      return Vec4(tr->localScale(), 0);
    case Property::Rotation:
    case Property::LookAt:
      return FromQuat(tr->rotation());
    case Property::LocalRotation:
      return FromQuat(tr->localRotation());
    case Property::Custom: {
      Vec4 v(0.0f);
      // The getter is optional: Value tweens fix both ends up front.
      if (const_cast<TweenData&>(t).getter) const_cast<TweenData&>(t).getter(&v[0]);
      return v;
    }
  }
  return Vec4(0.0f);
}

void Write(TweenData& t, Vec4 v) {
  Transform* tr = t.transform;
  // Rotations are left out because rounding quaternion components to whole numbers would destroy
  // the rotation.
  if (t.snapping && !IsRotation(t.property))
    for (int i = 0; i < 4; ++i) v[i] = std::round(v[i]);
  switch (t.property) {
    case Property::None:
      return;
    case Property::Position:
      tr->SetPosition(Vec3(v));
      return;
    case Property::LocalPosition:
      tr->SetLocalPosition(Vec3(v));
      return;
    case Property::PositionAxis: {
      // Reads the current position and replaces one component, so changes made to the other axes
      // by other code or by another axis tween survive.
      Vec3 p = tr->position();
      p[t.axis] = v.x;
      tr->SetPosition(p);
      return;
    }
    case Property::LocalPositionAxis: {
      Vec3 p = tr->localPosition();
      p[t.axis] = v.x;
      tr->SetLocalPosition(p);
      return;
    }
    case Property::LocalScale:
      tr->SetLocalScale(Vec3(v));
      return;
    case Property::Rotation:
    case Property::LookAt:
      tr->SetRotation(ToQuat(v));
      return;
    case Property::LocalRotation:
      tr->SetLocalRotation(ToQuat(v));
      return;
    case Property::Custom:
      if (t.setter)
        t.setter(&v[0]);
      else if (t.onValue)
        t.onValue(v[0]);
      return;
  }
}

// end = start "plus" offset: added, or for rotations applied in local axes.
Vec4 Offset(const TweenData& t, const Vec4& base, const Vec4& offset) {
  if (IsRotation(t.property)) return FromQuat(glm::normalize(ToQuat(base) * ToQuat(offset)));
  return base + offset;
}

// Computes the end rotation of a look-at tween from the transform's position at the moment Begin
// runs; the target point is not followed afterwards. Directions too short to define a turn return
// the start rotation, so the tween plays out without turning.
Vec4 LookTarget(const TweenData& t, const Vec4& startRotation) {
  const Quat current = ToQuat(startRotation);
  const Vec3 dir = Vec3(t.given) - t.transform->position();
  if (t.constraint == AxisConstraint::Y) {
    const float upLen = glm::length(t.up);
    if (upLen < 1e-6f) return startRotation;
    const Vec3 up = t.up / upLen;
    const Vec3 fwd = current * math::kForward;
    // Removing the part along up from both vectors leaves only the yaw between them. The turn is
    // multiplied on the left of the current rotation, so it happens about the given up vector in
    // world space and any existing tilt is carried along.
    const Vec3 flatFwd = fwd - up * glm::dot(fwd, up);
    const Vec3 flatDir = dir - up * glm::dot(dir, up);
    if (glm::length(flatFwd) < 1e-6f || glm::length(flatDir) < 1e-6f) return startRotation;
    const float yaw = math::SignedAngle(flatFwd, flatDir, up);
    return FromQuat(glm::normalize(glm::angleAxis(yaw * math::kDeg2Rad, up) * current));
  }
  if (glm::length(dir) < 1e-6f) return startRotation;
  return FromQuat(math::LookRotation(dir, t.up));
}

// The length Begin divides by speed: degrees for rotations, otherwise the straight-line distance
// over the used components. A move by (3, 4, 0) measures 5.
float Distance(const TweenData& t) {
  if (IsRotation(t.property)) return AngleBetween(ToQuat(t.start), ToQuat(t.end));
  const Vec4 d = t.end - t.start;
  float sum = 0;
  for (int i = 0, n = ComponentCount(t); i < n; ++i) sum += d[i] * d[i];
  return std::sqrt(sum);
}

bool Matches(const Object* query, const Object* target, const GameObject* owner) {
  // A null query matches nothing; without that test it would match each tween that has no target.
  // A query for a game object also finds tweens whose target is one of its components.
  return query && (query == target || query == static_cast<const Object*>(owner));
}

GameObject* OwnerOf(Object* obj) {
  if (auto* c = dynamic_cast<Component*>(obj)) return c->gameObject();
  return dynamic_cast<GameObject*>(obj);
}

}  // namespace

// ---------------------------------------------------------------- life

TweenSystem::TweenSystem(Runtime& runtime) : runtime_(runtime) {
  serial_ = g_nextSerial++;
  nextLive_ = g_live;
  g_live = this;
  SetCapacity(kDefaultTweenCapacity, kDefaultSequenceCapacity);
  hookId_ = runtime_.AddHook(FramePhase::AfterUpdate, 0, [this] { Update(); });
}

TweenSystem::~TweenSystem() {
  // The hook captures this, so it must be gone before the object is.
  runtime_.RemoveHook(hookId_);
  // Walks the links rather than the nodes, so unlinking the head of the list needs no special
  // case.
  for (TweenSystem** p = &g_live; *p; p = &(*p)->nextLive_) {
    if (*p == this) {
      *p = nextLive_;
      break;
    }
  }
  if (g_cached == this) {
    g_cached = nullptr;
    g_cachedRuntime = nullptr;
  }
}

TweenSystem& TweenSystem::Current() {
  Runtime& rt = Runtime::Current();
  if (g_cached && g_cachedRuntime == &rt) return *g_cached;
  TweenSystem& s = rt.System<TweenSystem>();
  g_cached = &s;
  g_cachedRuntime = &rt;
  return s;
}

TweenSystem* TweenSystem::FromSerial(uint32_t serial) {
  if (serial == 0) return nullptr;
  for (TweenSystem* s = g_live; s; s = s->nextLive_)
    if (s->serial_ == serial) return s;
  return nullptr;
}

void TweenSystem::SetCapacity(int tweens, int sequences) {
  const auto wantT = static_cast<uint32_t>(std::max(tweens, 1));
  const auto wantS = static_cast<uint32_t>(std::max(sequences, 1));
  // Each pool grows on its own and a smaller request changes nothing, which lets AcquireTween pass
  // the current sequence capacity through unchanged.
  if (wantT > tweens_.Size()) {
    const uint32_t first = tweens_.GrowTo(wantT);
    const uint32_t size = tweens_.Size();
    freeTweens_.reserve(size);
    // Lowest index on top of the free stack.
    freeTweens_.insert(freeTweens_.begin(), size - first, 0);
    // New slots go beneath the ones already free, so old slots are reused first. Growing from 4 to
    // 6 with slot 0 free gives 5, 4, 0, and popping from the back yields 0, then 4, then 5.
    for (uint32_t i = 0; i < size - first; ++i) freeTweens_[i] = size - 1 - i;
    // One entry per slot is enough for both lists: a dead slot is not handed out again until
    // CollectGarbage has removed its old entry.
    activeTweens_.reserve(size);
    deadTweens_.reserve(size);
  }
  if (wantS > sequences_.Size()) {
    const uint32_t first = sequences_.GrowTo(wantS);
    const uint32_t size = sequences_.Size();
    for (uint32_t i = first; i < size; ++i) sequences_[i].children.reserve(kChildrenReserve);
    freeSequences_.reserve(size);
    freeSequences_.insert(freeSequences_.begin(), size - first, 0);
    for (uint32_t i = 0; i < size - first; ++i) freeSequences_[i] = size - 1 - i;
    activeSequences_.reserve(size);
    deadSequences_.reserve(size);
  }
}

// Pops a free slot and counts it as live. The caller must set the state, because MarkTweenDead
// ignores a Free slot and the count would never come back down.
uint32_t TweenSystem::AcquireTween() {
  // Collecting is allowed only with no walk or callback in progress; otherwise the pool grows
  // instead, even if dead slots are waiting.
  if (freeTweens_.empty() && busy_ == 0) CollectGarbage();
  if (freeTweens_.empty()) {
    const int before = TweenCapacity();
    SetCapacity(before + static_cast<int>(detail::SlotPool<TweenData>::kChunkSize), SequenceCapacity());
    Log::Warningf("Tween capacity raised from {} to {}: more tweens alive than SetCapacity allowed", before,
                  TweenCapacity());
  }
  const uint32_t index = freeTweens_.back();
  freeTweens_.pop_back();
  ++liveTweens_;
  return index;
}

uint32_t TweenSystem::AcquireSequence() {
  if (freeSequences_.empty() && busy_ == 0) CollectGarbage();
  if (freeSequences_.empty()) {
    const int before = SequenceCapacity();
    SetCapacity(TweenCapacity(), before + static_cast<int>(detail::SlotPool<SequenceData>::kChunkSize));
    Log::Warningf("Sequence capacity raised from {} to {}: more sequences alive than SetCapacity allowed",
                  before, SequenceCapacity());
  }
  const uint32_t index = freeSequences_.back();
  freeSequences_.pop_back();
  ++liveSequences_;
  return index;
}

// Only at safe points: the active lists drop dead entries first, so a
// recycled slot can never be listed twice.
void TweenSystem::CollectGarbage() {
  // Compacts the list in place and keeps its order. Entries of tweens now nested in a sequence
  // drop out here as well as dead ones. activePos is rewritten with each move because SetTarget
  // uses it to find the entry.
  size_t kept = 0;
  for (const ActiveEntry& e : activeTweens_) {
    TweenData& t = tweens_[e.index];
    if (t.state != SlotState::Active) continue;
    t.activePos = static_cast<uint32_t>(kept);
    activeTweens_[kept++] = e;
  }
  activeTweens_.resize(kept);
  kept = 0;
  for (const ActiveEntry& e : activeSequences_) {
    SequenceData& q = sequences_[e.index];
    if (q.state != SlotState::Active) continue;
    q.activePos = static_cast<uint32_t>(kept);
    activeSequences_[kept++] = e;
  }
  activeSequences_.resize(kept);
  garbage_ = false;
  for (uint32_t i : deadTweens_) {
    TweenData& t = tweens_[i];
    // The generation must survive the reset: back at its initial 1, the slot would match handles
    // from its first use again.
    const uint32_t generation = t.generation;
    t = TweenData{};
    t.generation = generation;
    freeTweens_.push_back(i);
  }
  deadTweens_.clear();
  // Sequences are cleaned field by field so that the children vector keeps its storage. The
  // remaining plain fields are reset in CreateSequence, so a new field needs a reset in one of the
  // two places.
  for (uint32_t i : deadSequences_) {
    SequenceData& s = sequences_[i];
    s.children.clear();  // keeps its capacity
    s.life.reset();
    s.onUpdate.Reset();
    s.onStepComplete.Reset();
    s.onComplete.Reset();
    s.target = nullptr;
    s.owner = nullptr;
    s.state = SlotState::Free;
    freeSequences_.push_back(i);
  }
  deadSequences_.clear();
}

void TweenSystem::MarkTweenDead(uint32_t index) {
  TweenData& t = tweens_[index];
  // Makes a second call harmless; otherwise the slot would enter the free stack twice and be given
  // to two tweens. It happens when onComplete throws: AdvanceTween has already marked the tween
  // dead and StepGuarded marks it again.
  if (t.state == SlotState::Dead || t.state == SlotState::Free) return;
  t.state = SlotState::Dead;
  // Handles read inactive from this moment, while the callbacks and values stay in the record
  // until collection, so a callback stored there can finish running.
  ++t.generation;
  --liveTweens_;
  deadTweens_.push_back(index);
  garbage_ = true;
}

void TweenSystem::MarkSequenceDead(uint32_t index) {
  SequenceData& s = sequences_[index];
  if (s.state == SlotState::Dead || s.state == SlotState::Free) return;
  s.state = SlotState::Dead;
  ++s.generation;
  --liveSequences_;
  deadSequences_.push_back(index);
  garbage_ = true;
  // Child tweens have no life outside their sequence, so they die with it and their handles go
  // inactive too.
  for (const SequenceChild& c : s.children)
    if (c.kind == ChildKind::Tween) MarkTweenDead(c.tween);
}

// ---------------------------------------------------------------- creation

Tween TweenSystem::Create(Property property, Transform* transform, const Vec4& given, float duration,
                          TweenData** record) {
  const uint32_t index = AcquireTween();
  TweenData& t = tweens_[index];
  t.state = SlotState::Active;
  t.property = property;
  t.given = given;
  // Negative, infinite and NaN durations all become 0, which AdvanceTween treats as jumping
  // straight to the end value.
  t.duration = std::isfinite(duration) ? std::max(duration, 0.0f) : 0.0f;
  // The same argument doubles as the speed; Begin reads it only when speedBased is set and then
  // replaces duration.
  t.speed = t.duration;
  if (transform) {
    t.transform = transform;
    t.target = transform;
    t.owner = transform->gameObject();
    t.life = transform->Life();
    t.hasTarget = true;
  }
  t.activePos = static_cast<uint32_t>(activeTweens_.size());
  activeTweens_.push_back({t.target, t.owner, index, &t, t.life.get()});
  if (record) *record = &t;
  return Tween(serial_, index, t.generation);
}

Sequence TweenSystem::CreateSequence() {
  const uint32_t index = AcquireSequence();
  SequenceData& s = sequences_[index];
  s.state = SlotState::Active;
  s.loopType = LoopType::Restart;
  s.unscaled = s.paused = s.started = s.atLoopStart = s.hasTarget = s.completing = false;
  s.loops = 1;
  s.completedLoops = 0;
  s.delay = s.delayElapsed = s.elapsed = s.duration = 0;
  s.activePos = static_cast<uint32_t>(activeSequences_.size());
  // The tween and life fields stay null: the sequence walk looks its record up by index instead.
  activeSequences_.push_back({nullptr, nullptr, index, nullptr, nullptr});
  return Sequence(serial_, index, s.generation);
}

TweenData* TweenSystem::Resolve(uint32_t index, uint32_t generation) {
  if (index >= tweens_.Size()) return nullptr;
  TweenData& t = tweens_[index];
  // A nested tween still resolves, so its handle stays usable inside a sequence; dead and free
  // slots do not.
  if (t.generation != generation || (t.state != SlotState::Active && t.state != SlotState::Nested))
    return nullptr;
  return &t;
}

SequenceData* TweenSystem::ResolveSequence(uint32_t index, uint32_t generation) {
  if (index >= sequences_.Size()) return nullptr;
  SequenceData& s = sequences_[index];
  if (s.generation != generation || s.state != SlotState::Active) return nullptr;
  return &s;
}

void TweenSystem::SetTarget(TweenData& t, Object* target) {
  if (t.transform) {
    Log::Warning("Tween SetTarget ignored: a transform tween belongs to its Transform");
    return;
  }
  t.target = target;
  t.owner = target ? OwnerOf(target) : nullptr;
  t.life = target ? target->Life() : nullptr;
  t.hasTarget = target != nullptr;
  // Only an Active tween owns the entry at activePos. For a nested one the list may have been
  // compacted since, and the index could point at another tween's entry.
  if (t.state == SlotState::Active) {
    activeTweens_[t.activePos].target = t.target;
    activeTweens_[t.activePos].owner = t.owner;
    activeTweens_[t.activePos].life = t.life.get();
  }
}

void TweenSystem::SetTarget(SequenceData& s, Object* target) {
  s.target = target;
  s.owner = target ? OwnerOf(target) : nullptr;
  s.life = target ? target->Life() : nullptr;
  s.hasTarget = target != nullptr;
  // Indexes without a state check, so the record must be Active, as those returned by
  // ResolveSequence are.
  activeSequences_[s.activePos].target = s.target;
  activeSequences_[s.activePos].owner = s.owner;
}

void TweenSystem::ApplyFrom(TweenData& t, bool relative) {
  if (t.property == Property::LookAt || t.property == Property::None) {
    Log::Warning("Tween From ignored: not available for look-at tweens and delayed calls");
    return;
  }
  if (t.started || t.valuesSet) {
    Log::Warning("Tween From ignored: the tween has started or has fixed ends already");
    return;
  }
  if (!Alive(t)) return;
  // Turns the tween round: the current value becomes the end and the given value the start. With x
  // at 10 and 3 given, it runs from 3 to 10, or from 13 to 10 when relative. The start is written
  // at once, before any delay, and valuesSet stops Begin from capturing the ends again.
  t.end = Read(t);
  t.start = relative ? Offset(t, t.end, t.given) : t.given;
  t.valuesSet = true;
  Write(t, t.start);
}

// ---------------------------------------------------------------- update

// The frame of most tweens: a running move or scale, without callbacks, that
// stays inside its loop. Anything else (a start, a loop end, a callback, a
// rotation, a dead target) takes the general path through StepTween.
// Inlined into the update loop: a call per tween would cost a good part of the work.
[[gnu::always_inline]] inline bool TweenSystem::StepWithinLoop(TweenData& t, const LifeFlag* life, float dt) {
  if (!t.plain || !life->alive) return false;  // a plain tween writes a transform: it has a life flag
  // As AdvanceTween computes it (a negative step included); a loop end or NaN goes there.
  const float elapsed = t.elapsed + dt;
  // Must return before t.elapsed is stored: on false the caller runs StepTween, which adds the
  // same dt itself.
  if (!(elapsed < t.duration)) return false;
  const Property property = t.property;
  t.elapsed = elapsed;
  const float phase = elapsed / t.duration;
  const bool backward = t.loopType == LoopType::Yoyo && (t.completedLoops & 1);
  const float e = Evaluate(t.ease, backward ? 1 - phase : phase);
  const Vec3 value = Vec3(t.start) + (Vec3(t.end) - Vec3(t.start)) * e;
  // The final else can only be LocalScale, because StepGuarded sets plain for just these three
  // properties. Admitting another one there needs a branch here.
  if (property == Property::Position)
    t.transform->SetPosition(value);
  else if (property == Property::LocalPosition)
    t.transform->SetLocalPosition(value);
  else
    t.transform->SetLocalScale(value);
  return true;
}

// Out of the update loop's way: the loop stays small for the common case.
[[gnu::noinline]] void TweenSystem::StepGuarded(uint32_t index, float dt) {
  // A standard exception from a callback ends this tween only, and the walk goes on with the next
  // one.
  try {
    StepTween(index, dt);
  } catch (const std::exception& e) {
    Log::Error(fmt::format("Tween callback failed: {}", e.what()));
    MarkTweenDead(index);
  }
  // The tween may have died in the step, but Update's scope keeps the record from being recycled,
  // so it can still be read; the state test then leaves plain false.
  TweenData& t = tweens_[index];
  const Property p = t.property;
  t.plain = t.state == SlotState::Active && t.started && !t.paused && !t.snapping && !t.onUpdate && t.life &&
            (p == Property::Position || p == Property::LocalPosition || p == Property::LocalScale);
}

void TweenSystem::Update() {
  if (busy_ > 0) return;  // never re-entered from a callback
  const TimeState& time = runtime_.time();
  const float dt = time.deltaTime;
  const float udt = time.unscaledDeltaTime;
  {
    CallbackScope scope(*this);
    // Entries added during the walk (tweens made in callbacks) wait for the next frame.
    const size_t tweenCount = activeTweens_.size();
    for (size_t i = 0; i < tweenCount; ++i) {
      // A callback can add tweens and reallocate the list, so nothing reads this reference after
      // the step; index and step are copies.
      const ActiveEntry& e = activeTweens_[i];
      const uint32_t index = e.index;
      TweenData& t = *e.tween;
      // Entries killed or nested since the last collection are still listed and are passed over
      // here.
      if (t.state != SlotState::Active) continue;
      const float step = t.unscaled ? udt : dt;
      if (!StepWithinLoop(t, e.life, step)) StepGuarded(index, step);
    }
    const size_t sequenceCount = activeSequences_.size();
    for (size_t i = 0; i < sequenceCount; ++i) {
      const uint32_t index = activeSequences_[i].index;
      SequenceData& s = sequences_[index];
      if (s.state != SlotState::Active) continue;
      try {
        StepSequence(index, s.unscaled ? udt : dt);
      } catch (const std::exception& e) {
        Log::Error(fmt::format("Sequence callback failed: {}", e.what()));
        MarkSequenceDead(index);
      }
    }
  }
  // Most frames nothing dies: the lists are walked again only when something did.
  if (garbage_) CollectGarbage();
}

bool TweenSystem::Alive(const TweenData& t) const { return !t.hasTarget || (t.life && t.life->alive); }

// Runs the callback if there is one, then checks in either case whether the tween is still the
// same live one. Callers must stop touching the tween's progress when this returns false.
bool TweenSystem::Call(SmallFunction<void()>& fn, uint32_t index, uint32_t generation) {
  TweenData& t = tweens_[index];
  if (fn) {
    CallbackScope scope(*this);
    fn();
  }
  if (t.generation != generation) return false;
  if (!Alive(t)) {  // the callback destroyed the target
    MarkTweenDead(index);
    return false;
  }
  return true;
}

void TweenSystem::StepTween(uint32_t index, float dt) {
  TweenData& t = tweens_[index];
  // Comes before the pause test so that a paused tween whose target is gone is still removed.
  if (!Alive(t)) {
    MarkTweenDead(index);
    return;
  }
  if (t.paused) return;
  if (!t.started) {
    t.delayElapsed += dt;
    if (t.delayElapsed < t.delay) return;
    // Time beyond the delay is carried into the first loop. With a delay of 0.5, 0.48 already
    // waited and a step of 0.05, the tween starts 0.03 in.
    dt = t.delayElapsed - t.delay;
    Begin(t);
  }
  AdvanceTween(index, dt, false);
}

// Captures the start when the delay has passed, so a target moved during the delay is tweened from
// where it is now. The duration comes last because Distance needs both ends: 5 units at speed 10
// give 0.5 seconds, and a speed of 0 gives an instant jump.
void TweenSystem::Begin(TweenData& t) {
  t.started = true;
  if (!t.valuesSet) {
    t.start = Read(t);
    if (t.property == Property::LookAt)
      t.end = LookTarget(t, t.start);
    else
      t.end = t.relative ? Offset(t, t.start, t.given) : t.given;
  }
  if (t.speedBased) t.duration = t.speed > 0 ? Distance(t) / t.speed : 0.0f;
}

void TweenSystem::Apply(TweenData& t, float p) {
  if (t.property == Property::None) return;
  // StepWithinLoop repeats this easing and blend for plain tweens, so a change to the formula has
  // to be made in both places.
  const float e = Evaluate(t.ease, p);
  if (IsRotation(t.property)) {
    Write(t, FromQuat(SlerpUnclamped(ToQuat(t.start), ToQuat(t.end), e)));
  } else {
    Write(t, t.start + (t.end - t.start) * e);
  }
}

// Works out how many loops end in this step, writes one value, then runs onUpdate, onStepComplete
// once per ended loop, and onComplete. Any of the first two may kill the tween, which ends the
// sequence of calls there.
void TweenSystem::AdvanceTween(uint32_t index, float dt, bool toEnd) {
  TweenData& t = tweens_[index];
  const uint32_t generation = t.generation;
  const bool endless = t.loops < 0;
  int wraps = 0;
  bool finished = false;
  float phase = 1;
  if (toEnd) {
    // Sets the index of the last loop so that Yoyo parity is right: with 4 loops the index is 3,
    // the loop runs backward and the tween ends on its start value. Skipped loops are not reported
    // one by one, since wraps is 1.
    if (!endless) t.completedLoops = t.loops - 1;
    t.elapsed = t.duration;
    finished = true;
    wraps = 1;
  } else if (t.duration <= 0) {
    if (endless) {
      wraps = 1;  // one empty loop per update
    } else {
      // With no duration all remaining loops end in this one update, so 3 loops give three
      // onStepComplete calls.
      wraps = t.loops - t.completedLoops;
      t.completedLoops = t.loops - 1;
      finished = true;
    }
  } else {
    t.elapsed += dt;
    // With a duration of 0.5, 0.4 elapsed and a step of 0.7, the 1.1 total ends two loops and
    // leaves 0.1, a phase of 0.2. On the last loop the count is not raised and phase stays 1, so
    // the exact end value is written.
    while (t.elapsed >= t.duration) {
      ++wraps;
      if (!endless && t.completedLoops + 1 >= t.loops) {
        finished = true;
        t.elapsed = t.duration;
        break;
      }
      t.elapsed -= t.duration;
      ++t.completedLoops;
      if (wraps >= kMaxWrapsPerUpdate) {
        t.elapsed = 0;
        break;
      }
    }
    if (!finished) phase = t.elapsed / t.duration;
  }
  const bool backward = t.loopType == LoopType::Yoyo && (t.completedLoops & 1);
  Apply(t, backward ? 1 - phase : phase);
  // Counted only after Apply, so this update shows the end of its own loop; an endless Yoyo
  // without duration therefore alternates between end and start on successive updates.
  if (endless && t.duration <= 0 && !toEnd) ++t.completedLoops;
  // Without callbacks nothing can have killed the tween since StepTween looked,
  // except a custom setter, which is game code too.
  if ((t.onUpdate || t.property == Property::Custom) && !Call(t.onUpdate, index, generation)) return;
  if (wraps > 0 && t.onStepComplete)
    for (int i = 0; i < wraps; ++i)
      if (!Call(t.onStepComplete, index, generation)) return;
  if (!finished) return;
  // Marked dead before onComplete, so inside that callback the handle reads inactive and killing
  // by target passes this tween over. The scope below keeps the record, and the running callback
  // in it, from being recycled.
  MarkTweenDead(index);
  if (t.onComplete) {
    CallbackScope scope(*this);
    t.onComplete();
  }
}

void TweenSystem::CompleteTween(uint32_t index) {
  TweenData& t = tweens_[index];
  if (t.completing) return;  // Complete called again from its own callbacks
  if (!Alive(t)) {
    MarkTweenDead(index);
    return;
  }
  // Completing skips whatever delay is left, but the ends must still be captured before the final
  // value can be written. The pause flag is not consulted either.
  if (!t.started) Begin(t);
  t.completing = true;
  AdvanceTween(index, 0, true);
}

void TweenSystem::KillTween(uint32_t index, bool complete) {
  TweenData& t = tweens_[index];
  if (t.state == SlotState::Nested) {
    Log::Warning("Tween Kill ignored: a tween inside a sequence is controlled by its sequence");
    return;
  }
  if (t.state != SlotState::Active) return;
  if (complete)
    CompleteTween(index);
  else
    MarkTweenDead(index);
}

// Derives the value from localTime alone and leaves elapsed and completedLoops untouched, so time
// may move either way. With delay 1, duration 0.5 and 3 loops, time 1.85 gives q = 1.7: loop 1,
// phase 0.7, played as 0.3 under Yoyo. Times before the delay give phase 0, and an endless tween
// counts as one loop.
int TweenSystem::ApplyAt(TweenData& t, float localTime, bool forward) {
  const int loops = std::max(t.loops, 1);
  int loop;
  float phase;
  if (t.duration <= 0) {
    loop = loops - 1;
    // A tween without duration switches exactly at its delay: arriving there forward applies phase
    // 1, arriving backward applies phase 0.
    const bool reached = forward ? localTime >= t.delay : localTime > t.delay;
    phase = reached ? 1.0f : 0.0f;
  } else {
    const float q = std::max(localTime - t.delay, 0.0f) / t.duration;
    loop = static_cast<int>(std::floor(q));
    // The exact end belongs to the last loop: q = 3 of 3 loops is loop 2 at phase 1, not the
    // beginning of a loop 3.
    if (loop >= loops) {
      loop = loops - 1;
      phase = 1;
    } else {
      phase = q - static_cast<float>(loop);
    }
  }
  const bool backward = t.loopType == LoopType::Yoyo && (loop & 1);
  Apply(t, backward ? 1 - phase : phase);
  return loop;
}

// ---------------------------------------------------------------- by target

int TweenSystem::KillTarget(const Object* target, bool complete) {
  if (!target) return 0;
  // Held for the whole walk, so callbacks cannot trigger a collection that would compact the lists
  // and shift entries under the loop index.
  CallbackScope scope(*this);
  int killed = 0;
  // Tweens made by completion callbacks land past `count` and survive.
  const size_t count = activeTweens_.size();
  for (size_t i = 0; i < count; ++i) {
    const ActiveEntry& e = activeTweens_[i];
    if (!Matches(target, e.target, e.owner)) continue;
    const uint32_t index = e.index;  // `e` may move if a callback adds tweens
    if (tweens_[index].state != SlotState::Active) continue;
    KillTween(index, complete);
    ++killed;
  }
  const size_t sequenceCount = activeSequences_.size();
  for (size_t i = 0; i < sequenceCount; ++i) {
    const ActiveEntry& e = activeSequences_[i];
    if (!Matches(target, e.target, e.owner)) continue;
    const uint32_t index = e.index;
    if (sequences_[index].state != SlotState::Active) continue;
    KillSequence(index, complete);
    ++killed;
  }
  return killed;
}

// Dead entries linger until collection, hence the state test. A tween nested in a sequence does
// not count by itself; the sequence counts through its own target.
bool TweenSystem::IsTweening(const Object* target) const {
  if (!target) return false;
  for (const ActiveEntry& e : activeTweens_)
    if (Matches(target, e.target, e.owner) && tweens_[e.index].state == SlotState::Active) return true;
  for (const ActiveEntry& e : activeSequences_)
    if (Matches(target, e.target, e.owner) && sequences_[e.index].state == SlotState::Active) return true;
  return false;
}

int TweenSystem::KillAll(bool complete) {
  CallbackScope scope(*this);
  int killed = 0;
  const size_t count = activeTweens_.size();
  for (size_t i = 0; i < count; ++i) {
    const uint32_t index = activeTweens_[i].index;
    // Nested tweens fail this test as well, so they are neither counted nor killed one by one; the
    // sequence pass below deals with their owners.
    if (tweens_[index].state != SlotState::Active) continue;
    KillTween(index, complete);
    ++killed;
  }
  const size_t sequenceCount = activeSequences_.size();
  for (size_t i = 0; i < sequenceCount; ++i) {
    const uint32_t index = activeSequences_[i].index;
    if (sequences_[index].state != SlotState::Active) continue;
    KillSequence(index, complete);
    ++killed;
  }
  return killed;
}

}  // namespace engine::tween
