#pragma once
// Fixtures for render tests: a runtime with a small scene builder, and a GL
// variant that opens a hidden offscreen context (SDL_VIDEODRIVER=offscreen
// when there is no display) of a given size.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Screenshot.h"
#include "tests/support/Artifacts.h"
#include "tests/support/OffscreenContext.h"

namespace engine::test {

class RenderFixture : public ::testing::Test {
 protected:
  RenderFixture() { Screen::Set(720, 1280); }

  Camera* MakeCamera(Vec3 position, Vec3 euler = Vec3(0.0f), const char* tag = Camera::kMainCameraTag) {
    GameObject* go = GameObject::Create("Camera");
    go->SetTag(tag);
    go->transform()->SetPosition(position);
    go->transform()->SetEulerAngles(euler);
    return go->AddComponent<Camera>();
  }

  MeshRenderer* MakeShape(const char* mesh, Vec3 position, std::shared_ptr<Material> mat,
                          Vec3 scale = Vec3(1.0f)) {
    GameObject* go = GameObject::Create(mesh);
    go->transform()->SetPosition(position);
    go->transform()->SetLocalScale(scale);
    go->AddComponent<MeshFilter>()->SetSharedMesh(MeshLibrary::Get(mesh));
    auto* r = go->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(std::move(mat));
    return r;
  }

  static std::shared_ptr<Material> Unlit(const Color& c) {
    auto m = Material::Create("unlit", c);
    m->SetUnlit(true);
    return m;
  }

  Runtime rt;
};

/// A hidden GL window of `W`×`H` pixels for the test's lifetime.
class GlFixture : public RenderFixture {
 protected:
  void SetUp() override {
    ctx = sawdash::test::OpenOffscreenContext(width_, height_, {.gles = gles_});
    ASSERT_NE(ctx, nullptr) << "no offscreen GL context (Mesa EGL is needed)";
  }
  void TearDown() override { ctx.reset(); }

  /// Runs a frame and reads the picture back.
  Image Frame() {
    rt.Frame(1.0f / 60.0f);
    return Screenshot::Capture();
  }

  static std::filesystem::path ArtifactDir() { return sawdash::test::ArtifactDir(); }

  int width_ = 90;
  int height_ = 160;
  bool gles_ = false;
  std::unique_ptr<GraphicsContext> ctx;
};

/// Channels within `tolerance` of the expected 0..255 values.
inline ::testing::AssertionResult ColorNear(const std::array<uint8_t, 4>& px, int r, int g, int b,
                                            int tolerance = 6) {
  if (std::abs(px[0] - r) <= tolerance && std::abs(px[1] - g) <= tolerance &&
      std::abs(px[2] - b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << int(px[0]) << ", " << int(px[1]) << ", " << int(px[2])
                                       << ") is not near (" << r << ", " << g << ", " << b << ")";
}

}  // namespace engine::test
