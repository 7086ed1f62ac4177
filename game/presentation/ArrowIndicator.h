#pragma once
// ArrowIndicator: a scene-wide arrow that turns on the horizontal plane to
// point at a target (the arena sends the player to a pad with it). The arrow
// model is the first child of the indicator's object. While indicating, the
// indicator faces the target at its own height every frame, at once (no
// smoothing), and hides itself as soon as the game does not allow play.
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "game/framework/ExtendedBehaviour.h"

class ArrowIndicator : public Norvel::ExtendedBehaviour {
  SAWDASH_COMPONENT(ArrowIndicator)
 public:
  /// The one live indicator.
  static engine::Ref<ArrowIndicator> instance;

  /// The arrow model: the first child of the indicator's own object.
  engine::Ref<engine::Transform> arrow;
  /// What the arrow points at.
  engine::Ref<engine::Transform> indicatedTarget;
  /// The arrow is shown and turning.
  bool indicating = false;

  /// Starts Indic(target, 0).
  void Indicate(engine::Transform* target);
  /// Starts Indic(target, delay).
  void Indicate(engine::Transform* target, float delay);
  /// Waits `delay` seconds (0 still waits until the next frame), then shows
  /// the arrow pointing at `target`.
  engine::Routine Indic(engine::Ref<engine::Transform> target, float delay);
  /// Hides the arrow. An Indic still waiting is not cancelled.
  void StopIndicating();

  void Awake() override;
  void Update() override;
};
