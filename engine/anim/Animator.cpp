/*
 * Runs a controller's state machine and writes the resulting pose onto the rig. Game code sets
 * parameters or forces a state; `Advance` then takes at most one transition, moves the clip time,
 * samples and blends, and `Apply` adds the pose to the rest values that `Bind` recorded.
 * `Controller` loads on demand and resets the values, so the setters and `Advance` call it first,
 * while the const getters use only what is already loaded.
 */
#include "engine/anim/Animator.h"

#include <algorithm>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorSystem.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"

namespace engine::anim {

SAWDASH_REGISTER_COMPONENT(Animator);

namespace {
// Checks all direct children before going deeper, so a near match beats one nested under a
// sibling. The starting transform itself is not tested.
Transform* FindDeep(Transform* t, std::string_view name) {
  for (Transform* c : t->children()) {
    if (!c->IsAlive()) continue;
    if (c->gameObject()->name() == name) return c;
  }
  for (Transform* c : t->children())
    if (c->IsAlive())
      if (Transform* f = FindDeep(c, name)) return f;
  return nullptr;
}
const std::string kNoState;
}  // namespace

const AnimatorController* Animator::Controller() {
  // A changed name drops the state, the blend and all parameter values. If nothing was found under
  // the name, each call asks again.
  if (!ctrl_ || loadedName_ != controller) {
    loadedName_ = controller;
    ctrl_ = AnimatorController::Get(controller);
    values_.clear();
    state_ = -1;
    blendDuration_ = 0;
    if (ctrl_)
      for (const auto& p : ctrl_->parameters)
        values_.push_back(p.type == ParameterType::Bool && p.defaultValue);
  }
  return ctrl_.get();
}

// Returns -1 for an unknown name or no controller, and warns once per name so that a call made
// every frame does not flood the log.
int Animator::Param(const std::string& name, bool warn) const {
  const int i = ctrl_ ? ctrl_->FindParameter(name) : -1;
  if (i < 0 && warn && std::find(warned_.begin(), warned_.end(), name) == warned_.end()) {
    warned_.push_back(name);
    Log::Warningf("animator: {} ({}) has no parameter \"{}\"", gameObject() ? gameObject()->name() : "?",
                  controller, name);
  }
  return i;
}

void Animator::SetBool(const std::string& name, bool value) {
  Controller();
  const int i = Param(name, true);
  if (i < 0) return;
  if (ctrl_->parameters[i].type != ParameterType::Bool) {
    Log::Warningf("animator: \"{}\" of {} is a trigger, not a bool", name, controller);
    return;
  }
  values_[i] = value;
}

bool Animator::GetBool(const std::string& name) const {
  const int i = Param(name, false);
  return i >= 0 && ctrl_->parameters[i].type == ParameterType::Bool && values_[i];
}

void Animator::SetTrigger(const std::string& name) {
  Controller();
  const int i = Param(name, true);
  if (i < 0) return;
  if (ctrl_->parameters[i].type != ParameterType::Trigger) {
    Log::Warningf("animator: \"{}\" of {} is a bool, not a trigger", name, controller);
    return;
  }
  values_[i] = true;
}

void Animator::ResetTrigger(const std::string& name) {
  Controller();
  const int i = Param(name, false);
  if (i >= 0 && ctrl_->parameters[i].type == ParameterType::Trigger) values_[i] = false;
}

bool Animator::IsTriggerSet(const std::string& name) const {
  const int i = Param(name, false);
  return i >= 0 && ctrl_->parameters[i].type == ParameterType::Trigger && values_[i];
}

bool Animator::HasParameter(const std::string& name) const { return Param(name, false) >= 0; }

void Animator::Play(const std::string& state, float normalizedTime) {
  if (!Controller()) return;
  const int s = ctrl_->FindState(state);
  if (s < 0) {
    Log::Warningf("animator: {} ({}) has no state \"{}\"", gameObject() ? gameObject()->name() : "?",
                  controller, state);
    return;
  }
  // A blend of 0 cuts straight to the state, even if it is already playing.
  Enter(s, normalizedTime, 0.0f);
}

void Animator::CrossFade(const std::string& state, float duration) {
  if (!Controller()) return;
  const int s = ctrl_->FindState(state);
  if (s < 0) {
    Log::Warningf("animator: {} ({}) has no state \"{}\"", gameObject() ? gameObject()->name() : "?",
                  controller, state);
    return;
  }
  // A negative duration counts as 0, which is a cut.
  Enter(s, 0.0f, std::max(duration, 0.0f));
}

const std::string& Animator::currentStateName() const {
  if (!ctrl_ || state_ < 0) {
    // Before the first frame the default state counts as current.
    if (ctrl_ && !ctrl_->states.empty()) return ctrl_->states[static_cast<size_t>(ctrl_->defaultState)].name;
    return kNoState;
  }
  return ctrl_->states[static_cast<size_t>(state_)].name;
}

void Animator::Enter(int state, float normalizedTime, float blend) {
  // The blend starts from the last computed pose, not from the old state, so interrupting a blend
  // causes no jump. The first state has nothing to blend from.
  if (blend > 0.0f && state_ >= 0) {
    from_ = pose_;
    blendDuration_ = blend;
    blendTime_ = 0.0f;
  } else {
    blendDuration_ = 0.0f;
  }
  state_ = state;
  time_ = normalizedTime;
}

// An empty condition list passes, leaving the exit time as the only gate.
bool Animator::Conditions(const AnimatorTransition& t) const {
  for (const auto& c : t.conditions) {
    const bool v = values_[static_cast<size_t>(c.parameter)];
    if (v != c.value) return false;
  }
  return true;
}

Pose Animator::SampleState(int state, float time) const {
  const AnimatorStateDef& s = ctrl_->states[static_cast<size_t>(state)];
  if (!s.clip) return Pose{};
  return s.clip->Sample(time, s.loop);
}

void Animator::Advance(float dt) {
  if (!Controller() || ctrl_->states.empty()) return;
  if (!bound_) Bind();
  // A negative speed stops the clip and does not play it backwards. Transitions are still checked
  // at speed 0.
  dt *= std::max(speed, 0.0f);
  if (state_ < 0) Enter(ctrl_->defaultState, 0.0f, 0.0f);

  // List order is priority: the first transition that fits ends the search.
  for (const AnimatorTransition& t : ctrl_->transitions) {
    if (!t.Leaves(state_) || !Conditions(t)) continue;
    // Exit times are in clip lengths. `time_` is not wrapped, so in a looping state an exit time
    // of 1 stays satisfied after the first round. A negative value means no wait.
    if (t.exitTime >= 0.0f && time_ < t.exitTime) continue;
    // Stops the search, so later transitions get no chance, and leaves the triggers set.
    if (t.to == state_ && !t.canTransitionToSelf) break;  // the current state still holds
    // Only the triggers this transition used are cleared; others wait for their own.
    for (const auto& c : t.conditions)
      if (ctrl_->parameters[static_cast<size_t>(c.parameter)].type == ParameterType::Trigger)
        values_[static_cast<size_t>(c.parameter)] = false;
    Enter(t.to, 0.0f, t.duration);
    break;
  }

  const AnimatorStateDef& s = ctrl_->states[static_cast<size_t>(state_)];
  // The lower bound avoids dividing by zero. Without a clip, time counts in seconds.
  const float length = s.clip ? std::max(s.clip->length, 1e-3f) : 1.0f;
  // For a clip of 0.5 s at speed 1, a step of 0.1 s adds 0.2.
  time_ += dt * s.speed / length;
  Pose current = SampleState(state_, time_);
  if (blendDuration_ > 0.0f) {
    // Blend time follows the animator's speed but not the state's own.
    blendTime_ += dt;
    if (blendTime_ >= blendDuration_) {
      blendDuration_ = 0.0f;
      pose_ = current;
    } else {
      pose_ = Blend(from_, current, blendTime_ / blendDuration_);
    }
  } else {
    pose_ = current;
  }
  Apply();
}

void Animator::Bind() {
  // Runs once, before the first `Apply`, because the local values read here become the rest pose;
  // read later they would already contain animation.
  bound_ = true;
  Transform* root = transform();
  for (int i = 0; i < kRigPartCount; ++i) {
    Part& p = parts_[static_cast<size_t>(i)];
    Transform* t = FindDeep(root, kRigPartNames[static_cast<size_t>(i)]);
    p.transform = t;
    if (!t) continue;
    p.restPosition = t->localPosition();
    p.restRotation = t->localRotation();
    p.restScale = t->localScale();
  }
  // Hip height scales the pose positions: with hips at 0.9, an offset of -0.8 moves them by -0.72.
  // Missing or very low hips leave the unit at 1.
  unit_ = 1.0f;
  if (Transform* hips = parts_[0].transform.get(); hips && hips->localPosition().y > 0.01f)
    unit_ = hips->localPosition().y;
  bool self = false;
  // The object's own scale is claimed only if some state's clip animates it; otherwise game code
  // keeps control of it.
  for (const auto& st : ctrl_->states) self = self || (st.clip && st.clip->animatesSelf);
  self_.transform = self ? root : nullptr;
  self_.restScale = root->localScale();
}

void Animator::Apply() {
  for (int i = 0; i < kRigPartCount; ++i) {
    Part& p = parts_[static_cast<size_t>(i)];
    Transform* t = p.transform.get();
    if (!t) continue;
    const PartPose& o = pose_.parts[static_cast<size_t>(i)];
    // Setting a value marks the subtree dirty: leave unchanged ones alone.
    const Vec3 pos = p.restPosition + o.position * unit_;
    // Computed from the rest values each time, so nothing accumulates from frame to frame.
    const Quat rot = p.restRotation * o.rotation;
    const Vec3 scale = p.restScale * o.scale;
    if (t->localPosition() != pos) t->SetLocalPosition(pos);
    if (t->localRotation() != rot) t->SetLocalRotation(rot);
    if (t->localScale() != scale) t->SetLocalScale(scale);
  }
  // Object clips only squash and stretch their object; its position stays the game's.
  if (Transform* t = self_.transform.get(); t && t->localScale() != self_.restScale * pose_.self.scale)
    t->SetLocalScale(self_.restScale * pose_.self.scale);
}

void Animator::Awake() { Controller(); }

void Animator::OnEnable() {
  // The system is given a pointer to this component, so `OnDisable` has to take it out again.
  Runtime::Current().System<AnimatorSystem>().Add(this);
  registered_ = true;
}

void Animator::OnDisable() {
  if (registered_) Runtime::Current().System<AnimatorSystem>().Remove(this);
  registered_ = false;
}

void Animator::Fields(FieldVisitor& v) {
  v("controller", controller);
  v("speed", speed);
}

}  // namespace engine::anim
