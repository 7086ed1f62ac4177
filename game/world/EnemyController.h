#pragma once
// EnemyController: a zombie's level and behaviour, beside its Sliceable. The
// level is the number of chainsaws the player gains by cutting it and its
// strength against the player's chainsaw count; a floating label shows it on
// a red plate when the zombie is stronger than the player, green otherwise.
// On the track a zombie may patrol beside the road once play is possible and
// follow the player when the player's proximity check wakes it; in the arena
// it wanders slowly round its spawn point.
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/tween/Sequence.h"
#include "game/framework/ExtendedBehaviour.h"

namespace engine {
class Renderer;
class WorldText;
namespace anim {
class Animator;
}
}  // namespace engine

class FinishManager;
class Sliceable;

class EnemyController : public Norvel::ExtendedBehaviour {
  SAWDASH_COMPONENT(EnemyController)
 public:
  static constexpr const char* kPatrolNotFoundLog = "Patrol position not found";
  static constexpr const char* kLevelPrefix = "<size=5>Lv</size>";
  /// Sideways distance of the patrol point from the start point.
  static constexpr float kPatrolDistance = 4.5f;
  static constexpr float kPatrolSpeed = 5.0f;
  static constexpr float kPatrolTurnTime = 0.3f;
  /// Units per second of the arena wander.
  static constexpr float kWanderSpeed = 0.5f;
  static constexpr float kWanderTurnTime = 0.5f;

  /// May follow the player.
  bool follow = false;
  /// Patrols beside the track once play is possible.
  bool patrol = false;
  /// Follow speed, units per second.
  float speed = 0.0f;
  /// Last target handed to StartFollowing.
  engine::Ref<engine::Transform> _lastFollowTarget;
  engine::Ref<engine::anim::Animator> animator;
  /// Marks a zombie for the slow-motion slice camera.
  bool cinematicSlice = false;
  /// Cleared by Kill.
  bool alive = true;
  /// Following `followTarget`.
  bool targetSet = false;
  engine::Ref<engine::Transform> followTarget;
  engine::Ref<Sliceable> sliceable;
  /// Shadow disc under the zombie.
  engine::Ref<engine::GameObject> blobShadow;
  /// Floats: no shadow.
  bool onAir = false;
  /// Strength and chainsaw reward; set through SetLevel to rewrite the label.
  int level = 1;
  engine::Ref<engine::WorldText> levelText;
  /// Background plate of the label.
  engine::Ref<engine::Renderer> levelTextPanel;
  /// While set the zombie neither patrols nor follows.
  bool disabled = false;
  bool secondWorldShown = false;
  bool prevStrongerThanPlayer = false;
  bool firstRefresh = true;
  /// Arena spawn point: the centre of the wander area.
  engine::Vec3 secondGameplayStartPos{0.0f};
  engine::Vec3 wanderPosition{0.0f};
  /// Half-width of the square wander area.
  float distanceFromStartPoint = 2.5f;
  /// Range of seconds between wander goals.
  engine::Vec2 wanderDelay{2.0f, 3.0f};
  /// Seconds left until the next wander goal.
  float _wanderDelay = 0.0f;
  /// The running patrol.
  engine::tween::Sequence sequence;
  bool patrolAlreadyStarted = false;

  int Level() const { return level; }
  /// Sets the level and rewrites the label.
  void SetLevel(int value);
  /// Writes "<size=5>Lv</size>" and the level into the label.
  void SetLevelText(int value);
  /// Colours the label plate by whether the zombie is stronger than the player.
  void RefreshLevelTextPanel();
  /// Follows `target` (the player's body) from now on.
  void StartFollowing(engine::Transform* target);
  void StopFollowing();
  /// Endless walk to a point 4.5 units to one side and back.
  void StartPatrol();
  void StopPatrol();
  /// The zombie is cut: it stops moving and hides its label.
  void Kill();
  /// The arena has been shown: remembers the wander centre.
  void SecondWorldShown();

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void Fields(engine::FieldVisitor& v) override;

 private:
  engine::Routine Setup();
  void Wander();
  void PlaceLabel();
  void FollowStep();
  void Unsubscribe();

  bool subscribedLevel_ = false;
  /// The finish whose arena-shown event this zombie listens to.
  engine::Ref<FinishManager> shownBy_;
};
