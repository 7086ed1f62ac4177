#pragma once
// ObstacleMovement: a moving or spinning obstacle. It stands still until the
// game starts, then moves back and forth between two points and/or spins
// endlessly.
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "game/framework/ExtendedBehaviour.h"

class ObstacleMovement : public Norvel::ExtendedBehaviour {
  SAWDASH_COMPONENT(ObstacleMovement)
 public:
  bool moveBackAndForth = false;
  /// The two ends of the path: it goes to targetPos first, then ping-pongs.
  engine::Ref<engine::Transform> firstTargetPos;
  engine::Ref<engine::Transform> targetPos;
  /// Units per second.
  float moveSpeed = 3.0f;
  bool rotate = false;
  /// Whole turns per axis of one spin loop (× 360 degrees), in local axes.
  engine::Vec3 rotation{0.0f};
  /// Degrees per second.
  float rotateSpeed = 150.0f;

  /// Starts the motion (the game-started event calls it).
  void StartMovement();

  void Start() override;
  void OnDestroy() override;
  void Fields(engine::FieldVisitor& v) override;
  bool Call(std::string_view operation) override;

 private:
  bool subscribed_ = false;
};
