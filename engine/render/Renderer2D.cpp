/*
 * Gathers 2D triangles during a frame and draws them in one pass. Submit and SetClip forward to
 * the current runtime's instance, where Add appends vertices and extends the last batch or opens a
 * new one. Flush draws the batches in order, and the end-of-frame hook resets what remains.
 * Textures are held as bare pointers, so they must outlive the Flush that draws them.
 */
#include "engine/render/Renderer2D.h"

#include <epoxy/gl.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/render/FramePacer.h"
#include "engine/render/GpuResources.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/Texture.h"

namespace engine {

static_assert(sizeof(Vertex2D) == 8 * sizeof(float), "Vertex2D is streamed as 8 packed floats");

Renderer2D::Renderer2D(Runtime& rt) : rt_(rt) {
  hook_ = rt_.AddHook(FramePhase::Render, 900, [this] { Flush(); });
  rt_.System<FramePacer>();
  // Drops what was queued after Flush and lifts the clip, so neither leaks into the next frame.
  clearHook_ = rt_.AddHook(FramePhase::EndOfFrame, 0, [this] {
    vertices_.clear();
    batches_.clear();
    clip_[2] = clip_[3] = -1;
  });
}

// Both hooks capture this, so they must not outlast the object.
Renderer2D::~Renderer2D() {
  rt_.RemoveHook(hook_);
  rt_.RemoveHook(clearHook_);
}

void Renderer2D::Submit(const Texture* tex, const Vertex2D* verts, size_t count) {
  if (!GraphicsContext::Current() || !Runtime::HasCurrent()) return;
  Runtime::Current().System<Renderer2D>().Add(tex, verts, count);
}

void Renderer2D::SetClip(int x, int y, int w, int h) {
  if (!GraphicsContext::Current() || !Runtime::HasCurrent()) return;
  Runtime::Current().System<Renderer2D>().Clip(x, y, w, h);
}

void Renderer2D::Clip(int x, int y, int w, int h) { clip_[0] = x, clip_[1] = y, clip_[2] = w, clip_[3] = h; }

void Renderer2D::Add(const Texture* tex, const Vertex2D* verts, size_t count) {
  if (!GraphicsContext::Current() || !verts) return;
  // A stray vertex would shift every later triangle in the batch: 7 vertices become 6.
  count -= count % 3;
  if (count == 0) return;
  // Replaced before the comparison, so null and the white texture share a batch.
  if (!tex) tex = Texture::White();
  const bool sameClip = !batches_.empty() && batches_.back().clip[0] == clip_[0] &&
                        batches_.back().clip[1] == clip_[1] && batches_.back().clip[2] == clip_[2] &&
                        batches_.back().clip[3] == clip_[3];
  if (!batches_.empty() && batches_.back().texture == tex && sameClip) {
    batches_.back().count += count;
  } else {
    // Stores an index, as vertices_ may reallocate, and must precede the insert, while size() is
    // still the batch's start.
    batches_.push_back({tex, vertices_.size(), count, {clip_[0], clip_[1], clip_[2], clip_[3]}});
  }
  vertices_.insert(vertices_.end(), verts, verts + count);
}

void Renderer2D::Flush() {
  lastDrawCalls_ = 0;
  GpuResources* gpu = GpuResources::Get();
  if (!gpu || batches_.empty() || !gpu->unlit().valid()) {
    vertices_.clear();
    batches_.clear();
    return;
  }
  GLint vp[4];
  glGetIntegerv(GL_VIEWPORT, vp);
  const float sw = Screen::width() > 0 ? static_cast<float>(Screen::width()) : static_cast<float>(vp[2]);
  const float sh = Screen::height() > 0 ? static_cast<float>(Screen::height()) : static_cast<float>(vp[3]);
  // Bottom and top are swapped to put y = 0 at the top edge.
  const Mat4 proj = glm::ortho(0.0f, sw, sh, 0.0f, -1.0f, 1.0f);
  // Clip rectangles are in screen pixels but glScissor wants framebuffer pixels: a 1920-wide
  // viewport on a 960-wide screen gives sx = 2.
  const float sx = static_cast<float>(vp[2]) / sw, sy = static_cast<float>(vp[3]) / sh;

  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  ShaderProgram& p = gpu->unlit();
  p.Use();
  glUniformMatrix4fv(p.Uniform("uMVP"), 1, GL_FALSE, glm::value_ptr(proj));
  glUniform1i(p.Uniform("uTex"), 0);
  for (const Batch& b : batches_) {
    // A zero width or height still clips, hiding the batch; only a negative one means no clip.
    if (b.clip[2] >= 0 && b.clip[3] >= 0) {
      glEnable(GL_SCISSOR_TEST);
      const int x = static_cast<int>(b.clip[0] * sx), w = static_cast<int>(b.clip[2] * sx);
      const int h = static_cast<int>(b.clip[3] * sy);
      // GL measures from the bottom: in a 600-high viewport at scale 1, a clip at y 100 with
      // height 50 starts at 450.
      const int y = vp[3] - static_cast<int>(b.clip[1] * sy) - h;
      glScissor(vp[0] + x, vp[1] + y, w, h);
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    b.texture->Bind(0);
    gpu->DrawStream2D(vertices_.data() + b.first, b.count);
    ++lastDrawCalls_;
  }
  // Scissor and depth mask also limit glClear, so leaving them set would spoil a later clear.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  vertices_.clear();
  batches_.clear();
}

}  // namespace engine
