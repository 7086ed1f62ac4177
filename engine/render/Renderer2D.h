#pragma once
// Renderer2D: the 2D batch the interface draws with. Triangle lists in screen
// pixels (origin top-left, y down), drawn alpha-blended over the 3D scene in
// submission order and cleared every frame. Consecutive submissions with the
// same texture share one draw call.
//
//   // from a FramePhase::Render hook with order 100
//   Renderer2D::Submit(Texture::White(), verts.data(), verts.size());
//
// Without a GL context Submit is a no-op and counts nothing.
#include <cstddef>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Runtime;
class Texture;

struct Vertex2D {
  Vec2 pos;  ///< screen pixels, origin top-left, y down
  Vec2 uv;
  Color color;
};

class Renderer2D {
 public:
  explicit Renderer2D(Runtime& rt);
  ~Renderer2D();

  /// Queues `count` vertices (a multiple of 3) for the current runtime's batch.
  static void Submit(const Texture* tex, const Vertex2D* verts, size_t count);
  /// Restricts following submissions to a pixel rectangle (top-left origin); w or h < 0 clears it.
  static void SetClip(int x, int y, int w, int h);

  void Add(const Texture* tex, const Vertex2D* verts, size_t count);
  void Clip(int x, int y, int w, int h);
  /// Draws everything queued so far and clears the queue (the Render hook at order 900 calls it).
  void Flush();
  /// Vertices queued this frame (0 without a GL context).
  size_t QueuedVertices() const { return vertices_.size(); }
  /// Draw calls issued by the last Flush.
  int LastDrawCalls() const { return lastDrawCalls_; }

 private:
  struct Batch {
    const Texture* texture;
    size_t first;
    size_t count;
    int clip[4];
  };
  Runtime& rt_;
  int hook_ = 0;
  int clearHook_ = 0;
  std::vector<Vertex2D> vertices_;
  std::vector<Batch> batches_;
  int clip_[4] = {0, 0, -1, -1};
  int lastDrawCalls_ = 0;
};

}  // namespace engine
