// A long offscreen run keeps its memory flat: the driver may queue a couple of
// frames, never all of them.
#include <unistd.h>

#include <cstdio>

#include "engine/render/Renderer2D.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/Texture.h"
#include "tests/engine/render/RenderFixture.h"

namespace engine::test {
namespace {

/// Resident memory of this process in megabytes (not the peak: the current figure).
double ResidentMegabytes() {
  long pages = 0, resident = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return -1.0;
  const int read = std::fscanf(f, "%ld %ld", &pages, &resident);
  std::fclose(f);
  if (read != 2) return -1.0;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

class FramesInFlightTest : public GlFixture {
 protected:
  FramesInFlightTest() {
    width_ = 270;
    height_ = 480;
  }
};

TEST_F(FramesInFlightTest, TwoThousandFramesKeepResidentMemoryFlat) {
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer keeps freed memory in quarantine (256 MB by default), so
  // resident memory grows with every frame's freed buffers: the figure would
  // measure the quarantine filling, not the driver's queue.
  GTEST_SKIP() << "resident memory under AddressSanitizer measures its quarantine";
#endif
  MakeCamera(Vec3(0, 4, -24), Vec3(10, 0, 0));
  // A few instanced draws: cheap to submit, so the CPU runs ahead of the rasteriser.
  for (int i = 0; i < 60; ++i) {
    const float x = static_cast<float>(i % 20) - 10.0f, z = static_cast<float>(i / 20);
    MakeShape(i % 2 ? "Box" : "Sphere", Vec3(x, 0, z), Unlit(Color(0.1f * (i % 10), 0.5f, 0.2f, 1.0f)));
  }
  // Layers covering the whole picture: slow to fill, so a driver left unchecked falls behind the submissions.
  for (int i = 0; i < 5; ++i)
    MakeShape("Box", Vec3(0, 4, -20 + 0.01f * i), Unlit(Color(0.2f, 0.3f, 0.9f, 0.3f)), Vec3(40, 40, 0.001f));
  // An interface over it: batches that alternate textures, streamed every frame.
  auto tinted = Texture::Solid(200, 80, 40, 255);
  std::vector<Vertex2D> quad;
  for (Vec2 p : {Vec2(0, 0), Vec2(40, 0), Vec2(40, 40), Vec2(0, 0), Vec2(40, 40), Vec2(0, 40)})
    quad.push_back({p, Vec2(0), Color(1.0f)});
  const int hook = rt.AddHook(FramePhase::Render, 100, [&] {
    for (int b = 0; b < 40; ++b)
      Renderer2D::Submit(b % 2 ? Texture::White() : tinted.get(), quad.data(), quad.size());
  });
  for (int i = 0; i < 200; ++i) rt.Frame(1.0f / 60.0f);
  ASSERT_GT(rt.System<SceneRenderer>().lastStats().instances, 0) << "the scene draws nothing";
  const double after200 = ResidentMegabytes();
  ASSERT_GT(after200, 0.0) << "no /proc/self/statm";
  for (int i = 200; i < 2000; ++i) rt.Frame(1.0f / 60.0f);
  const double after2000 = ResidentMegabytes();
  EXPECT_LT(after2000 - after200, 50.0)
      << "resident memory " << after200 << " MB after 200 frames, " << after2000 << " MB after 2,000";
  // The frames still reach the picture.
  rt.RemoveHook(hook);
  const Image img = Screenshot::Capture();
  EXPECT_EQ(img.width, width_);
}

}  // namespace
}  // namespace engine::test
