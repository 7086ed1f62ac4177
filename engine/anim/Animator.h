#pragma once
// Animator: plays the states of an AnimatorController on a character rig (the
// parts named in Pose.h, found below this object) or, for object clips, on
// its own object. Bool and trigger parameters drive the transitions; a
// transition blends the two poses over its duration.
//
//   animator->SetBool("Run", true);
//   animator->SetTrigger("Die");
//   animator->speed = 0;               // freezes the pose
//   animator->Play("Open");            // jumps to a state
//   if (animator->IsInState("Dance")) ...
//
// Content: {"type": "Animator", "controller": "Zombie", "speed": 1}.
// Animators advance after every Update and before LateUpdate (headless too),
// on scaled game time times `speed`.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/Pose.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine::anim {

class Animator final : public Behaviour {
  SAWDASH_COMPONENT(Animator)
 public:
  std::string controller = "Character";
  float speed = 1.0f;  ///< 0 freezes; negative counts as 0

  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name) const;
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  /// True while a trigger is set and not yet consumed.
  bool IsTriggerSet(const std::string& name) const;
  bool HasParameter(const std::string& name) const;

  /// Switches to a state at once (no blend), at `normalizedTime` clip lengths.
  void Play(const std::string& state, float normalizedTime = 0.0f);
  /// Blends into a state over `duration` seconds.
  void CrossFade(const std::string& state, float duration);
  /// The state playing now (the target while a transition blends); "" without a controller.
  const std::string& currentStateName() const;
  bool IsInState(const std::string& state) const { return currentStateName() == state; }
  /// Clip lengths played in the current state.
  float normalizedTime() const { return time_; }
  bool IsInTransition() const { return blendDuration_ > 0.0f; }
  float speedValue() const { return speed; }
  void SetSpeed(float s) { speed = s; }

  /// Runs the state machine and applies the pose for `dt` seconds (the frame hook calls it).
  void Advance(float dt);
  /// The pose applied by the last Advance.
  const Pose& pose() const { return pose_; }
  /// The controller in use (loaded on first need), or nullptr.
  const AnimatorController* Controller();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Fields(FieldVisitor& v) override;

 private:
  void Bind();
  void Enter(int state, float normalizedTime, float blend);
  Pose SampleState(int state, float time) const;
  bool Conditions(const AnimatorTransition& t) const;
  int Param(const std::string& name, bool warn) const;
  void Apply();

  std::shared_ptr<const AnimatorController> ctrl_;
  std::string loadedName_;
  std::vector<bool> values_;  // parameter values (bools and set triggers)
  int state_ = -1;
  float time_ = 0.0f;
  // The pose blended from: a frozen snapshot of whatever played before the transition.
  Pose from_;
  float blendDuration_ = 0.0f;
  float blendTime_ = 0.0f;
  Pose pose_;

  struct Part {
    Ref<Transform> transform;
    Vec3 restPosition{0.0f};
    Quat restRotation{1, 0, 0, 0};
    Vec3 restScale{1.0f};
  };
  std::array<Part, kRigPartCount> parts_{};
  Part self_;
  float unit_ = 1.0f;  // hips' rest height
  bool bound_ = false;
  bool registered_ = false;
  mutable std::vector<std::string> warned_;
};

}  // namespace engine::anim
