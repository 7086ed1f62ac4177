/*
 * Records where a moving object has been and draws that path as a ribbon turned towards the
 * camera. LateUpdate first drops points that are too old, then may append the current position;
 * Collect reads the stored points and writes triangles into the queue. Points are appended in time
 * order, so the oldest is at the front, and both expiry and the length cap remove from there.
 */
#include "engine/render/TrailRenderer.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/RenderQueue.h"

namespace engine {

SAWDASH_REGISTER_COMPONENT(TrailRenderer);

void TrailRenderer::Clear() { points_.clear(); }

Vec3 TrailRenderer::GetPosition(int index) const {
  return index >= 0 && static_cast<size_t>(index) < points_.size()
             ? points_[static_cast<size_t>(index)].position
             : Vec3(0.0f);
}

void TrailRenderer::OnEnable() {
  Renderer::OnEnable();
  // Points that aged out while the trail was off go at once.
  Expire(Time::timeAsDouble());
}

void TrailRenderer::Expire(double now) {
  // With an infinite time nothing ages out, and only maxPoints limits the trail.
  if (!std::isfinite(time)) return;
  // A negative time counts as 0. With time 0.5, a point born at 2.0 goes once now reaches 2.5.
  const double life = std::max(0.0f, time);
  while (!points_.empty() && now - points_.front().born >= life) points_.pop_front();
}

void TrailRenderer::LateUpdate() {
  const double now = Time::timeAsDouble();
  Expire(now);
  if (!emitting) return;
  const Vec3 p = transform()->position();
  // The lower limit of 1e-4 keeps an object at rest from adding a point every frame when
  // minVertexDistance is 0.
  if (points_.empty() || glm::distance(points_.back().position, p) >= std::max(minVertexDistance, 1e-4f)) {
    // The cap never goes below 2, the fewest points that span a segment.
    points_.push_back({p, now});
    while (static_cast<int>(points_.size()) > std::max(maxPoints, 2)) points_.pop_front();
  }
}

void TrailRenderer::Collect(RenderQueue& queue) {
  if (points_.empty()) return;
  // The ribbon runs through the stored points and ends at the object itself.
  std::vector<Vec3> pts;
  pts.reserve(points_.size() + 1);
  for (const Point& p : points_) pts.push_back(p.position);
  const Vec3 head = transform()->position();
  // A head on top of the last point would add a segment of no length. When not emitting, the
  // ribbon stays where it was left.
  if (emitting && glm::distance(pts.back(), head) > 1e-4f) pts.push_back(head);
  if (pts.size() < 2) return;
  const Material* mat = materials_.empty() ? nullptr : materials_[0].get();
  const Color tint = (mat ? mat->color() : Color(1.0f)) * color;
  const Texture* tex = mat && mat->mainTexture() ? mat->mainTexture().get() : nullptr;
  const size_t n = pts.size();
  // Each segment takes two triangles, so 4 points need 18 vertices; the loop below must write
  // exactly that many.
  StreamVertex* v = queue.AddStream(tex, (n - 1) * 6);
  const Vec3 eye = queue.view().position;
  auto edge = [&](size_t i, Vec3& left, Vec3& right, Color& c) {
    // t = 0 at the head (newest), 1 at the tail (oldest).
    const float t = 1.0f - static_cast<float>(i) / static_cast<float>(n - 1);
    // The direction runs between both neighbours, so adjoining segments share one edge. Seen
    // end-on, or with coinciding neighbours, the cross product vanishes and cannot be normalised;
    // the camera's right replaces it.
    const Vec3 dir = pts[std::min(i + 1, n - 1)] - pts[i > 0 ? i - 1 : 0];
    Vec3 side = glm::cross(dir, eye - pts[i]);
    side = glm::length(side) > 1e-6f ? glm::normalize(side) : queue.view().right;
    const float half = 0.5f * math::LerpUnclamped(startWidth, endWidth, t);
    left = pts[i] - side * half;
    right = pts[i] + side * half;
    c = glm::mix(startColor, endColor, t) * tint;
  };
  Vec3 l0, r0, l1, r1;
  Color c0, c1;
  edge(0, l0, r0, c0);
  for (size_t i = 1; i < n; ++i) {
    edge(i, l1, r1, c1);
    // u runs from 0 at the oldest point to 1 at the head, opposite to t.
    const float u0 = static_cast<float>(i - 1) / (n - 1), u1 = static_cast<float>(i) / (n - 1);
    *v++ = {l0, {u0, 0}, c0};
    *v++ = {r0, {u0, 1}, c0};
    *v++ = {r1, {u1, 1}, c1};
    *v++ = {l0, {u0, 0}, c0};
    *v++ = {r1, {u1, 1}, c1};
    *v++ = {l1, {u1, 0}, c1};
    l0 = l1, r0 = r1, c0 = c1;
  }
}

Bounds TrailRenderer::worldBounds() const {
  Bounds b;
  b.min = b.max = transform()->position();
  for (const Point& p : points_) b.Encapsulate(p.position);
  return b;
}

void TrailRenderer::Fields(FieldVisitor& v) {
  Renderer::Fields(v);
  v("time", time);
  v("minVertexDistance", minVertexDistance);
  v("startWidth", startWidth);
  v("endWidth", endWidth);
  v("startColor", startColor);
  v("endColor", endColor);
  v("emitting", emitting);
  v("maxPoints", maxPoints);
}

}  // namespace engine
