#pragma once
// Tweens: the tween library the game calls. Every function works on the
// current Runtime's TweenSystem and returns a handle (Tween.h, Sequence.h).
//
// Timing: tweens update once per frame, after every behaviour's Update (the
// AfterUpdate phase), on scaled time unless SetUnscaled(). A new tween first
// moves at the next tween update; its start value is read then (after its
// delay), so "tween from its current value" is the normal case. A duration of
// 0 applies the end value and completes at that next update, not at once.
//
// Targets: a transform tween belongs to its Transform. When the target object
// is destroyed the tween is killed silently at its next update (no callbacks,
// no writes). Tweens::Kill(target) stops every tween of a target — pass the
// Transform (or any component used with SetTarget), or a GameObject to stop
// the tweens of all its components. Running tweens of a target are stopped
// before it is tweened again:
//
//   Tweens::Kill(label->transform());
//   label->transform()->SetLocalScale(Vec3(1.5f));
//   Tweens::Scale(label->transform(), 1.0f, uiSpeed);
//
// Number tweens and delayed calls have no target until SetTarget links one:
// link them to the object their callbacks touch, or they outlive it (a scene
// load does not stop them).
//
// Callbacks: plain callables (lambdas) capturing up to 40 bytes are stored
// without heap allocation. A callback may create, kill or complete tweens,
// its own included; tweens it creates first move at the next frame.
//
// Examples:
//
//   Tweens::SetCapacity(500, 50);                         // once, at start
//
//   // pop in, then hide on completion
//   Tweens::Scale(button, 0.0f, uiSpeed).OnComplete([go] { go->SetActive(false); });
//
//   // by speed, then endless ping-pong between two points
//   Tweens::Move(obstacle, b, moveSpeed).SetSpeedBased().SetEase(Ease::Linear)
//       .OnComplete([=] { Tweens::Move(obstacle, a, moveSpeed).SetSpeedBased()
//                             .SetEase(Ease::Linear).SetLoops(kEndless, LoopType::Yoyo); });
//
//   // count a number up, writing a label on every update
//   Tweens::Value(0, coins, 0.5f, [label](float v) { label->SetText(fmt::format("{}", int(std::ceil(v)))); })
//       .SetEase(Ease::Linear).SetTarget(label);
//
//   // an interface delay that ignores slow motion
//   Tweens::DelayedCall(0.5f, [this] { ShowCash(); }, /*unscaled=*/true).SetTarget(this);
//
//   // any value through a getter and a setter
//   Tweens::To([f] { return f->radius; }, [f](float r) { f->radius = r; }, 8.0f, 0.6f);
//
//   // turn to face a point, about the vertical axis only
//   Tweens::LookAt(root, goal, 0.5f, AxisConstraint::Y);
//
// Interface alpha and colour: see UiTweens.h (Fade, Color).
#include <type_traits>
#include <utility>

#include "engine/core/Math.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/SmallFunction.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenEnums.h"

namespace engine {
class Object;
class Transform;
}  // namespace engine

namespace engine::tween {

class Tweens {
 public:
  /// Pre-allocates room for this many simultaneous tweens and sequences.
  /// Beyond it the pools still grow (with a warning), allocating.
  static void SetCapacity(int tweens, int sequences);

  // ---- transform tweens: `duration` in seconds, or a speed with SetSpeedBased() ----
  /// World position.
  static Tween Move(Transform* t, const Vec3& to, float duration);
  static Tween MoveX(Transform* t, float to, float duration);
  static Tween MoveY(Transform* t, float to, float duration);
  static Tween MoveZ(Transform* t, float to, float duration);
  static Tween LocalMove(Transform* t, const Vec3& to, float duration);
  /// One local axis alone; the other two stay free for other tweens.
  static Tween LocalMoveX(Transform* t, float to, float duration);
  static Tween LocalMoveY(Transform* t, float to, float duration);
  static Tween LocalMoveZ(Transform* t, float to, float duration);
  static Tween Scale(Transform* t, const Vec3& to, float duration);
  static Tween Scale(Transform* t, float uniform, float duration);
  /// World rotation, the shortest way; Euler angles in degrees.
  static Tween Rotate(Transform* t, const Vec3& eulerDegrees, float duration);
  static Tween Rotate(Transform* t, const Quat& to, float duration);
  /// Local rotation, the shortest way.
  static Tween LocalRotate(Transform* t, const Vec3& eulerDegrees, float duration);
  static Tween LocalRotate(Transform* t, const Quat& to, float duration);
  /// Turns so that forward faces `worldPoint` (direction taken at start).
  static Tween LookAt(Transform* t, const Vec3& worldPoint, float duration,
                      AxisConstraint constraint = AxisConstraint::None, const Vec3& up = math::kUp);

