// Pixels of a small scene of known coloured boxes rendered offscreen.
#include <stb/stb_image.h>

#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/WorldText.h"
#include "tests/engine/render/RenderFixture.h"

namespace engine::test {
namespace {

// Sets up a sky of one plain blue and a camera at z = -10 that looks along +Z to the origin. With
// that sky, (0, 0, 255) means that nothing was drawn at a pixel. Tests add shapes, call Frame()
// and find the pixel to check through the camera's own projection, so no pixel positions need to
// be worked out by hand.
class ScreenshotTest : public GlFixture {
 protected:
  void SetUp() override {
    GlFixture::SetUp();
    sky = Material::Create("TestSky", Color(0.0f, 0.0f, 1.0f, 1.0f));
    sky->SetHorizonColor(Color(0.0f, 0.0f, 1.0f, 1.0f));
    sky->SetGroundColor(Color(0.0f, 0.0f, 1.0f, 1.0f));
    RenderSettings::SetSkybox(sky);
    cam = MakeCamera(Vec3(0, 0, -10));
  }

  // Gives the place in the picture where a world point shows. This holds as long as the camera's
  // screen size equals the size of the picture, and because screen y runs down like the image
  // rows.
  Vec2 PixelOf(Vec3 world) const {
    Vec3 s = cam->WorldToScreenPoint(world);
    return Vec2(s.x, s.y);
  }
  // The casts cut down to the pixel that contains the point. The point must be in view, or the
  // position falls outside the image.
  std::array<uint8_t, 4> At(const Image& img, Vec3 world) const {
    Vec2 p = PixelOf(world);
    return img.At(static_cast<int>(p.x), static_cast<int>(p.y));
  }

