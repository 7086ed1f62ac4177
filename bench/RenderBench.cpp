// The 3D pass through Mesa's software renderer, offscreen at 720×1280.
//
// BM_RenderLevelView: a level view of 200 objects (road, props of a few
// materials, zombie rigs with labels, gates, coins, effects, trails).
// Goal: ≥ 120 frames per second (≤ 8.3 ms a frame) and ≤ 150 draw calls.
// BM_ColdStartToFirstFrame: a GL context, the scene built and its first frame
// finished. Goal: ≤ 500 ms.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>

#include "bench/Budget.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/CharacterRig.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/Light.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/TextureLibrary.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/WorldText.h"

namespace {
using namespace engine;

// Returns null when no context can be created, and each benchmark here must check for that before
// it builds a Runtime. On success Screen already holds the drawable's size.
std::unique_ptr<GraphicsContext> OpenContext() {
  // The driver has to be chosen before the context is created. The last argument, 0, keeps a
  // driver already set in the environment; offscreen is only the default for a machine with no
  // display.
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  GraphicsOptions o;
  o.visible = false;
  o.vsync = false;
  auto ctx = GraphicsContext::Create(o);
  if (ctx) {
    // Screen takes the size the context reports, so the layout matches the pixels really drawn.
    int w = 0, h = 0;
    ctx->DrawableSize(w, h);
    Screen::Set(w, h);
  }
  return ctx;
}

// `mesh` is both the object's name and its key in the mesh library. Callers pass one material to
// many objects, which keeps the number of distinct materials low.
GameObject* Shape(const char* mesh, Vec3 pos, Vec3 scale, const std::shared_ptr<Material>& mat) {
  GameObject* go = GameObject::Create(mesh);
  go->transform()->SetPosition(pos);
  go->transform()->SetLocalScale(scale);
  go->AddComponent<MeshFilter>()->SetSharedMesh(MeshLibrary::Get(mesh));
  go->AddComponent<MeshRenderer>()->SetSharedMaterial(mat);
  return go;
}

// 200 scene objects along a track seen from the run camera.
void BuildLevelView() {
  auto sky = Material::Create("BenchSky", Color(0.3f, 0.55f, 0.95f, 1));
  RenderSettings::SetSkybox(sky);
  GameObject* cam = GameObject::Create("Main Camera");
  cam->SetTag(Camera::kMainCameraTag);
  cam->transform()->SetPosition(Vec3(0, 6, -10));
  cam->transform()->SetEulerAngles(Vec3(29, 0, 0));
  cam->AddComponent<Camera>();
  GameObject::Create("Sun")->AddComponent<Light>()->transform()->SetEulerAngles(Vec3(50, -30, 0));

  auto road = Material::Create("BenchRoad", Color(1.0f));
  road->SetMainTexture(TextureLibrary::Get("Road"));
  // The plane is stretched ten times along z, so the texture repeats ten times that way to make up
  // for it.
  road->SetMainTextureScale(Vec2(1, 10));
  // The counts at the line ends run to 1 + 100 + 40 + 20 + 21 + 10 + 8 = 200. The camera, the sun,
  // the labels and the gate texts are left out of them.
  Shape("Plane", Vec3(0, 0, 45), Vec3(0.8f, 1, 10), road);  // 1
  const char* meshes[] = {"Box", "Cylinder", "Sphere"};
  std::shared_ptr<Material> props[6];
  for (int i = 0; i < 6; ++i)
    props[i] = Material::Create("Prop", Color(0.3f + 0.1f * i, 0.8f - 0.1f * i, 0.5f, 1));
  // Odd props stand right of the road, even ones left, and i / 2 gives each pair one z: prop 7 is
  // at x = 4.5 + 2 = 6.5, z = 3 * 1.8 = 5.4. As 3 divides 6, a material always meets the same
  // mesh, so the hundred props make only six mesh and material pairs.
  for (int i = 0; i < 100; ++i)  // 101
    Shape(meshes[i % 3], Vec3((i % 2 ? 1 : -1) * (4.5f + (i % 5)), 0.5f, (i / 2) * 1.8f), Vec3(0.8f),
          props[i % 6]);
  for (int i = 0; i < 40; ++i) {  // 141 (+ 40 labels under them)
    GameObject* z = GameObject::Create("Zombie");
    z->transform()->SetPosition(Vec3(((i * 7) % 7) - 3.0f, 0, 4 + i * 2.2f));
    z->transform()->SetEulerAngles(Vec3(0, 180, 0));
    CharacterRig::Build(z, "Zombie");
    auto* a = z->AddComponent<anim::Animator>();
    a->controller = "Zombie";
    a->SetBool("Walk", true);
    GameObject* label = GameObject::Create("Label", z->transform());
    label->transform()->SetLocalPosition(Vec3(0, 2.4f, 0));
    // Numbered 1 to 40, so no two labels have the same text.
    label->AddComponent<WorldText>()->SetText("<size=5>Lv</size>" + std::to_string(i + 1));
  }
  auto gate = Material::Create("Gate", Color(0.2f, 0.6f, 1.0f, 0.6f));
  for (int i = 0; i < 20; ++i) {  // 161
    GameObject* g = Shape("Box", Vec3((i % 2 ? 1.6f : -1.6f), 1.5f, 10 + i * 4), Vec3(3, 3, 0.2f), gate);
    GameObject* t = GameObject::Create("GateText", g->transform());
    // The gate's depth scale of 0.2 applies to its child: -0.6 becomes 0.12 units towards the
    // camera, just clear of a unit box's face at 0.5.
    t->transform()->SetLocalPosition(Vec3(0, 0, -0.6f));
    t->AddComponent<WorldText>()->SetText(i % 2 ? "x2" : "+5");
  }
  auto coin = Material::Create("Coin", Color(1.0f, 0.8f, 0.1f, 1));
  for (int i = 0; i < 21; ++i)
    Shape("Cylinder", Vec3(0, 0.8f, 6 + i * 3), Vec3(0.6f, 0.05f, 0.6f), coin);  // 182
  for (int i = 0; i < 10; ++i) {                                                 // 192
    GameObject* fx = GameObject::Create("Sparks");
    fx->transform()->SetPosition(Vec3(0, 1, 3 + i * 5));
    auto* ps = fx->AddComponent<ParticleSystem>();
    ps->ApplyPreset(i % 2 ? "Sparks" : "Whirl");
    ps->Play();
  }
  for (int i = 0; i < 8; ++i) {  // 200
    GameObject* blade = GameObject::Create("Blade");
    blade->transform()->SetPosition(Vec3(i - 4.0f, 1, 2));
    blade->AddComponent<TrailRenderer>()->time = 0.3f;
  }
}

void BM_RenderLevelView(benchmark::State& state) {
  auto ctx = OpenContext();
  // A skipped run carries an error, which the budget reporter passes over: its goals are listed as
  // not run and don't count as missed.
  if (!ctx) {
    state.SkipWithError("no offscreen GL context");
    return;
  }
  {
    // The inner block destroys the runtime and its scene before the context is reset, so whatever
    // they free in GL still has a context to be freed in.
    Runtime rt;
    BuildLevelView();
    for (int i = 0; i < 10; ++i) rt.Frame(1 / 60.0f);  // uploads and warm-up
    glFinish();
    int drawCalls = 0;
    for (auto _ : state) {
      rt.Frame(1 / 60.0f);
      // GL only queues commands; waiting for them here puts the drawing itself inside the timed
      // frame, not just its submission.
      glFinish();
      // Overwritten each time, so the counter reports the last frame, not a sum.
      drawCalls = ctx->DrawCalls();
    }
    const RenderStats& s = SceneRenderer::Current().lastStats();
    state.counters["draw_calls"] = drawCalls;
    state.counters["renderers"] = s.renderers;
    state.counters["instances"] = s.instances;
    // A rate counter is divided by the elapsed time, here wall time: 240 frames in 2 s give 120.
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  }
  ctx.reset();
}
// Real time, because the software renderer draws on worker threads whose work the main thread's
// CPU time would miss. The budget table follows this choice for its "ms" figures.
BENCHMARK(BM_RenderLevelView)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
SAWDASH_BUDGET("BM_RenderLevelView", "ms", 8.3);
// Not a time unit, so the figure is looked up among the counters. The string must equal the
// counter's name above, or the goal counts as missed.
SAWDASH_BUDGET("BM_RenderLevelView", "draw_calls", 150);

// The floor of the software renderer: the sky alone at the same size.
void BM_RenderEmptyView(benchmark::State& state) {
  auto ctx = OpenContext();
  if (!ctx) {
    state.SkipWithError("no offscreen GL context");
    return;
  }
  {
    Runtime rt;
    // The same sky as in the level view, so the difference between the two benchmarks is the cost
    // of the level's objects.
    RenderSettings::SetSkybox(Material::Create("BenchSky", Color(0.3f, 0.55f, 0.95f, 1)));
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag(Camera::kMainCameraTag);
    cam->AddComponent<Camera>();
    rt.Frame(1 / 60.0f);
    for (auto _ : state) {
      rt.Frame(1 / 60.0f);
      glFinish();
    }
  }
  ctx.reset();
}
BENCHMARK(BM_RenderEmptyView)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
SAWDASH_BUDGET("BM_RenderEmptyView", "ms", 2.0);  // clear and present: a floor under every frame

void BM_ColdStartToFirstFrame(benchmark::State& state) {
  // Nothing is warmed up beforehand: creating the context, building the scene and the first
  // frame's uploads are the very costs measured.
  for (auto _ : state) {
    auto ctx = OpenContext();
    if (!ctx) {
      state.SkipWithError("no offscreen GL context");
      return;
    }
    {
      Runtime rt;
      BuildLevelView();
      rt.Frame(1 / 60.0f);
      glFinish();
    }
    ctx.reset();
  }
}
BENCHMARK(BM_ColdStartToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
SAWDASH_BUDGET("BM_ColdStartToFirstFrame", "ms", 500);

}  // namespace