  // ---- numbers and vectors ----
  /// Tweens any value: the getter is read at start, the setter written on
  /// every update. Types: float, Vec2, Vec3, Vec4 (Color). Link it to the
  /// object the setter writes with SetTarget().
  template <class Getter, class Setter>
  static Tween To(Getter getter, Setter setter, float to, float duration) {
    return Custom<float>(std::move(getter), std::move(setter), to, duration);
  }
  template <class Getter, class Setter>
  static Tween To(Getter getter, Setter setter, const Vec2& to, float duration) {
    return Custom<Vec2>(std::move(getter), std::move(setter), to, duration);
  }
  template <class Getter, class Setter>
  static Tween To(Getter getter, Setter setter, const Vec3& to, float duration) {
    return Custom<Vec3>(std::move(getter), std::move(setter), to, duration);
  }
  template <class Getter, class Setter>
  static Tween To(Getter getter, Setter setter, const Vec4& to, float duration) {
    return Custom<Vec4>(std::move(getter), std::move(setter), to, duration);
  }
  /// A number from `from` to `to`, handed to `onValue` on every update.
  static Tween Value(float from, float to, float duration, SmallFunction<void(float)> onValue);

  /// Calls `callback` after `seconds` (of real time when `unscaled`). A tween
  /// with nothing to write: Kill, SetTarget, Pause all apply.
  static Tween DelayedCall(float seconds, SmallFunction<void()> callback, bool unscaled = false);

  static Sequence CreateSequence();

  // ---- control by target ----
  /// Kills every standalone tween and sequence of `target` (see the top of
  /// this file for what matches); with `complete` each first jumps to its end
  /// and runs its completion. Returns how many were stopped.
  static int Kill(const Object* target, bool complete = false);
  static int Complete(const Object* target) { return Kill(target, true); }
  /// True while `target` has a live standalone tween or sequence.
  static bool IsTweening(const Object* target);
  static int KillAll(bool complete = false);
  /// Live tweens (standalone and inside sequences) and sequences.
  static int TweenCount();
  static int SequenceCount();

 private:
  template <class V>
  static constexpr int kComponents = sizeof(V) / sizeof(float);
  template <class V>
  static Vec4 ToVec4(const V& v) {
    Vec4 out{0.0f};
    const float* p = reinterpret_cast<const float*>(&v);
    for (int i = 0; i < kComponents<V>; ++i) out[i] = p[i];
    return out;
  }
  template <class V, class Getter, class Setter>
  static Tween Custom(Getter getter, Setter setter, const V& to, float duration) {
    static_assert(std::is_invocable_r_v<V, Getter&>, "the getter must return the tweened type");
    static_assert(std::is_invocable_v<Setter&, V>, "the setter must take the tweened type");
    SmallFunction<void(float*)> get = [g = std::move(getter)](float* out) mutable {
      const V v = g();
      const float* p = reinterpret_cast<const float*>(&v);
      for (int i = 0; i < kComponents<V>; ++i) out[i] = p[i];
    };
    SmallFunction<void(const float*)> set = [s = std::move(setter)](const float* in) mutable {
      V v{};
      float* p = reinterpret_cast<float*>(&v);
      for (int i = 0; i < kComponents<V>; ++i) p[i] = in[i];
      s(v);
    };
    return MakeCustom(kComponents<V>, std::move(get), std::move(set), ToVec4(to), duration);
  }
  static Tween MakeCustom(int components, SmallFunction<void(float*)> getter,
                          SmallFunction<void(const float*)> setter, const Vec4& to, float duration);
};

}  // namespace engine::tween
