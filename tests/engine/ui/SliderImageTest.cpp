/*
 * Checks sliders by their value, the placing of their parts and their change events, and images by
 * the vertices and draw commands they add to the UI mesh. The slider fixture builds a track with a
 * fill and a handle and records each reported value, so a test can see both the final state and
 * which changes were announced. Values come from code or from pointer drags. The image tests
 * change one property at a time and rebuild the mesh directly, without running a frame.
 */
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"

#include "engine/render/Texture.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiSystem.h"
#include "tests/engine/ui/UiFixture.h"

namespace engine::ui::test {

class SliderTest : public UiFixture {
 protected:
  SliderTest() {
    GameObject* go = Element("Slider", {0, 0}, {400, 40});
    go->AddComponent<Image>();
    // The fill starts with no size of its own; the slider gives it its extent once it is set as
    // fillRect.
    GameObject* fill = Element("Fill", {0, 0}, {0, 0}, go->transform());
    fill->AddComponent<Image>();
    GameObject* handle = Element("Handle", {0, 0}, {40, 60}, go->transform());
    handle->AddComponent<Image>();
    slider = go->AddComponent<Slider>();
    slider->fillRect = fill->GetComponent<RectTransform>();
    slider->handleRect = handle->GetComponent<RectTransform>();
    // Recording each value, not just a count, lets tests check that a repeated value sends no
    // event.
    slider->onValueChanged.Add(this, [this](float v) { changes.push_back(v); });
  }
  // This rect is in the fill's own space, so a canvas edge is found by adding the fill's position
  // to it.
  Rect FillRect() { return RectTransform::RectOf(slider->fillRect->transform()); }
  Vec2 HandleAt() { return Vec2(slider->handleRect->transform()->position()); }

