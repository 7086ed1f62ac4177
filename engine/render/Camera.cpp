/*
 * Turns a transform and a few lens values into matrices for drawing and into conversions between
 * world, viewport and screen points. The conversions work from the transform's axes and the
 * tangent of half the field of view rather than by inverting a matrix, so their clamps and signs
 * have to agree with the projection's. Enabling a camera enters it in the SceneRenderer's list,
 * which main() searches.
 */
#include "engine/render/Camera.h"

#include <cmath>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/SceneRenderer.h"

namespace engine {

SAWDASH_REGISTER_COMPONENT(Camera);

// Returns at the first tagged camera in list order, remembering the first usable one in case no
// tag turns up. Null comes back without a runtime, a renderer or an enabled camera.
Camera* Camera::main() {
  if (!Runtime::HasCurrent()) return nullptr;
  SceneRenderer* sr = Runtime::Current().FindSystem<SceneRenderer>();
  if (!sr) return nullptr;
  Camera* first = nullptr;
  for (Camera* c : sr->cameras()) {
    if (!c->IsAlive() || !c->IsActiveAndEnabled()) continue;
    if (c->gameObject()->CompareTag(kMainCameraTag)) return c;
    if (!first) first = c;
  }
  return first;
}

// The 720 by 1280 fallback stands in while Screen reports no size, which keeps aspect() from
// dividing by zero.
int Camera::pixelWidth() const { return Screen::width() > 0 ? Screen::width() : 720; }
int Camera::pixelHeight() const { return Screen::height() > 0 ? Screen::height() : 1280; }
float Camera::aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }

Mat4 Camera::worldToCameraMatrix() const {
  const Transform* t = transform();
  const Vec3 p = t->position();
  return glm::lookAtLH(p, p + t->forward(), t->up());
}

Mat4 Camera::projectionMatrix() const {
  // Near stays above zero and far beyond near because the projection divides by their difference:
  // 0 and 0 become 0.0001 and 0.0011.
  const float n = std::max(nearClipPlane, 1e-4f);
  const float f = std::max(farClipPlane, n + 1e-3f);
  const float fov = math::Clamp(fieldOfView, 1.0f, 179.0f);
  return glm::perspectiveLH_NO(fov * math::kDeg2Rad, aspect(), n, f);
}

CameraView Camera::View(int width, int height) const {
  CameraView v;
  const Transform* t = transform();
  v.position = t->position();
  v.forward = t->forward();
  v.right = t->right();
  v.up = t->up();
  // At least one pixel each way, so a zero-sized picture still yields a finite aspect ratio.
  v.pixelWidth = std::max(width, 1);
  v.pixelHeight = std::max(height, 1);
  v.view = glm::lookAtLH(v.position, v.position + v.forward, v.up);
  const float n = std::max(nearClipPlane, 1e-4f);
  const float f = std::max(farClipPlane, n + 1e-3f);
  const float fov = math::Clamp(fieldOfView, 1.0f, 179.0f);
  v.projection =
      glm::perspectiveLH_NO(fov * math::kDeg2Rad, static_cast<float>(v.pixelWidth) / v.pixelHeight, n, f);
  v.viewProjection = v.projection * v.view;
  return v;
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
  const Vec3 vp = WorldToViewportPoint(world);
  return Vec3(vp.x * pixelWidth(), vp.y * pixelHeight(), vp.z);
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
  const Transform* t = transform();
  const Vec3 rel = world - t->position();
  const float z = glm::dot(rel, t->forward());
  const float x = glm::dot(rel, t->right());
  const float y = glm::dot(rel, t->up());
  const float tanHalf = std::tan(math::Clamp(fieldOfView, 1.0f, 179.0f) * 0.5f * math::kDeg2Rad);
  // Perspective divide by the depth; a point on the camera plane maps far outside.
  const float w = std::abs(z) > 1e-6f ? z : (z < 0 ? -1e-6f : 1e-6f);
  const float ndcX = x / (w * tanHalf * aspect());
  // At 60 degrees tanHalf is about 0.577, so a point 10 ahead and 5.77 up has ndcY 1 and lands at
  // viewport y 0, the top edge.
  const float ndcY = y / (w * tanHalf);
  return Vec3(ndcX * 0.5f + 0.5f, 0.5f - ndcY * 0.5f, z);
}

// Undoes WorldToViewportPoint by multiplying the depth back in, so depth 0 gives the camera's own
// position whatever x and y are.
Vec3 Camera::ViewportToWorldPoint(const Vec3& viewport) const {
  const Transform* t = transform();
  const float tanHalf = std::tan(math::Clamp(fieldOfView, 1.0f, 179.0f) * 0.5f * math::kDeg2Rad);
  const float ndcX = viewport.x * 2.0f - 1.0f;
  const float ndcY = 1.0f - viewport.y * 2.0f;
  const float z = viewport.z;
  return t->position() + t->forward() * z + t->right() * (ndcX * z * tanHalf * aspect()) +
         t->up() * (ndcY * z * tanHalf);
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Vec3 Camera::ScreenToViewportPoint(const Vec3& s) const {
  return Vec3(s.x / static_cast<float>(pixelWidth()), s.y / static_cast<float>(pixelHeight()), s.z);
}

Vec3 Camera::ViewportToScreenPoint(const Vec3& v) const {
  return Vec3(v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z);
}

CameraRay Camera::ScreenPointToRay(const Vec2& screen) const {
  CameraRay ray;
  // The ray starts on the near plane, so distances along it count from there. The clamp keeps this
  // point apart from the camera's position, or normalize would get a zero vector.
  const Vec3 onNear = ScreenToWorldPoint(Vec3(screen, std::max(nearClipPlane, 1e-4f)));
  ray.origin = onNear;
  ray.direction = glm::normalize(onNear - transform()->position());
  return ray;
}

void Camera::OnEnable() { SceneRenderer::Current().AddCamera(this); }
void Camera::OnDisable() { SceneRenderer::Current().RemoveCamera(this); }

void Camera::Fields(FieldVisitor& v) {
  v("fieldOfView", fieldOfView);
  v("nearClipPlane", nearClipPlane);
  v("farClipPlane", farClipPlane);
  v("backgroundColor", backgroundColor);
  v("clearWithSky", clearWithSky);
  v("depth", depth);
}

}  // namespace engine