  // Kept as a member so that a test can recolour the sky after it has been installed.
  std::shared_ptr<Material> sky;
  Camera* cam = nullptr;
};

TEST_F(ScreenshotTest, KnownBoxesShowTheirColoursOverTheSky) {
  MakeShape("Box", Vec3(-1.5f, 2.5f, 0), Unlit(Color(1, 0, 0, 1)));
  MakeShape("Box", Vec3(1.5f, 0, 0), Unlit(Color(0, 1, 0, 1)));
  MakeShape("Box", Vec3(0, -2.5f, 0), Unlit(Color(1, 1, 0, 1)));
  Image img = Frame();
  ASSERT_EQ(img.width, width_);
  EXPECT_TRUE(ColorNear(At(img, Vec3(-1.5f, 2.5f, 0)), 255, 0, 0));
  EXPECT_TRUE(ColorNear(At(img, Vec3(1.5f, 0, 0)), 0, 255, 0));
  EXPECT_TRUE(ColorNear(At(img, Vec3(0, -2.5f, 0)), 255, 255, 0));
  EXPECT_TRUE(ColorNear(img.At(2, 2), 0, 0, 255)) << "sky in the corner";
  // No box covers this point: the red one spans y 2 to 3, the yellow one x -0.5 to 0.5 and the
  // green one x 1 to 2.
  EXPECT_TRUE(ColorNear(At(img, Vec3(-2.5f, -1.0f, 0)), 0, 0, 255)) << "sky between boxes";

  const auto file = ArtifactDir() / "render_known_boxes.png";
  ASSERT_TRUE(Screenshot::WritePng(img, file));
  int w = 0, h = 0, n = 0;
  // Asks for four channels whatever the file holds, which fixes the pixel stride below at 4 bytes.
  // With w = 90, pixel (2, 2) starts at (2 × 90 + 2) × 4 = 728 and its blue byte is at 730.
  stbi_uc* data = stbi_load(file.string().c_str(), &w, &h, &n, 4);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(w, width_);
  EXPECT_EQ(h, height_);
  // The file holds the same picture, top row first.
  const size_t i = (static_cast<size_t>(2) * w + 2) * 4;
  EXPECT_EQ(data[i + 2], img.At(2, 2)[2]);
  stbi_image_free(data);
}

TEST_F(ScreenshotTest, SkyIsAGradientFromGroundToTop) {
  sky->SetColor(Color(1, 0, 0, 1));
  sky->SetHorizonColor(Color(0, 1, 0, 1));
  sky->SetGroundColor(Color(0, 0, 1, 1));
  // A tall view of 120° looks 60° up and down at the edges, far enough from the horizon for the
  // outer colours to dominate there.
  cam->fieldOfView = 120;
  Image img = Frame();
  auto top = img.At(width_ / 2, 0), middle = img.At(width_ / 2, height_ / 2),
       bottom = img.At(width_ / 2, height_ - 1);
  EXPECT_GT(top[0], top[1]) << "red above the horizon";
  // The wide tolerance allows for a little of the neighbouring colours, as this row is next to the
  // horizon and not exactly on it.
  EXPECT_TRUE(ColorNear(middle, 0, 255, 0, 40)) << "green at the horizon";
  EXPECT_GT(bottom[2], bottom[1]) << "blue below";
}

TEST_F(ScreenshotTest, CameraBackgroundWithoutSky) {
  RenderSettings::SetSkybox(nullptr);
  cam->backgroundColor = Color(1, 0, 1, 1);
  Image img = Frame();
  EXPECT_TRUE(ColorNear(img.At(10, 10), 255, 0, 255));
}

TEST_F(ScreenshotTest, LitFaceTowardTheLightIsBrighterThanAmbient) {
  auto mat = Material::Create("lit", Color(1, 1, 1, 1));
  MakeShape("Box", Vec3(-1.2f, 0, 0), mat, Vec3(2.0f));
  MakeShape("Box", Vec3(1.2f, 0, 0), mat, Vec3(2.0f));
  RenderSettings::SetAmbientLight(Color(0.2f, 0.2f, 0.2f, 1));
  GameObject* lightGo = GameObject::Create("Light");
  Light* light = lightGo->AddComponent<Light>();
  light->color = Color(1.0f);
  lightGo->transform()->SetEulerAngles(Vec3(0, 0, 0));  // shines along +Z: onto the faces the camera sees
  Image lit = Frame();
  // The box is scaled to 2, so z = -1 is the face turned to the camera.
  const auto litPx = At(lit, Vec3(-1.2f, 0, -1));
  EXPECT_TRUE(ColorNear(litPx, 255, 255, 255, 10));
  lightGo->transform()->SetEulerAngles(Vec3(0, 180, 0));  // now from behind
  Image dark = Frame();
  // Light from behind adds nothing to this face, which leaves the ambient 0.2 × 255 = 51.
  EXPECT_TRUE(ColorNear(At(dark, Vec3(-1.2f, 0, -1)), 51, 51, 51, 10)) << "ambient only";
}

TEST_F(ScreenshotTest, TransparentMaterialBlendsOverWhatIsBehind) {
  RenderSettings::SetSkybox(nullptr);
  cam->backgroundColor = Color(0, 0, 0, 1);
  MakeShape("Box", Vec3(0, 0, 0), Unlit(Color(1, 1, 1, 0.5f)), Vec3(3.0f));
  Image img = Frame();
  // One layer of half-transparent white over black gives 0.5 × 255, about 128. If the far side of
  // the box were blended as well, the result would be about 191.
  EXPECT_TRUE(ColorNear(At(img, Vec3(0, 0, -1.5f)), 128, 128, 128, 8));
}

TEST_F(ScreenshotTest, MainTextureOffsetShiftsTheTexture) {
  const uint8_t px[8] = {255, 0, 0, 255, 0, 255, 0, 255};  // left red, right green
  auto tex = Texture::Create(2, 1, px, "halves");
  // Without linear filtering the two texels stay flat colours with no mix between them.
  tex->SetLinearFilter(false);
  auto mat = Unlit(Color(1.0f));
  mat->SetMainTexture(tex);
  MakeShape("Quad", Vec3(0, 0, 0), mat, Vec3(4.0f));
  Image before = Frame();
  EXPECT_TRUE(ColorNear(At(before, Vec3(-1, 0, 0)), 255, 0, 0));
  // The quad is 4 wide, so x = -1 is a quarter of the way across, in the red half. An offset of
  // 0.5 moves the lookup to 0.75, in the green half.
  mat->SetMainTextureOffset(Vec2(0.5f, 0));
  Image after = Frame();
  EXPECT_TRUE(ColorNear(At(after, Vec3(-1, 0, 0)), 0, 255, 0));
}

TEST_F(ScreenshotTest, SharedMaterialChangeShowsOnEveryUser) {
  auto shared = Unlit(Color(1, 0, 0, 1));
  MakeShape("Box", Vec3(-1.5f, 0, 0), shared);
  MakeShape("Box", Vec3(1.5f, 0, 0), shared);
  // The colour changes after both renderers have taken the material, so it must be read when
  // drawing and not copied at assignment.
  shared->SetColor(Color(0, 1, 0, 1));
  Image img = Frame();
  EXPECT_TRUE(ColorNear(At(img, Vec3(-1.5f, 0, 0)), 0, 255, 0));
  EXPECT_TRUE(ColorNear(At(img, Vec3(1.5f, 0, 0)), 0, 255, 0));
}

TEST_F(ScreenshotTest, DisabledRendererDrawsNothing) {
  MeshRenderer* r = MakeShape("Box", Vec3(0, 0, 0), Unlit(Color(1, 0, 0, 1)));
  r->SetEnabled(false);
  Image img = Frame();
  EXPECT_TRUE(ColorNear(At(img, Vec3(0, 0, 0)), 0, 0, 255));
  r->SetEnabled(true);
  img = Frame();
  EXPECT_TRUE(ColorNear(At(img, Vec3(0, 0, 0)), 255, 0, 0));
}

TEST_F(ScreenshotTest, ManyRenderersOfOneMaterialShareADrawCall) {
  auto mat = Unlit(Color(1, 0, 0, 1));
  // Lays out 10 columns and 20 rows, x from -4.5 to 4.5 and y from -5 to 4.5, at a distance of 15.
  // All of them must be in view, since a culled box would lower the instance count.
  for (int i = 0; i < 200; ++i)
    MakeShape("Box", Vec3((i % 10) - 4.5f, (i / 10) * 0.5f - 5, 5), mat, Vec3(0.3f));
  Frame();
  const RenderStats& s = SceneRenderer::Current().lastStats();
  EXPECT_EQ(s.instances, 200);
  EXPECT_EQ(s.drawCalls, 2) << "sky + one instanced draw";
}

TEST_F(ScreenshotTest, ObjectsBehindTheCameraAreCulled) {
  auto mat = Unlit(Color(1, 0, 0, 1));
  // The camera is at z = -10, so this box is 10 units behind it and the next one 15 in front.
  MakeShape("Box", Vec3(0, 0, -20), mat);
  MakeShape("Box", Vec3(0, 0, 5), mat);
  Frame();
  EXPECT_EQ(SceneRenderer::Current().lastStats().culled, 1);
  EXPECT_EQ(SceneRenderer::Current().lastStats().instances, 1);
}

TEST_F(ScreenshotTest, BackFacesAreCulledAndFrontFacesKept) {
  // A box seen from outside shows; seen from inside (its faces turned away) shows nothing.
  MeshRenderer* r = MakeShape("Box", Vec3(0, 0, 0), Unlit(Color(1, 0, 0, 1)), Vec3(2.0f));
  Image outside = Frame();
  EXPECT_TRUE(ColorNear(At(outside, Vec3(0, 0, 0)), 255, 0, 0));
  // The box now reaches from -20 to 20 on each axis, which encloses the camera at z = -10.
  r->transform()->SetLocalScale(Vec3(40.0f));  // the camera is now inside
  Image inside = Frame();
  EXPECT_TRUE(ColorNear(inside.At(width_ / 2, height_ / 2), 0, 0, 255));
}

class GlesScreenshotTest : public ScreenshotTest {
 protected:
  // The flag must be set before the base SetUp, because that is where the context is opened with
  // it.
  void SetUp() override {
    gles_ = true;
    ScreenshotTest::SetUp();
  }
};

TEST_F(GlesScreenshotTest, OpenGlEsDrawsTheSamePicture) {
  ASSERT_TRUE(ctx->IsGles());
  MakeShape("Box", Vec3(0, 0, 0), Unlit(Color(1, 0, 0, 1)));
  Image img = Frame();
  EXPECT_TRUE(ColorNear(At(img, Vec3(0, 0, 0)), 255, 0, 0));
  EXPECT_TRUE(ColorNear(img.At(2, 2), 0, 0, 255));
}

}  // namespace
}  // namespace engine::test

