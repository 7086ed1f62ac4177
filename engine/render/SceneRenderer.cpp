/*
 * Draws one frame of the 3D scene with GL. The enabled renderers fill a render queue; opaque
 * meshes are drawn first with depth writes on, then the sky behind them, then blended meshes and
 * streams, which only test depth. The lists hold borrowed pointers, so an object must be removed
 * before it dies. Render sets the light and matrix uniforms once in the lit program, and both
 * DrawMeshes calls rely on them still being there.
 */
#include "engine/render/SceneRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/FramePacer.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureLibrary.h"

namespace engine {
namespace {
template <class T>
void AddUnique(std::vector<T*>& list, T* item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}
template <class T>
void Erase(std::vector<T*>& list, T* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// Model matrix, colour and depth are left out on purpose: the first two travel per instance, and
// depth matters only for sorting.
bool SameBatch(const MeshDraw& a, const MeshDraw& b) {
  return a.mesh->get() == b.mesh->get() && a.submesh == b.submesh && a.material == b.material;
}
}  // namespace

SceneRenderer::SceneRenderer(Runtime& rt) : rt_(rt) {
  hook_ = rt_.AddHook(FramePhase::Render, 0, [this] { Render(); });
  rt_.System<FramePacer>();
}

// The hook's lambda holds this object's address, so it must be unregistered before the object is
// gone.
SceneRenderer::~SceneRenderer() { rt_.RemoveHook(hook_); }

SceneRenderer& SceneRenderer::Current() { return Runtime::Current().System<SceneRenderer>(); }

// slot_ is the renderer's index in renderers_ and negative while unregistered, so a second Add
// does nothing and Remove needs no search.
void SceneRenderer::Add(Renderer* r) {
  if (r->slot_ >= 0) return;
  r->slot_ = static_cast<int>(renderers_.size());
  renderers_.push_back(r);
}

// Fills the freed slot with the last entry, which costs the same for any list length but does not
// keep the order: [A, B, C] without A becomes [C, B], with C now at slot 0.
void SceneRenderer::Remove(Renderer* r) {
  // The pointer comparison also turns away a renderer whose slot refers to a different
  // SceneRenderer's list.
  if (r->slot_ < 0 || static_cast<size_t>(r->slot_) >= renderers_.size() || renderers_[r->slot_] != r) return;
  Renderer* last = renderers_.back();
  renderers_[r->slot_] = last;
  last->slot_ = r->slot_;
  renderers_.pop_back();
  // Must come last: when r is itself the final entry, the swap above writes its old slot back into
  // it.
  r->slot_ = -1;
}

void SceneRenderer::AddCamera(Camera* c) { AddUnique(cameras_, c); }
void SceneRenderer::RemoveCamera(Camera* c) { Erase(cameras_, c); }
// Order matters here: light() returns the front entry, so the light added earliest is the one
// used, and its removal promotes the next in line.
void SceneRenderer::AddLight(Light* l) { AddUnique(lights_, l); }
void SceneRenderer::RemoveLight(Light* l) { Erase(lights_, l); }

void SceneRenderer::Render() {
  GraphicsContext* ctx = GraphicsContext::Current();
  if (!ctx) return;
  ctx->ResetDrawCalls();
  GpuResources* gpu = GpuResources::Get();
  if (!gpu || !gpu->lit().valid()) return;
  stats_ = {};
  int w = 0, h = 0;
  ctx->DrawableSize(w, h);
  glViewport(0, 0, w, h);
  // glClear obeys the depth mask and the scissor box, so both are reset before the clears below.
  glDepthMask(GL_TRUE);
  glDisable(GL_SCISSOR_TEST);

  Camera* cam = Camera::main();
  // With no main camera the frame is still cleared to black, so the previous picture does not
  // linger.
  if (!cam) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return;
  }
  const CameraView view = cam->View(w, h);
  const Color bg = cam->backgroundColor;
  glClearColor(bg.x, bg.y, bg.z, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  // One queue serves every frame; it needs this frame's view before the renderers add to it.
  queue_.Reset(view);
  for (Renderer* r : renderers_) {
    if (!r->IsActiveAndEnabled()) continue;
    ++stats_.renderers;
    r->Collect(queue_);
  }
  stats_.culled = static_cast<int>(queue_.culled());

  glEnable(GL_DEPTH_TEST);
  // Cleared depth is 1.0, the same as the far plane where the sky lies. GL_LESS would reject the
  // sky there; GL_LEQUAL lets it through.
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // Triangles wind so that cross(b − a, c − a) faces out; the left-handed view shows them clockwise.
  glFrontFace(GL_CW);
  {
    ShaderProgram& p = gpu->lit();
    p.Use();
    glUniformMatrix4fv(p.Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(view.viewProjection));
    // Fallback light, slanting down at 0.9 grey, for a scene in which no light is registered.
    Vec3 dir = glm::normalize(Vec3(0.3f, -1.0f, 0.6f));
    Vec3 col(0.9f);
    if (Light* l = light(); l && l->IsAlive()) {
      dir = l->direction();
      col = Vec3(l->color) * l->intensity;
    }
    glUniform3fv(p.Uniform("uLightDir"), 1, glm::value_ptr(dir));
    glUniform3fv(p.Uniform("uLightColor"), 1, glm::value_ptr(col));
    const Vec3 ambient(RenderSettings::ambientLight());
    glUniform3fv(p.Uniform("uAmbient"), 1, glm::value_ptr(ambient));
    glUniform1i(p.Uniform("uTex"), 0);
  }
  glDisable(GL_BLEND);
  DrawMeshes(queue_.opaque(), false);
  // The sky goes after the opaque meshes, at the far plane, so it only shades the pixels they left.
  if (auto sky = RenderSettings::skybox(); sky && cam->clearWithSky && gpu->sky().valid()) {
    // Culling is off only for the full-screen draw and comes back for the transparent meshes.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    ShaderProgram& p = gpu->sky();
    p.Use();
    const Mat4 inv = glm::inverse(view.viewProjection);
    glUniformMatrix4fv(p.Uniform("uInvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
    glUniform4fv(p.Uniform("uTop"), 1, glm::value_ptr(sky->color()));
    glUniform4fv(p.Uniform("uHorizon"), 1, glm::value_ptr(sky->horizonColor()));
    glUniform4fv(p.Uniform("uBottom"), 1, glm::value_ptr(sky->groundColor()));
    gpu->DrawFullScreen();
    ++stats_.drawCalls;
    glEnable(GL_CULL_FACE);
  }
  glEnable(GL_BLEND);
  // Alpha has its own factors so that drawing over an opaque pixel keeps it opaque: source alpha
  // 0.5 over 1 gives 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Transparent surfaces are still hidden by nearer opaque ones, but without depth writes they
  // cannot hide each other or the streams.
  glDepthMask(GL_FALSE);
  DrawMeshes(queue_.transparent(), true);
  // Streams are drawn from both sides, whatever their winding.
  glDisable(GL_CULL_FACE);
  DrawStreams();
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

// Sorts the draws, uploads one instance record per draw in that order, then issues one instanced
// call for each run of alike neighbours. Expects the lit program's frame uniforms to be set
// already.
void SceneRenderer::DrawMeshes(std::vector<MeshDraw>& draws, bool blended) {
  if (draws.empty()) return;
  if (blended) {
    // Far to near, as blending needs; equal depths keep their queue order, so they do not flicker
    // between frames. Only neighbours can batch: materials A, A, B, A from far to near take three
    // draws, not two.
    std::stable_sort(draws.begin(), draws.end(),
                     [](const MeshDraw& a, const MeshDraw& b) { return a.depth > b.depth; });
  } else {
    // Batch keys come before depth, so equal batches end up adjacent and the run search below
    // finds them whole.
    std::sort(draws.begin(), draws.end(), [](const MeshDraw& a, const MeshDraw& b) {
      if (a.material != b.material) return a.material < b.material;
      if (a.mesh->get() != b.mesh->get()) return a.mesh->get() < b.mesh->get();
      if (a.submesh != b.submesh) return a.submesh < b.submesh;
      return a.depth < b.depth;  // near first inside a batch, so hidden pixels fail the depth test early
    });
  }
  GpuResources* gpu = GpuResources::Get();
  GraphicsContext* ctx = GraphicsContext::Current();
  ShaderProgram& p = gpu->lit();
  p.Use();
  instances_.clear();
  instances_.reserve(draws.size());
  // Has to follow the sort: instance k belongs to draws[k], and the batches below address the
  // buffer by that index.
  for (const MeshDraw& d : draws) instances_.push_back({d.model, d.color});
  gpu->UploadInstances(instances_.data(), instances_.size());

  // Starts at null on each call, because the sky or another pass may have changed the program or
  // texture unit 0 since.
  const Material* boundMaterial = nullptr;
  // Each pass handles the run [i, end). Five draws in runs of three and two give calls with first
  // instance 0 and count 3, then first instance 3 and count 2.
  for (size_t i = 0; i < draws.size();) {
    size_t end = i + 1;
    while (end < draws.size() && SameBatch(draws[i], draws[end])) ++end;
    const MeshDraw& d = draws[i];
    // A mesh edited by several holders uploads at the newest revision any of them saw.
    uint64_t revision = d.revision;
    for (size_t k = i + 1; k < end; ++k) revision = std::max(revision, draws[k].revision);
    GpuMesh* mesh = gpu->MeshFor(*d.mesh, revision);
    // A batch whose mesh is unavailable, or whose sub-mesh is missing or empty, is skipped; i
    // still moves on to end.
    if (mesh && d.submesh < mesh->submeshes().size() && mesh->submeshes()[d.submesh].count > 0) {
      if (d.material != boundMaterial) {
        boundMaterial = d.material;
        const Texture* tex = d.material->mainTexture() ? d.material->mainTexture().get() : Texture::White();
        tex->Bind(0);
        const Vec2 s = d.material->mainTextureScale(), o = d.material->mainTextureOffset();
        glUniform4f(p.Uniform("uTexST"), s.x, s.y, o.x, o.y);
        glUniform1f(p.Uniform("uUnlit"), d.material->unlit() ? 1.0f : 0.0f);
      }
      mesh->Bind();
      gpu->BindInstances(i);
      const auto& range = mesh->submeshes()[d.submesh];
      // The index offset is given in bytes: a range starting at index 36 begins at byte 144.
      glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(range.count), GL_UNSIGNED_INT,
                              reinterpret_cast<void*>(static_cast<uintptr_t>(range.first) * sizeof(uint32_t)),
                              static_cast<GLsizei>(end - i));
      ctx->CountDrawCall();
      ++stats_.drawCalls;
      stats_.instances += static_cast<int>(end - i);
    }
    i = end;
  }
}

void SceneRenderer::DrawStreams() {
  GpuResources* gpu = GpuResources::Get();
  ShaderProgram& p = gpu->unlit();
  if (!p.valid()) return;
  // Looks for vertices first, so a frame without streams does not switch programs.
  bool any = false;
  for (auto& s : queue_.streams()) any = any || !s.vertices.empty();
  if (!any) return;
  p.Use();
  // Only the view-projection goes in, with no model matrix, so stream vertices have to be in world
  // space.
  glUniformMatrix4fv(p.Uniform("uMVP"), 1, GL_FALSE, glm::value_ptr(queue_.view().viewProjection));
  glUniform1i(p.Uniform("uTex"), 0);
  for (auto& s : queue_.streams()) {
    if (s.vertices.empty()) continue;
    (s.texture ? s.texture : Texture::White())->Bind(0);
    gpu->DrawStream(s.vertices.data(), s.vertices.size());
    ++stats_.drawCalls;
  }
}

}  // namespace engine
