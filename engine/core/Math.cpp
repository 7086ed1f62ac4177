/*
 * Rotation, angle and interpolation helpers over GLM. Angles go in and out in degrees and are
 * radians only inside a function. Near-zero vectors and rounding at the edges of asin and acos are
 * caught, so these cases give a defined result instead of NaN.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>

namespace engine::math {

Quat Euler(const Vec3& d) {
  const Quat qx = glm::angleAxis(d.x * kDeg2Rad, Vec3{1, 0, 0});
  const Quat qy = glm::angleAxis(d.y * kDeg2Rad, Vec3{0, 1, 0});
  const Quat qz = glm::angleAxis(d.z * kDeg2Rad, Vec3{0, 0, 1});
  // The rightmost factor acts first: roll, then pitch, then yaw.
  return glm::normalize(qy * qx * qz);
}

// fmod keeps the sign, so -30 becomes 330. A tiny negative angle rounds to 360 after the addition,
// which the last test turns into 0.
static float Wrap360(float a) {
  a = std::fmod(a, 360.0f);
  if (a < 0) a += 360.0f;
  if (a >= 360.0f - 1e-4f) a = 0.0f;
  return a;
}

Vec3 EulerAngles(const Quat& qIn) {
  const Quat q = glm::normalize(qIn);
  // Rotation matrix R = Ry * Rx * Rz; read pitch from the forward axis's height.
  const glm::mat3 m = glm::mat3_cast(q);
  // m[col][row]
  const float sinX = -m[2][1];
  float x, y, z;
  if (std::abs(sinX) < 0.99999f) {
    x = std::asin(std::clamp(sinX, -1.0f, 1.0f));
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: put everything in yaw.
    x = sinX > 0 ? kPi / 2 : -kPi / 2;
    // Yaw and roll now turn about the same line, so only their combination can be recovered:
    // Euler(90, 30, 10) reads back as (90, 20, 0).
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
  const float len = glm::length(forward);
  if (len < 1e-7f) return Quat{1, 0, 0, 0};
  const Vec3 f = forward / len;
  Vec3 r = glm::cross(up, f);
  // With up parallel to forward the cross product vanishes, so another axis stands in: looking
  // straight up uses kRight and gives r = (0, 0, 1).
  if (glm::length(r) < 1e-6f) {
    r = glm::cross(std::abs(f.y) < 0.99f ? kUp : kRight, f);
  }
  r = glm::normalize(r);
  const Vec3 u = glm::cross(f, r);
  glm::mat3 m;
  m[0] = r;
  m[1] = u;
  m[2] = f;
  return glm::normalize(glm::quat_cast(m));
}

float Angle(const Vec3& a, const Vec3& b) {
  const float d = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
  if (d < 1e-12f) return 0.0f;
  // Rounding can push the cosine of parallel vectors just past 1, where acos gives NaN.
  return std::acos(std::clamp(glm::dot(a, b) / d, -1.0f, 1.0f)) * kRad2Deg;
}

// The cross product's side of axis gives the sign: from +Z to +X about +Y is +90.
float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
  const float a = Angle(from, to);
  const float s = glm::dot(axis, glm::cross(from, to));
  return s < 0 ? -a : a;
}

float MoveTowards(float current, float target, float maxDelta) {
  if (std::abs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
  const Vec3 d = target - current;
  const float len = glm::length(d);
  // Returning target itself avoids overshoot and a division by a near-zero length.
  if (len <= maxDelta || len < 1e-9f) return target;
  return current + d / len * maxDelta;
}

float Clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }
float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
float Lerp(float a, float b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }

// Both ends land on 180: -180 becomes 180, and 190 becomes -170.
float WrapAngle(float d) {
  d = std::fmod(d, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d <= -180.0f) d += 360.0f;
  return d;
}

float DeltaAngle(float current, float target) { return WrapAngle(target - current); }
// Takes the short way but doesn't wrap the result: from 350 to 10 at 0.5 it gives 360.
float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

Quat Slerp(const Quat& a, const Quat& b, float t) {
  // b and -b are the same rotation; the one nearer to a gives the shorter arc.
  Quat bb = glm::dot(a, b) < 0 ? -b : b;
  return glm::normalize(glm::slerp(a, bb, Clamp01(t)));
}

bool Approximately(float a, float b, float eps) { return std::abs(a - b) <= eps; }

}  // namespace engine::math
