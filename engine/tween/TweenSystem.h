#pragma once
// TweenSystem: the per-runtime state of the tween library (a Runtime system):
// the pools of tweens and sequences and their once-per-frame update. Game code
// goes through the Tweens facade and the Tween/Sequence handles, the only
// callers of the private part. Single tweens and the update are in
// TweenSystem.cpp, sequence playback in SequencePlayback.cpp.
//
// The update runs in the AfterUpdate phase at order 0: after every
// behaviour's Update, before routines and LateUpdate. Scaled tweens advance by
// Time::deltaTime(), unscaled ones by Time::unscaledDeltaTime(). A tween or
// sequence is first advanced by the first update after its creation — a
// zero-duration tween therefore applies its end value and completes then, not
// inside the call that made it. One made during the update (in a callback)
// waits for the next frame.
//
// Callbacks may create, kill or complete any tween, their own included. Dead
// records are recycled only at safe points (the end of the update, or when a
// new tween needs a slot while no callback runs), so a callback's own record
// never changes under it. After SetCapacity, creating and finishing tweens
// within capacity makes no heap allocation, provided callbacks fit
// SmallFunction's inline buffer.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/SlotPool.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenData.h"

namespace engine {
class Runtime;
class Object;
class GameObject;
class Transform;
}  // namespace engine

namespace engine::tween {

namespace detail {
struct FacadeAccess;  // Tweens.cpp: the facade's helpers that make tweens
}  // namespace detail

class TweenSystem {
 public:
  static constexpr int kDefaultTweenCapacity = 200;
  static constexpr int kDefaultSequenceCapacity = 50;

  explicit TweenSystem(Runtime& runtime);
  ~TweenSystem();
  TweenSystem(const TweenSystem&) = delete;
  TweenSystem& operator=(const TweenSystem&) = delete;

  /// The system of the current runtime (made on first use).
  static TweenSystem& Current();

  /// Makes room for this many simultaneous tweens and sequences (never shrinks).
  void SetCapacity(int tweens, int sequences);
  int TweenCapacity() const { return static_cast<int>(tweens_.Size()); }
  int SequenceCapacity() const { return static_cast<int>(sequences_.Size()); }
  /// Live tweens (standalone and inside sequences) and live sequences.
  int TweenCount() const { return liveTweens_; }
  int SequenceCount() const { return liveSequences_; }

  /// Advances everything by one frame; the AfterUpdate hook calls it.
  void Update();

 private:
  // The facade (Tweens) and the handles (Tween, Sequence) are the way in.
  friend class Tweens;
  friend class Tween;
  friend class Sequence;
  friend struct detail::FacadeAccess;

  /// A live system by its serial (handles carry it), or nullptr.
  static TweenSystem* FromSerial(uint32_t serial);
  uint32_t Serial() const { return serial_; }

  // ---- for the Tweens facade ----
  /// A new tween writing `property` of `transform` (null for None and Custom);
  /// `record` receives its record for the facade to finish setting up.
  Tween Create(detail::Property property, Transform* transform, const Vec4& given, float duration,
               detail::TweenData** record = nullptr);
  Sequence CreateSequence();
  int KillTarget(const Object* target, bool complete);
  bool IsTweening(const Object* target) const;
  int KillAll(bool complete);

  // ---- for the handles ----
  detail::TweenData* Resolve(uint32_t index, uint32_t generation);
  detail::SequenceData* ResolveSequence(uint32_t index, uint32_t generation);
  void KillTween(uint32_t index, bool complete);
  void KillSequence(uint32_t index, bool complete);
  void ApplyFrom(detail::TweenData& t, bool relative);
  void SetTarget(detail::TweenData& t, Object* target);
  void SetTarget(detail::SequenceData& s, Object* target);
  /// Adds a tween to a sequence; false (with a warning) when not allowed.
  bool AddChild(uint32_t sequence, detail::Placement placement, float time, const Tween& tween);
  bool AddCallback(uint32_t sequence, detail::Placement placement, float time,
                   SmallFunction<void()> callback);
  bool AddInterval(uint32_t sequence, float seconds);

  // Keeps recycling off while user code runs.
  struct CallbackScope {
    explicit CallbackScope(TweenSystem& s) : system(s) { ++system.busy_; }
    ~CallbackScope() { --system.busy_; }
    TweenSystem& system;
  };
  /// A live standalone tween or sequence in update order. The target is kept
  /// here too, so that finding a target's tweens scans one compact array.
  struct ActiveEntry {
    const Object* target;
    const GameObject* owner;
    uint32_t index;
    // For the update's walk, so that it reads the record and the life flag at
    // once instead of one after the other (records never move; the record
    // holds the flag). Tweens only.
    detail::TweenData* tween;
    const LifeFlag* life;
  };

  uint32_t AcquireTween();
  uint32_t AcquireSequence();
  void CollectGarbage();
  void MarkTweenDead(uint32_t index);
  void MarkSequenceDead(uint32_t index);

  bool StepWithinLoop(detail::TweenData& t, const LifeFlag* life, float dt);
  void StepTween(uint32_t index, float dt);
  void StepGuarded(uint32_t index, float dt);
  void AdvanceTween(uint32_t index, float dt, bool toEnd);
  void CompleteTween(uint32_t index);
  void Begin(detail::TweenData& t);
  /// Applies linear progress `p` of one loop (eased here).
  void Apply(detail::TweenData& t, float p);
  /// Applies a tween at local time `localTime` (its delay and loops included); returns the loop.
  int ApplyAt(detail::TweenData& t, float localTime, bool forward);
  bool Alive(const detail::TweenData& t) const;
  /// Runs a tween callback; false when the tween died meanwhile (or its target did).
  bool Call(SmallFunction<void()>& fn, uint32_t index, uint32_t generation);

  // ---- sequence playback (SequencePlayback.cpp) ----
  void StepSequence(uint32_t index, float dt);
  void AdvanceSequence(uint32_t index, float dt, bool toEnd);
  void CompleteSequence(uint32_t index);
  void StartSequence(detail::SequenceData& s);
  bool Forward(uint32_t index, uint32_t generation, float prevT, float t);
  bool Backward(uint32_t index, uint32_t generation, float prevT, float t);
  bool ForwardChild(uint32_t index, uint32_t generation, detail::SequenceChild& c, float localTime);
  void Rewind(detail::SequenceData& s);
  void Layout(detail::SequenceData& s);
  float ChildLength(const detail::SequenceChild& c);
  bool TargetsAlive(const detail::SequenceData& s) const;
  bool CallSeq(SmallFunction<void()>& fn, uint32_t index, uint32_t generation);

  Runtime& runtime_;
  int hookId_ = 0;
  uint32_t serial_ = 0;
  TweenSystem* nextLive_ = nullptr;

  detail::SlotPool<detail::TweenData> tweens_;
  detail::SlotPool<detail::SequenceData> sequences_;
  std::vector<uint32_t> freeTweens_, freeSequences_;
  std::vector<ActiveEntry> activeTweens_, activeSequences_;  // creation order
  std::vector<uint32_t> deadTweens_, deadSequences_;         // waiting for a safe point
  int liveTweens_ = 0;
  int liveSequences_ = 0;
  int busy_ = 0;          // > 0 while updating, iterating or inside a callback: no recycling
  bool garbage_ = false;  // an active entry died or was nested since the last collection
};

}  // namespace engine::tween