  Slider* slider = nullptr;
  std::vector<float> changes;
};

TEST_F(SliderTest, ValueIsClampedAndMovesTheFillAndTheHandle) {
  struct Case {
    float set, value, fillWidth, handleX;
  } cases[] = {{0.25f, 0.25f, 100, -100},
               {1.5f, 1, 400, 200},
               {-1, 0, 0, -200},
               {NAN, 0, 0, -200},
               {0.5f, 0.5f, 200, 0}};
  // The track runs from -200 to 200, so a value v gives a fill 400 * v wide and a handle at -200 +
  // 400 * v: 0.25 gives 100 and -100. Not-a-number counts as 0, and since the value is already 0
  // from the case before, it adds nothing to the recorded changes.
  for (const Case& c : cases) {
    slider->SetValue(c.set);
    EXPECT_FLOAT_EQ(slider->value(), c.value);
    EXPECT_NEAR(FillRect().size.x, c.fillWidth, 1e-3f);
    EXPECT_NEAR(HandleAt().x, c.handleX, 1e-3f);
  }
  EXPECT_EQ(changes, (std::vector<float>{0.25f, 1, 0, 0.5f}));  // no event when the value stays
}

TEST_F(SliderTest, ReversedAndVerticalDirections) {
  slider->direction = SliderDirection::RightToLeft;
  slider->SetValue(0.25f);
  // The fill now runs from the right edge (x = 200) inwards.
  EXPECT_NEAR(slider->fillRect->transform()->position().x + FillRect().max().x, 200.0f, 1e-3f);
  EXPECT_NEAR(FillRect().size.x, 100.0f, 1e-3f);
  slider->direction = SliderDirection::BottomToTop;
  slider->SetValue(0.5f);
  // Half of the track's height of 40. The width below must return to the full 400, though the
  // horizontal direction had left it at 100.
  EXPECT_NEAR(FillRect().size.y, 20.0f, 1e-3f);
  EXPECT_NEAR(FillRect().size.x, 400.0f, 1e-3f);
}

// The fill and handle are references: destroyed ones are left alone, and a
// slider destroyed mid-drag ends the drag.
TEST_F(SliderTest, DestroyedPartsOrSliderMidDragAreSafe) {
  auto& events = EventSystem::Current();
  // The press alone already sets a value: (-100 + 200) / 400 = 0.25, the first entry in the
  // changes checked at the end.
  events.PointerDown(Px({-100, 0}));
  rt_.DestroyImmediate(slider->fillRect->gameObject());
  rt_.DestroyImmediate(slider->handleRect->gameObject());
  rt_.Frame(1.0f / 60.0f);
  // The drag goes on without its parts, since the track alone is enough to turn x = 100 into 300 /
  // 400 = 0.75.
  events.PointerMove(Px({100, 0}));
  EXPECT_NEAR(slider->value(), 0.75f, 1e-4f);
  slider->SetValue(0.1f);
  rt_.DestroyImmediate(slider->gameObject());
  rt_.Frame(1.0f / 60.0f);
  // The slider was destroyed with the pointer still down, so this move must find no drag to
  // continue and add no fourth change.
  events.PointerMove(Px({150, 0}));
  events.PointerUp(Px({150, 0}));
  EXPECT_EQ(events.pressed(), nullptr);
  EXPECT_EQ(changes, (std::vector<float>{0.25f, 0.75f, 0.1f}));
}

TEST_F(SliderTest, DraggingSetsTheValueWhenInteractable) {
  auto& events = EventSystem::Current();
  events.PointerDown(Px({-100, 0}));
  EXPECT_NEAR(slider->value(), 0.25f, 1e-4f);
  events.PointerMove(Px({100, 300}));  // off the bar vertically still follows along x
  EXPECT_NEAR(slider->value(), 0.75f, 1e-4f);
  // Far past the right end the position would give 2.75, which is clamped to 1.
  events.PointerMove(Px({900, 0}));
  EXPECT_FLOAT_EQ(slider->value(), 1.0f);
  events.PointerUp(Px({900, 0}));
  // After the release this point, which would mean 0, must no longer move the slider.
  events.PointerMove(Px({-200, 0}));
  EXPECT_FLOAT_EQ(slider->value(), 1.0f);

  slider->SetInteractable(false);
  // On an interactable slider this press would set 50 / 400 = 0.125.
  events.PointerDown(Px({-150, 0}));
  events.PointerMove(Px({-150, 0}));
  events.PointerUp(Px({-150, 0}));
  EXPECT_FLOAT_EQ(slider->value(), 1.0f);
  slider->SetValue(0.3f);  // code still sets a bar that the player cannot drag
  EXPECT_FLOAT_EQ(slider->value(), 0.3f);
}

class ImageTest : public UiFixture {};

TEST_F(ImageTest, EnabledFlagSwitchesDrawingOnly) {
  GameObject* go = Element("Joystick", {0, 0}, {200, 200});
  auto* img = go->AddComponent<Image>();
  Element("Handle", {0, 0}, {50, 50}, go->transform())->AddComponent<Image>();
  auto& ui = UiSystem::Current();
  // A plain image is one quad of two triangles, 6 vertices, so the panel and its child give 12.
  EXPECT_EQ(ui.BuildMesh().vertices().size(), 12u);
  img->SetEnabled(false);
  // The 6 left belong to the child: disabling an image hides neither its object nor what lies
  // below it.
  EXPECT_EQ(ui.BuildMesh().vertices().size(), 6u);
  EXPECT_TRUE(go->activeInHierarchy());
  img->SetEnabled(true);
  EXPECT_EQ(ui.BuildMesh().vertices().size(), 12u);
}

TEST_F(ImageTest, ColourAlphaAndGroupsFade) {
  GameObject* go = Element("Panel", {0, 0}, {200, 200});
  auto* img = go->AddComponent<Image>();
  img->color = Color(1, 0, 0, 0.5f);
  auto& ui = UiSystem::Current();
  EXPECT_FLOAT_EQ(ui.BuildMesh().vertices()[0].color.w, 0.5f);
  go->AddComponent<CanvasGroup>()->alpha = 0.5f;
  // The group's alpha multiplies the image's own: 0.5 * 0.5 = 0.25.
  EXPECT_FLOAT_EQ(ui.BuildMesh().vertices()[0].color.w, 0.25f);
  img->SetAlpha(0);
  // A fully transparent image is left out of the mesh altogether, not drawn with zero alpha.
  EXPECT_TRUE(ui.BuildMesh().vertices().empty());
}

TEST_F(ImageTest, SpritesByNameAndPreservedAspect) {
  auto tex = Texture::Solid(10, 20, 30, 255);
  std::vector<uint8_t> px(40 * 20 * 4, 255);
  auto wide = Sprite::Create("TestWide", Texture::Create(40, 20, px.data()));
  GameObject* go = Element("Pic", {0, 0}, {200, 200});
  auto* img = go->AddComponent<Image>();
  img->SetSprite("TestWide");
  EXPECT_EQ(img->sprite(), wide);
  img->preserveAspect = true;
  auto& ui = UiSystem::Current();
  const auto& v = ui.BuildMesh().vertices();
  ASSERT_EQ(v.size(), 6u);
  EXPECT_NEAR(v[1].pos.x - v[0].pos.x, 200, 1e-3f);  // 2:1 inside a square: full width, half height
  EXPECT_NEAR(v[2].pos.y - v[1].pos.y, 100, 1e-3f);
  // mesh() reads the result of the last build without building again.
  EXPECT_EQ(ui.mesh().commands()[0].texture, wide->texture());
  img->SetSprite("NoSuchSprite");
  EXPECT_EQ(img->sprite(), nullptr);
  // An unknown name clears the sprite, but the image still draws, now without a texture.
  EXPECT_EQ(ui.BuildMesh().commands()[0].texture, nullptr);
  ASSERT_TRUE(Sprite::Find("Coin"));
  ASSERT_TRUE(Sprite::Find("Circle"));
}

TEST_F(ImageTest, SlicedImageKeepsItsCornersAtAnySize) {
  auto* img = Element("Panel", {0, 0}, {400, 200})->AddComponent<Image>();
  img->SetSprite("RoundedRect");
  img->type = Image::Type::Sliced;
  auto& ui = UiSystem::Current();
  const auto& v = ui.BuildMesh().vertices();
  ASSERT_EQ(v.size(), 9u * 6u);
  // Quad 0 is the bottom-left corner: 26 units square, its texture the sprite's corner.
  // Vertices per quad: top left, top right, bottom right, top left, bottom right, bottom left (screen y
  // down).
  EXPECT_NEAR(v[1].pos.x - v[0].pos.x, 26.0f, 1e-3f);
  EXPECT_NEAR(v[2].pos.y - v[1].pos.y, 26.0f, 1e-3f);
  // Vertex 5 is the bottom left, where v is 1 because texture v grows downwards.
  EXPECT_NEAR(v[5].uv.x, 0.0f, 1e-6f);
  EXPECT_NEAR(v[5].uv.y, 1.0f, 1e-6f);
  EXPECT_NEAR(v[1].uv.x, 26.0f / 64.0f, 1e-6f);
  // Quad 4 is the middle, stretched over what the corners leave.
  EXPECT_NEAR(v[4 * 6 + 1].pos.x - v[4 * 6].pos.x, 400.0f - 52.0f, 1e-3f);
  // Smaller than its two borders: the corners shrink together and the middle vanishes.
  img->rectTransform()->sizeDelta = Vec2(26, 400);
  const auto& w = ui.BuildMesh().vertices();
  // A width of 26 holds half of the two 26-unit borders, so each shrinks to 13. The middle column
  // is then empty, and its three quads are dropped from the nine.
  EXPECT_EQ(w.size(), 6u * 6u);
  EXPECT_NEAR(w[1].pos.x - w[0].pos.x, 13.0f, 1e-3f);
  // Two sprite pixels to a unit halve the corners.
  img->rectTransform()->sizeDelta = Vec2(400, 200);
  img->pixelsPerUnit = 2.0f;
  EXPECT_NEAR(ui.BuildMesh().vertices()[1].pos.x - ui.mesh().vertices()[0].pos.x, 13.0f, 1e-3f);
}

}  // namespace engine::ui::test
