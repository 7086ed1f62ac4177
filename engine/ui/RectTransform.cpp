/*
 * Computes rectangles and matrices by walking from the nearest canvas down to an element, applying
 * Place at each level. Each step needs its parent's finished rectangle, so the order is outermost
 * first. The walk also writes: SyncAnchor shifts local positions to follow their anchors and
 * records the shift in appliedAnchor_. Queries such as rect() can therefore move transforms.
 */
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
  std::vector<Transform*> nodes;
};

// The layout brings positions in line with anchors as it walks, so the chain
// holds mutable nodes even for const queries.
Chain ChainTo(const Transform* element) {
  Chain c;
  for (Transform* p = const_cast<Transform*>(element); p; p = p->parent()) {
    // Stops at the nearest canvas and leaves it out, so asking for the canvas object itself gives
    // an empty chain and the canvas rectangle. With no canvas the walk starts from a zero
    // rectangle.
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

void RectTransform::Place(Transform& t, RectTransform* rt, const Rect& parentRect, Mat4& localMatrix,
                          Rect& rect) {
  if (!rt) {
    localMatrix = LocalTrs(t);
    rect = parentRect;
    return;
  }
  // Must come before LocalTrs, which reads the position this may change.
  rt->SyncAnchor(parentRect);
  const Vec2 size = (rt->anchorMax - rt->anchorMin) * parentRect.size + rt->sizeDelta;
  localMatrix = LocalTrs(t);
  // Callers pass the same object as parentRect and rect, so the parent must not be read after this
  // assignment.
  rect = Rect{-rt->pivot * size, size};
}

void RectTransform::SyncAnchor(const Rect& parentRect) {
  const Vec2 anchor = parentRect.PointAt(glm::mix(anchorMin, anchorMax, pivot));
  if (anchor == appliedAnchor_) return;
  Transform* t = transform();
  const Vec3 p = t->localPosition();
  // Moves by the difference only, which keeps the offset from the anchor. A top anchor going from
  // y = 960 to 1000 lifts an element at 900 to 940.
  t->SetLocalPosition(Vec3(Vec2(p) + anchor - appliedAnchor_, p.z));
  appliedAnchor_ = anchor;
}

void RectTransform::Refresh() { SyncAnchor(RectOf(transform()->parent())); }

Vec2 RectTransform::anchoredPosition() {
  SyncAnchor(RectOf(transform()->parent()));
  return Vec2(transform()->localPosition()) - appliedAnchor_;
}

void RectTransform::SetAnchoredPosition(Vec2 position) {
  // Syncs first so that appliedAnchor_ is current when the new offset is added to it.
  SyncAnchor(RectOf(transform()->parent()));
  const Vec3 p = transform()->localPosition();
  transform()->SetLocalPosition(Vec3(position + appliedAnchor_, p.z));
}

Rect RectTransform::rect() const { return RectOf(transform()); }

Rect RectTransform::RectOf(const Transform* element) {
  const Chain chain = ChainTo(element);
  Rect r = chain.canvas ? chain.canvas->rect() : Rect{};
  Mat4 m;
  for (Transform* n : chain.nodes) Place(*n, n->gameObject()->GetComponent<RectTransform>(), r, m, r);
  return r;
}

Mat4 RectTransform::LocalToCanvas(const Transform* element) {
  const Chain chain = ChainTo(element);
  Rect r = chain.canvas ? chain.canvas->rect() : Rect{};
  Mat4 total(1.0f), m;
  for (Transform* n : chain.nodes) {
    Place(*n, n->gameObject()->GetComponent<RectTransform>(), r, m, r);
    // Parent matrices stay on the left, so a local point passes through the innermost transform
    // first.
    total *= m;
  }
  return total;
}

void RectTransform::SetSize(Vec2 size) {
  // rect().size is the stretched part of the parent plus sizeDelta.
  const Vec2 stretched = rect().size - sizeDelta;
  // Under a 1000-wide parent with anchors 0 to 1, asking for 500 gives a sizeDelta of -500.
  sizeDelta = size - stretched;
}

void RectTransform::Stretch() {
  anchorMin = Vec2(0.0f);
  anchorMax = Vec2(1.0f);
  sizeDelta = Vec2(0.0f);
  Refresh();
}

void RectTransform::Anchor(Vec2 point) {
  // The pivot moves too, so Anchor((1,1)) puts the element's top right corner at the parent's when
  // the anchored position is zero.
  anchorMin = anchorMax = pivot = point;
  Refresh();
}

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
  v("anchorOffset", appliedAnchor_);
}

}  // namespace engine::ui
