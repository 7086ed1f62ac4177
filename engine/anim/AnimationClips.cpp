/*
 * Computes every pose from a phase with small functions, lists them in one static table and looks
 * them up by name. A function writes only the parts it moves and the rest keep their rest pose, so
 * a clip built on another must call the base first and then overwrite parts of it. Looping clips
 * use constants and waves with a whole number of cycles, so their end meets their start. Angles
 * are in degrees, and left and right variants share one set of numbers through `Mirror`.
 */
#include "engine/anim/AnimationClips.h"

#include <cmath>

namespace engine::anim {
namespace {
constexpr float kTau = 2.0f * math::kPi;

Quat R(float x, float y, float z) { return math::Euler(x, y, z); }
// A sine from -1 to 1. `cycles` must be whole for a clip that loops, and `shift` is a fraction of
// a cycle, so 0.5 flips the sign.
float Wave(float phase, float cycles = 1.0f, float shift = 0.0f) {
  return std::sin(kTau * (phase * cycles + shift));
}
// 0 → 1 → 0 over the clip, smooth.
float Bump(float phase) { return 0.5f - 0.5f * std::cos(kTau * phase); }
// Smoothstep with flat ends: 0.25 gives 0.156 and 0.5 gives 0.5. The clamp lets callers pass more
// than 1 to finish early and hold.
float Ease(float t) {
  t = math::Clamp01(t);
  return t * t * (3 - 2 * t);
}

// A limb swinging forward (negative pitch) and back.
void Legs(Pose& p, float phase, float amplitude) {
  // Opposite signs keep the legs half a cycle apart: at phase 0.25 and amplitude 25 the left is at
  // -25 and the right at +25.
  p[RigPart::LegL].rotation = R(-amplitude * Wave(phase), 0, 0);
  p[RigPart::LegR].rotation = R(amplitude * Wave(phase), 0, 0);
}

void Idle(float t, Pose& p) {
  p[RigPart::Spine].rotation = R(2 * Wave(t), 0, 0);
  p[RigPart::Spine].scale = Vec3(1, 1 + 0.015f * Wave(t), 1);
  p[RigPart::ArmL].rotation = R(0, 0, -6 - 2 * Wave(t));
  p[RigPart::ArmR].rotation = R(0, 0, 6 + 2 * Wave(t));
}

void Walk(float t, Pose& p) {
  Legs(p, t, 25);
  // Each arm has the opposite sign to the leg on its side, so it swings with the other leg.
  p[RigPart::ArmL].rotation = R(20 * Wave(t), 0, -5);
  p[RigPart::ArmR].rotation = R(-20 * Wave(t), 0, 5);
  // The absolute value gives two rises a cycle, one per step. The animator multiplies positions by
  // the rig's unit, so this is a proportion and not a world distance.
  p[RigPart::Hips].position = Vec3(0, 0.02f * std::abs(Wave(t)), 0);
}

void Run(float t, Pose& p) {
  Legs(p, t, 45);
  // The -20 moves the middle of the swing forward, so each arm goes from -60 to 20.
  p[RigPart::ArmL].rotation = R(40 * Wave(t) - 20, 0, -8);
  p[RigPart::ArmR].rotation = R(-40 * Wave(t) - 20, 0, 8);
  p[RigPart::Spine].rotation = R(12, 0, 0);
  p[RigPart::Hips].position = Vec3(0, 0.05f * std::abs(Wave(t)), 0);
}

void Naruto(float t, Pose& p) {
  Legs(p, t, 50);
  p[RigPart::ArmL].rotation = R(70, 0, -10);
  p[RigPart::ArmR].rotation = R(70, 0, 10);
  p[RigPart::Spine].rotation = R(30, 0, 0);
  p[RigPart::Head].rotation = R(-20, 0, 0);
  p[RigPart::Hips].position = Vec3(0, 0.04f * std::abs(Wave(t)), 0);
}

// Running with both arms swinging a blade across the body toward the right.
void AttackRight(float t, Pose& p) {
  // Must come first: only the legs and the hip bob of the run survive the lines below.
  Run(t, p);
  const float swing = Wave(t);
  p[RigPart::Spine].rotation = R(10, 25 * swing, 0);
  p[RigPart::ArmR].rotation = R(-70, 0, 30 + 40 * swing);
  p[RigPart::ArmL].rotation = R(-50, 0, -20 + 20 * swing);
}

void AttackLeft(float t, Pose& p) {
  // Mirrors the finished pose, legs included, so the opposite leg leads at the same phase.
  AttackRight(t, p);
  AnimationClips::Mirror(p);
}

void BossAttack(float t, Pose& p) {
  // At lift 0 the arms hang and the spine leans 20 forward; at lift 1, halfway through the clip,
  // the arms are at -170 and the spine at -10.
  const float lift = Bump(t);
  p[RigPart::ArmL].rotation = R(-170 * lift, 0, -10);
  p[RigPart::ArmR].rotation = R(-170 * lift, 0, 10);
  p[RigPart::Spine].rotation = R(-10 * lift + 20 * (1 - lift), 0, 0);
  p[RigPart::LegL].rotation = R(-20, 0, 0);
  p[RigPart::LegR].rotation = R(10, 0, 0);
}

// A fixed pose that ignores the phase; no turning is written here.
void JumpSpin(float, Pose& p) {
  p[RigPart::ArmL].rotation = R(0, 0, -85);
  p[RigPart::ArmR].rotation = R(0, 0, 85);
  p[RigPart::LegL].rotation = R(-50, 0, -5);
  p[RigPart::LegR].rotation = R(-35, 0, 5);
  p[RigPart::Spine].rotation = R(5, 0, 0);
}

void JumpAttack(float t, Pose& p) {
  // Reaches 1 at two thirds of the clip and then holds, with the arms brought from -170 to -40 and
  // the spine from -15 to 30.
  const float down = Ease(t * 1.5f);
  p[RigPart::ArmL].rotation = R(-170 + 130 * down, 0, -10);
  p[RigPart::ArmR].rotation = R(-170 + 130 * down, 0, 10);
  p[RigPart::Spine].rotation = R(-15 + 45 * down, 0, 0);
  p[RigPart::LegL].rotation = R(-60, 0, 0);
  p[RigPart::LegR].rotation = R(-20, 0, 0);
}

void Fall(float t, Pose& p) {
  p[RigPart::ArmL].rotation = R(-150 + 25 * Wave(t, 2), 0, -30);
  p[RigPart::ArmR].rotation = R(-150 - 25 * Wave(t, 2), 0, 30);
  p[RigPart::LegL].rotation = R(-30 * Wave(t, 2), 0, -10);
  p[RigPart::LegR].rotation = R(30 * Wave(t, 2), 0, 10);
  p[RigPart::Head].rotation = R(-15, 0, 0);
}

void Die(float t, Pose& p) {
  // Complete at about 0.77 of the clip. The clip does not loop, so the body then stays down.
  const float k = Ease(t * 1.3f);
  // Falls on its back: the hips drop and the body turns back about them.
  p[RigPart::Hips].position = Vec3(0, -0.8f * k, -0.3f * k);
  p[RigPart::Hips].rotation = R(-85 * k, 0, 0);
  p[RigPart::ArmL].rotation = R(-40 * k, 0, -60 * k);
  p[RigPart::ArmR].rotation = R(-40 * k, 0, 60 * k);
  p[RigPart::LegL].rotation = R(-20 * k, 0, -10 * k);
  p[RigPart::LegR].rotation = R(-5 * k, 0, 10 * k);
}

void Dance(float t, Pose& p) {
  p[RigPart::Hips].position = Vec3(0.08f * Wave(t), 0.05f * std::abs(Wave(t, 2)), 0);
  p[RigPart::Spine].rotation = R(0, 15 * Wave(t), 8 * Wave(t));
  p[RigPart::ArmL].rotation = R(0, 0, -150 + 30 * Wave(t, 2));
  // The half-cycle shift negates the wave, which makes this arm the exact mirror of the left one.
  p[RigPart::ArmR].rotation = R(0, 0, 150 + 30 * Wave(t, 2, 0.5f));
  p[RigPart::Head].rotation = R(0, 0, 10 * Wave(t, 2));
  // Clipping the wave at zero lifts one leg at a time: the left in the first half, the right in
  // the second.
  p[RigPart::LegL].rotation = R(-15 * std::max(0.0f, Wave(t)), 0, -5);
  p[RigPart::LegR].rotation = R(-15 * std::max(0.0f, -Wave(t)), 0, 5);
}

void Yell(float t, Pose& p) {
  // Halving the argument uses only the rising half of the bump; it gets to 1 at about 0.83 of the
  // clip and stays there.
  const float k = Bump(std::min(t * 1.2f, 1.0f) * 0.5f) * 1.0f;  // rises and holds
  const float shake = 3 * Wave(t, 8);
  p[RigPart::ArmL].rotation = R(-30 * k, 0, -110 * k + shake);
  p[RigPart::ArmR].rotation = R(-30 * k, 0, 110 * k - shake);
  p[RigPart::Spine].rotation = R(-15 * k, 0, 0);
  p[RigPart::Head].rotation = R(-25 * k, 0, shake);
}

void HitRight(float t, Pose& p) {
  // Half a sine: zero at both ends and 1 in the middle, so the last pose, which is held, is the
  // rest pose again.
  const float k = std::sin(math::kPi * math::Clamp01(t));
  p[RigPart::Spine].rotation = R(-20 * k, -15 * k, -20 * k);
  p[RigPart::Head].rotation = R(-15 * k, 0, -10 * k);
  p[RigPart::ArmL].rotation = R(-30 * k, 0, -40 * k);
  p[RigPart::ArmR].rotation = R(-30 * k, 0, 40 * k);
}

void HitLeft(float t, Pose& p) {
  HitRight(t, p);
  AnimationClips::Mirror(p);
}

void Hit(float t, Pose& p) {
  const float k = std::sin(math::kPi * math::Clamp01(t));
  p[RigPart::Spine].rotation = R(-25 * k, 0, 0);
  p[RigPart::Head].rotation = R(-20 * k, 0, 0);
  p[RigPart::ArmL].rotation = R(-40 * k, 0, -30 * k);
  p[RigPart::ArmR].rotation = R(-40 * k, 0, 30 * k);
}

void Talk(float t, Pose& p) {
  // Supplies the spine and the left arm; the right arm is replaced below.
  Idle(t, p);
  p[RigPart::Head].rotation = R(8 * Wave(t, 3), 6 * Wave(t), 0);
  p[RigPart::ArmR].rotation = R(-50 - 20 * Wave(t, 2), 0, 10);
}

// An overlay for the arms and head. It must run after the base clip, which would otherwise
// overwrite the arms.
void ZombieArms(float t, Pose& p) {
  p[RigPart::ArmL].rotation = R(-80 + 6 * Wave(t), 0, -4);
  p[RigPart::ArmR].rotation = R(-80 - 6 * Wave(t), 0, 4);
  p[RigPart::Head].rotation = R(10, 0, 8 * Wave(t));
}

void ZombieIdle(float t, Pose& p) {
  Idle(t, p);
  ZombieArms(t, p);
}
void ZombieWalk(float t, Pose& p) {
  Walk(t, p);
  ZombieArms(t, p);
  // `Walk` leaves the spine at rest, so the lean is added here; `ZombieRun` keeps the one from
  // `Run`.
  p[RigPart::Spine].rotation = R(10, 0, 5 * Wave(t));
}
void ZombieRun(float t, Pose& p) {
  Run(t, p);
  ZombieArms(t, p);
}

void PadIdle(float, Pose&) {}
void PadJump(float t, Pose& p) {
  // Squash, stretch, settle.
  float s;
  // The three spans meet at 0.6 and 1.3: 1 to 0.6, 0.6 to 1.3, then back to 1. Changing one end
  // value means changing its neighbour, or the pad jumps in size.
  if (t < 0.25f)
    s = 1 - 0.4f * Ease(t / 0.25f);
  else if (t < 0.55f)
    s = 0.6f + 0.7f * Ease((t - 0.25f) / 0.3f);
  else
    s = 1.3f - 0.3f * Ease((t - 0.55f) / 0.45f);
  // Keeps the volume constant, since side * s * side = 1: a squash to 0.6 widens the pad to about
  // 1.29. The floor of 0.2 guards the division and lies below the values used above.
  const float side = 1.0f / std::sqrt(std::max(s, 0.2f));
  p.self.scale = Vec3(side, s, side);
}
void PadOpen(float t, Pose& p) {
  const float s = 1 + 0.12f * Bump(t);
  p.self.scale = Vec3(s, 1, s);
}

const std::vector<AnimationClip>& All() {
  // Built on first use and never changed afterwards, so pointers handed out by `Find` stay valid.
  // The columns follow the member order of `AnimationClip`: name, seconds, loop, animatesSelf,
  // function.
  static const std::vector<AnimationClip> clips = {
      {"Idle", 2.0f, true, false, &Idle},
      {"Walk", 1.0f, true, false, &Walk},
      {"Run", 0.6f, true, false, &Run},
      {"Naruto", 0.5f, true, false, &Naruto},
      {"AttackLeft", 0.5f, true, false, &AttackLeft},
      {"AttackRight", 0.5f, true, false, &AttackRight},
      {"BossAttack", 0.6f, true, false, &BossAttack},
      {"JumpSpin", 0.5f, true, false, &JumpSpin},
      {"JumpAttack", 0.8f, false, false, &JumpAttack},
      {"Fall", 0.8f, true, false, &Fall},
      {"Die", 1.0f, false, false, &Die},
      {"Dance", 1.0f, true, false, &Dance},
      {"Yell", 1.5f, false, false, &Yell},
      {"Hit", 0.4f, false, false, &Hit},
      {"HitLeft", 0.4f, false, false, &HitLeft},
      {"HitRight", 0.4f, false, false, &HitRight},
      {"Talk", 1.5f, true, false, &Talk},
      {"ZombieIdle", 2.0f, true, false, &ZombieIdle},
      {"ZombieWalk", 1.1f, true, false, &ZombieWalk},
      {"ZombieRun", 0.6f, true, false, &ZombieRun},
      {"PadIdle", 1.0f, true, true, &PadIdle},
      {"PadJump", 0.5f, false, true, &PadJump},
      {"PadOpen", 0.8f, true, true, &PadOpen},
  };
  return clips;
}
}  // namespace

const AnimationClip* AnimationClips::Find(std::string_view name) {
  for (const auto& c : All())
    if (c.name == name) return &c;
  return nullptr;
}

std::vector<std::string> AnimationClips::Names() {
  std::vector<std::string> out;
  for (const auto& c : All()) out.push_back(c.name);
  return out;
}

// Both steps are needed: after the swap alone, an arm raised outward by 30 about Z would point
// inward on the other side. Scales are left as they are, and mirroring twice restores the pose.
void AnimationClips::Mirror(Pose& pose) {
  auto reflect = [](PartPose& p) {
    p.position.x = -p.position.x;
    // Reflection across the YZ plane keeps rotations about X and turns those about Y and Z the other way.
    p.rotation = Quat(p.rotation.w, p.rotation.x, -p.rotation.y, -p.rotation.z);
  };
  std::swap(pose[RigPart::ArmL], pose[RigPart::ArmR]);
  std::swap(pose[RigPart::LegL], pose[RigPart::LegR]);
  for (auto& p : pose.parts) reflect(p);
  reflect(pose.self);
}

}  // namespace engine::anim
