#pragma once
// Vector maths for the whole engine: GLM types under short names, plus the few
// conversions the game needs (Euler angles are degrees, applied Z, X, Y like a
// camera rig: yaw about Y outermost).
#define GLM_FORCE_XYZW_ONLY
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;
/// Colours are RGBA floats in 0..1.
using Color = glm::vec4;

namespace math {
inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

inline const Vec3 kForward{0, 0, 1};
inline const Vec3 kRight{1, 0, 0};
inline const Vec3 kUp{0, 1, 0};

/// Rotation from Euler angles in degrees: roll about Z, then pitch about X, then yaw about Y.
Quat Euler(const Vec3& degrees);
inline Quat Euler(float x, float y, float z) { return Euler(Vec3{x, y, z}); }
/// Euler angles in degrees (each in [0, 360)) that Euler() turns back into `q`.
Vec3 EulerAngles(const Quat& q);
/// Rotation whose forward (+Z) is `forward` and whose up leans toward `up`.
Quat LookRotation(const Vec3& forward, const Vec3& up = kUp);
/// Angle in degrees between two directions (0..180).
float Angle(const Vec3& a, const Vec3& b);
/// Signed angle in degrees from `from` to `to` about `axis`.
float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis);
/// Moves `current` toward `target` by at most `maxDelta`.
float MoveTowards(float current, float target, float maxDelta);
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta);
float Lerp(float a, float b, float t);  ///< t clamped to 0..1
float LerpUnclamped(float a, float b, float t);
float InverseLerp(float a, float b, float v);  ///< 0 when a == b
float Clamp(float v, float lo, float hi);
float Clamp01(float v);
/// Wraps an angle in degrees to (-180, 180].
float WrapAngle(float degrees);
float DeltaAngle(float current, float target);
float LerpAngle(float a, float b, float t);
/// Spherical interpolation, t clamped; the shortest way round.
Quat Slerp(const Quat& a, const Quat& b, float t);
bool Approximately(float a, float b, float eps = 1e-5f);
}  // namespace math

}  // namespace engine
