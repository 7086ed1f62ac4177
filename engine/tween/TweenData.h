#pragma once
// The records behind Tween and Sequence handles. Internal to the tween
// library: game code never sees these, it holds handles.
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/Ease.h"
#include "engine/tween/SmallFunction.h"
#include "engine/tween/TweenEnums.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace engine::tween::detail {

inline constexpr float kUnknown = std::numeric_limits<float>::infinity();
/// More loop ends than this in one update (tiny loops, huge frame) are dropped.
inline constexpr int kMaxWrapsPerUpdate = 1000;

enum class SlotState : uint8_t {
  Free,    ///< in the free list
  Active,  ///< a standalone tween or sequence, updated by the system
  Nested,  ///< a tween owned by a sequence, driven by it
  Dead,    ///< killed or finished; recycled at the next safe point
};

/// What a tween writes.
enum class Property : uint8_t {
  None,      ///< nothing: delayed calls
  Position,  ///< world position
  LocalPosition,
  PositionAxis,       ///< one world axis (axis)
  LocalPositionAxis,  ///< one local axis (axis)
  LocalScale,
  Rotation,  ///< world rotation (values are quaternions x, y, z, w)
  LocalRotation,
  LookAt,  ///< world rotation toward a world point (given.xyz)
  Custom,  ///< `components` floats through getter/setter
};

struct TweenData {
  uint32_t generation = 1;  ///< bumped when the tween dies, so old handles read inactive
  SlotState state = SlotState::Free;
  Property property = Property::None;
  Ease ease = kDefaultEase;
  LoopType loopType = LoopType::Restart;
  AxisConstraint constraint = AxisConstraint::None;
  uint8_t axis = 0;
  uint8_t components = 0;
  bool unscaled = false;
  bool paused = false;
  bool started = false;     ///< start values captured (after the delay)
  bool relative = false;    ///< end = start + given
  bool speedBased = false;  ///< `speed` gives the duration at start
  bool valuesSet = false;   ///< start and end fixed in advance (From, Value)
  bool snapping = false;
  bool hasTarget = false;   ///< `life` is set and watched
  bool completing = false;  ///< inside Complete: a second Complete is ignored
  /// A started, running move or scale of a transform without an update
  /// callback or snapping: the update may take its short path. Set by the full
  /// path after a step; cleared by anything that changes one of those.
  bool plain = false;

  int32_t loops = 1;  ///< kEndless for endless
  int32_t completedLoops = 0;
  int32_t sequence = -1;   ///< owning sequence slot while Nested
  uint32_t activePos = 0;  ///< place in the system's active list while Active
  float delay = 0;
  float delayElapsed = 0;
  float duration = 0;
  float speed = 0;
  float elapsed = 0;  ///< inside the current loop

  // What every frame's update reads comes first, within two cache lines
  // (the update walks a thousand of these a frame); the rest follows.
  Vec4 start{0.0f};
  Vec4 end{0.0f};
  Transform* transform = nullptr;  ///< the written transform, when the property is one
  std::shared_ptr<LifeFlag> life;  ///< the target's life flag
  SmallFunction<void()> onUpdate;

  Vec4 given{0.0f};             ///< the value passed at creation (target, offset or look-at point)
  Vec3 up{0, 1, 0};             ///< look-at up vector
  Object* target = nullptr;     ///< what Tweens::Kill(target) matches
  GameObject* owner = nullptr;  ///< the target's object, also matched

  SmallFunction<void()> onStepComplete;
  SmallFunction<void()> onComplete;
  SmallFunction<void(float*)> getter;
  SmallFunction<void(const float*)> setter;
  SmallFunction<void(float)> onValue;  ///< Value tweens: takes the place of the setter
};

enum class ChildKind : uint8_t { Tween, Callback, Interval };
enum class Placement : uint8_t { Append, Join, Insert };

struct SequenceChild {
  ChildKind kind = ChildKind::Interval;
  Placement placement = Placement::Append;
  bool started = false;    ///< the child tween captured its start values
  bool completed = false;  ///< its completion fired in this loop
  bool rewound = false;    ///< it was put back to its start values
  uint32_t tween = 0;      ///< slot of the child tween
  int32_t loop = 0;        ///< last loop of the child tween reported
  float at = 0;            ///< insert time
  float length = 0;        ///< interval length
  float start = 0;         ///< resolved start time; kUnknown while it depends on an unresolved child
  float lastTime = -1;     ///< local time last applied; -1 never
  SmallFunction<void()> callback;
};

struct SequenceData {
  uint32_t generation = 1;
  SlotState state = SlotState::Free;
  LoopType loopType = LoopType::Restart;
  bool unscaled = false;
  bool paused = false;
  bool started = false;      ///< first update after the delay happened; no more children
  bool atLoopStart = false;  ///< the playhead sits before time 0 of a forward loop
  bool hasTarget = false;
  bool completing = false;
  int32_t loops = 1;
  int32_t completedLoops = 0;
  uint32_t activePos = 0;
  float delay = 0;
  float delayElapsed = 0;
  float elapsed = 0;   ///< inside the current loop
  float duration = 0;  ///< kUnknown while a speed-based child has not started

  Object* target = nullptr;
  GameObject* owner = nullptr;
  std::shared_ptr<LifeFlag> life;

  std::vector<SequenceChild> children;
  SmallFunction<void()> onUpdate;
  SmallFunction<void()> onStepComplete;
  SmallFunction<void()> onComplete;
};

}  // namespace engine::tween::detail
