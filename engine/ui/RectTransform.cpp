#include "engine/ui/RectTransform.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine::ui {

SAWDASH_REGISTER_COMPONENT(RectTransform);

namespace {

Mat4 LocalTrs(const Transform& t) {
  Mat4 m = glm::translate(Mat4(1.0f), t.localPosition());
  m *= glm::mat4_cast(t.localRotation());
  return glm::scale(m, t.localScale());
}

// The chain from the canvas down to `t` (excluded canvas), outermost first.
struct Chain {
  const Canvas* canvas = nullptr;
  std::vector<const Transform*> nodes;
};

Chain ChainTo(const Transform* t) {
  Chain c;
  for (const Transform* p = t; p; p = p->parent()) {
    if (const Canvas* cv = p->gameObject()->GetComponent<Canvas>()) {
      c.canvas = cv;
      break;
    }
    c.nodes.push_back(p);
  }
  std::reverse(c.nodes.begin(), c.nodes.end());
  return c;
}

}  // namespace

void RectTransform::Place(const Transform& t, const RectTransform* rt, const Rect& parentRect,
                          Mat4& localMatrix, Rect& rect) {
  if (!rt) {
    localMatrix = LocalTrs(t);
    rect = parentRect;
    return;
  }
  const Vec2 size = (rt->anchorMax - rt->anchorMin) * parentRect.size + rt->sizeDelta;
  const Vec2 anchor = parentRect.PointAt(glm::mix(rt->anchorMin, rt->anchorMax, rt->pivot));
  localMatrix = glm::translate(Mat4(1.0f), Vec3(anchor, 0.0f)) * LocalTrs(t);
  rect = Rect{-rt->pivot * size, size};
}

Rect RectTransform::rect() const { return RectOf(transform()); }

Rect RectTransform::RectOf(const Transform* element) {
  const Chain chain = ChainTo(element);
  Rect r = chain.canvas ? chain.canvas->rect() : Rect{};
  Mat4 m;
  for (const Transform* n : chain.nodes) Place(*n, n->gameObject()->GetComponent<RectTransform>(), r, m, r);
  return r;
}

Mat4 RectTransform::LocalToCanvas(const Transform* element) {
  const Chain chain = ChainTo(element);
  Rect r = chain.canvas ? chain.canvas->rect() : Rect{};
  Mat4 total(1.0f), m;
  for (const Transform* n : chain.nodes) {
    Place(*n, n->gameObject()->GetComponent<RectTransform>(), r, m, r);
    total *= m;
  }
  return total;
}

void RectTransform::SetSize(Vec2 size) {
  // rect().size is the stretched part of the parent plus sizeDelta.
  const Vec2 stretched = rect().size - sizeDelta;
  sizeDelta = size - stretched;
}

void RectTransform::Stretch() {
  anchorMin = Vec2(0.0f);
  anchorMax = Vec2(1.0f);
  sizeDelta = Vec2(0.0f);
}

void RectTransform::Anchor(Vec2 point) { anchorMin = anchorMax = pivot = point; }

bool RectTransform::CanvasToLocal(const Mat4& m, Vec2 canvasPoint, Vec2& local) {
  // The 2×2 part of the matrix maps local x/y onto the canvas plane.
  const float a = m[0][0], b = m[1][0], c = m[0][1], d = m[1][1];
  const float det = a * d - b * c;
  if (std::abs(det) < 1e-12f) return false;
  const Vec2 p = canvasPoint - Vec2(m[3][0], m[3][1]);
  local = Vec2((d * p.x - b * p.y) / det, (a * p.y - c * p.x) / det);
  return true;
}

Canvas* RectTransform::canvas() const { return GetComponentInParent<Canvas>(); }

void RectTransform::Fields(FieldVisitor& v) {
  v("anchorMin", anchorMin);
  v("anchorMax", anchorMax);
  v("pivot", pivot);
  v("sizeDelta", sizeDelta);
}

}  // namespace engine::ui
