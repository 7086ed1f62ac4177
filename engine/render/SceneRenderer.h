#pragma once
// SceneRenderer: draws the 3D scene of a runtime from its Render hook (order 0):
// sky, opaque meshes batched into instanced draws by mesh, sub-mesh and
// material, transparent meshes far to near, then the unlit streams
// (particles, trails, world text) batched by texture.
//
// Renderers, cameras and lights register themselves here when enabled. With
// no GL context the hook draws nothing and the registrations are just kept.
#include <cstddef>
#include <vector>

#include "engine/render/RenderQueue.h"

namespace engine {

class Runtime;
class Renderer;
class Camera;
class Light;

struct RenderStats {
  int drawCalls = 0;  ///< draw calls of the 3D pass (sky, meshes, streams)
  int instances = 0;  ///< mesh sub-mesh instances drawn
  int culled = 0;     ///< renderers outside the view
  int renderers = 0;  ///< renderers collected
};

class SceneRenderer {
 public:
  explicit SceneRenderer(Runtime& rt);
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  static SceneRenderer& Current();

  void Add(Renderer* r);
  void Remove(Renderer* r);
  void AddCamera(Camera* c);
  void RemoveCamera(Camera* c);
  void AddLight(Light* l);
  void RemoveLight(Light* l);

  const std::vector<Renderer*>& renderers() const { return renderers_; }
  const std::vector<Camera*>& cameras() const { return cameras_; }
  Light* light() const { return lights_.empty() ? nullptr : lights_.front(); }

  /// Draws the scene now into the current framebuffer (the hook calls this).
  void Render();
  const RenderStats& lastStats() const { return stats_; }

 private:
  void DrawMeshes(std::vector<MeshDraw>& draws, bool blended);
  void DrawStreams();

  Runtime& rt_;
  int hook_ = 0;
  std::vector<Renderer*> renderers_;
  std::vector<Camera*> cameras_;
  std::vector<Light*> lights_;
  RenderQueue queue_{CameraView{}};
  std::vector<InstanceData> instances_;
  RenderStats stats_;
};

}  // namespace engine
