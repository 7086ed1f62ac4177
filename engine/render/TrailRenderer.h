#pragma once
// TrailRenderer: a ribbon left behind a moving object (the blade trails).
// Points older than `time` seconds of scaled game time disappear; a point is
// added whenever the object has moved `minVertexDistance` since the last one.
// Clear() erases every point. Works headless (points are kept, not drawn).
#include <deque>

#include "engine/render/Renderer.h"

namespace engine {

class TrailRenderer final : public Renderer {
  SAWDASH_COMPONENT(TrailRenderer)
 public:
  float time = 0.5f;  ///< lifetime of a point, seconds (infinite keeps every point)
  float minVertexDistance = 0.1f;
  float startWidth = 0.3f;
  float endWidth = 0.0f;
  Color startColor{1.0f, 1.0f, 1.0f, 0.8f};
  Color endColor{1.0f, 1.0f, 1.0f, 0.0f};
  bool emitting = true;  ///< false: no new points (old ones still fade)
  int maxPoints = 256;

  void Clear();
  int positionCount() const { return static_cast<int>(points_.size()); }
  Vec3 GetPosition(int index) const;

  void OnEnable() override;
  void LateUpdate() override;
  void Collect(RenderQueue& queue) override;
  Bounds worldBounds() const override;
  void Fields(FieldVisitor& v) override;

 private:
  struct Point {
    Vec3 position;
    double born;
  };
  void Expire(double now);
  std::deque<Point> points_;
};

}  // namespace engine
