// Interface costs per frame: building the triangles of a busy screen, hit
// testing it, and relaying out a label whose number counts up every frame.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/Budget.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace {

using namespace engine;
using namespace engine::ui;

// Both `at` and `size` are in the parent's local units, and z stays 0.
GameObject* Element(Transform* parent, Vec2 at, Vec2 size) {
  GameObject* go = GameObject::Create("e", parent);
  go->AddComponent<RectTransform>()->sizeDelta = size;
  go->transform()->SetLocalPosition(Vec3(at, 0));
  return go;
}

/// The game's busiest screen: panels, buttons with labels, result labels and a 200-coin payout in flight.
struct BusyScreen {
  // Declared first so that it exists before the constructor body creates any object; `canvas` is a
  // plain pointer into its scene.
  Runtime rt;
  Canvas* canvas = nullptr;
  BusyScreen() {
    Screen::Set(720, 1280);
    canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
    Transform* root = canvas->transform();
    // Rows step by 140 and are 120 tall, which leaves a gap of 20; y runs from -800 to 740.
    for (int i = 0; i < 12; ++i) {
      GameObject* panel = Element(root, {0, -800.0f + 140 * i}, {900, 120});
      panel->AddComponent<Image>();
      GameObject* b = Element(panel->transform(), {300, 0}, {250, 100});
      b->AddComponent<Image>();
      b->AddComponent<Button>();
      Element(b->transform(), {0, 0}, {250, 100})->AddComponent<Text>()->SetText("BUY\n50<sprite=0>");
      Element(panel->transform(), {-200, 0}, {400, 100})
          ->AddComponent<Text>()
          ->SetText("<size=60%>Lv.</size>12");
    }
    // Twenty columns by ten rows. The division in `i / 20` is on integers, so coin 45 is in column
    // 5, row 2, at (-200, 80). Coins are 60 wide on a step of 40, so neighbours overlap.
    for (int i = 0; i < 200; ++i) {
      auto* coin =
          Element(root, {float(i % 20) * 40 - 400, float(i / 20) * 40}, {60, 60})->AddComponent<Image>();
      coin->SetSprite("Coin");
    }
    // One frame runs during setup, so the work of a first frame stays out of the timed loops.
    rt.Frame(1 / 60.f);
  }
};

void BM_UiBuildMesh(benchmark::State& state) {
  BusyScreen s;
  size_t verts = 0;
  for (auto _ : state) verts = UiSystem::Current().BuildMesh().vertices().size();
  state.counters["vertices"] = static_cast<double>(verts);
}
BENCHMARK(BM_UiBuildMesh)->Unit(benchmark::kMicrosecond);
SAWDASH_BUDGET("BM_UiBuildMesh", "us", 100);

void BM_UiRaycast(benchmark::State& state) {
  BusyScreen s;
  // The offsets of the first panel and its button add up to this point: (0, -800) + (300, 0). It
  // is converted once, outside the timed loop.
  const Vec2 point = s.canvas->CanvasToScreenPoint({300, -800});
  for (auto _ : state) benchmark::DoNotOptimize(EventSystem::Current().RaycastAll(point));
}
BENCHMARK(BM_UiRaycast)->Unit(benchmark::kMicrosecond);
SAWDASH_BUDGET("BM_UiRaycast", "us", 50);

void BM_UiFrame(benchmark::State& state) {
  BusyScreen s;
  // Nothing on the screen is changed between frames, so this is the cost of a screen at rest.
  for (auto _ : state) s.rt.Frame(1 / 60.f);
}
BENCHMARK(BM_UiFrame)->Unit(benchmark::kMicrosecond);
SAWDASH_BUDGET("BM_UiFrame", "us", 100);

void BM_CountUpLabel(benchmark::State& state) {
  Runtime rt;
  Screen::Set(720, 1280);
  auto* canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
  auto* label = Element(canvas->transform(), {0, 0}, {800, 300})->AddComponent<Text>();
  int n = 0;
  for (auto _ : state) {
    // The number differs on every pass, so a layout kept from the previous text cannot be reused.
    // Building the string is part of the measured time.
    label->SetText("TOTAL:\n" + std::to_string(++n) + "<sprite=0>");
    benchmark::DoNotOptimize(label->Layout().quads().size());
  }
}
BENCHMARK(BM_CountUpLabel)->Unit(benchmark::kMicrosecond);
SAWDASH_BUDGET("BM_CountUpLabel", "us", 2);

void BM_RichTextParse(benchmark::State& state) {
  // No Runtime is needed here: the parser runs on the string alone.
  for (auto _ : state)
    benchmark::DoNotOptimize(RichText::Parse("<size=5>Lv</size>7 CASH:\n10<sprite=0>", 40));
}
BENCHMARK(BM_RichTextParse);
SAWDASH_BUDGET("BM_RichTextParse", "ns", 1000);

}  // namespace