namespace engine::test {
namespace {

TEST_F(ScreenshotTest, WorldTextDrawsInItsColourAndParticlesShow) {
  RenderSettings::SetSkybox(nullptr);
  cam->backgroundColor = Color(0, 0, 0, 1);
  GameObject* go = GameObject::Create("Label");
  auto* label = go->AddComponent<WorldText>();
  label->SetText("MMMM");
  label->fontSize = 30;
  label->color = Color(0, 1, 0, 1);
  Image img = Frame();
  // Counts pixels that are strongly green with little red, which leaves out dim edge pixels. The
  // limit of 30 is kept low so that the test does not depend on exact glyph shapes.
  int green = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) green += img.At(x, y)[1] > 200 && img.At(x, y)[0] < 60;
  EXPECT_GT(green, 30) << "the label's pixels are green";

  // Hides the label so that it cannot cover the centre, where the particle is checked.
  go->SetActive(false);
  GameObject* fx = GameObject::Create("Fx");
  auto* ps = fx->AddComponent<ParticleSystem>();
  // With no speed the particle stays at the emitter, which is at the centre of the view. Its large
  // size and the disabled fade keep the middle pixel close to full red after the frame.
  ps->startSpeed = 0;
  ps->startSize = 3;
  ps->fadeOut = false;
  ps->startColor = Color(1, 0, 0, 1);
  ps->burstCount = 1;
  ps->Play();
  img = Frame();
  EXPECT_GT(img.At(width_ / 2, height_ / 2)[0], 200) << "a soft dot at the emitter";
}

}  // namespace
}  // namespace engine::test
