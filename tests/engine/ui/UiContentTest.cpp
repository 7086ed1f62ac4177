// Interface trees come from content files: every field a designer sets must
// load, and copies (the pooled coin icons) must keep them.
#include <gtest/gtest.h>

#include "engine/content/ContentLoader.h"
#include "engine/core/Instantiate.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiFixture.h"

namespace engine::ui::test {

class UiContentTest : public UiFixture {};

TEST_F(UiContentTest, CanvasTreeLoadsFromASceneFile) {
  // The slider's fillRect names HUD/Bar/Fill, a child listed after the slider itself, so a
  // reference must also work when its target comes later in the file. In this raw string the \n
  // stays two characters, and the JSON parser turns it into a line break.
  const std::string scene = R"({"objects": [{
    "name": "HUD", "components": [{"type": "Canvas", "sortingOrder": 3}],
    "children": [
      {"name": "Coins", "position": [-40, -60, 0],
       "components": [{"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
                       "sizeDelta": [300, 100]},
                      {"type": "Image", "color": "#202020c0", "sprite": "Coin", "preserveAspect": true}],
       "children": [{"name": "CoinText",
                     "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                                     "sizeDelta": [0, 0]},
                                    {"type": "Text", "text": "CASH:\n10<sprite=0>", "fontSize": 60,
                                     "alignment": 5, "color": "#ffffff"}]}]},
      {"name": "Bar",
       "components": [{"type": "RectTransform", "sizeDelta": [400, 40]}, {"type": "Image"},
                      {"type": "Slider", "fillRect": {"ref": "HUD/Bar/Fill"}, "value": 0.25, "interactable": false}],
       "children": [{"name": "Fill", "components": [{"type": "RectTransform", "sizeDelta": [0, 0]}, {"type": "Image"}]}]},
      {"name": "Start", "position": [0, -600, 0],
       "components": [{"type": "RectTransform", "sizeDelta": [500, 160]}, {"type": "Image", "sprite": "RoundedRect", "imageType": 1, "pixelsPerUnit": 0.5},
                      {"type": "Button"}]}
    ]}]})";
  ContentErrors errors;
  ASSERT_TRUE(ContentLoader::LoadSceneText(scene, "hud.json", rt_.activeScene(), &errors))
      << (errors.messages.empty() ? "" : errors.messages.front());
  // One frame runs before positions and sizes are read.
  rt_.Frame(1 / 60.f);

  GameObject* coins = GameObject::Find("Coins");
  ASSERT_TRUE(coins);
  // A content position is the offset from the anchor: 40 left of and 60 below the top-right corner.
  EXPECT_FLOAT_EQ(coins->transform()->position().x, 540 - 40);
  EXPECT_FLOAT_EQ(coins->transform()->position().y, 960 - 60);
  auto* img = coins->GetComponent<Image>();
  EXPECT_EQ(img->sprite(), Sprite::Coin());
  // The last two hex digits are the alpha: c0 is 192, and 192 / 255 is about 0.753.
  EXPECT_NEAR(img->color.w, 0.75f, 0.01f);
  auto* text = GameObject::Find("CoinText")->GetComponent<Text>();
  EXPECT_EQ(text->text(), "CASH:\n10<sprite=0>");
  // Alignment is stored as a number that counts row by row from the upper left: 5 is row 1, column
  // 2.
  EXPECT_EQ(text->alignment, TextAnchor::MiddleRight);
  EXPECT_EQ(text->Layout().lineCount(), 2);

  auto* slider = GameObject::Find("Bar")->GetComponent<Slider>();
  EXPECT_FLOAT_EQ(slider->value(), 0.25f);
  EXPECT_FALSE(slider->interactable());
  // A quarter of the 400-unit bar is 100. The fill follows the value even though the slider is not
  // interactable.
  EXPECT_NEAR(RectTransform::RectOf(slider->fillRect->transform()).size.x, 100.0f, 1e-3f);

  auto* startImage = GameObject::Find("Start")->GetComponent<Image>();
  EXPECT_EQ(startImage->type, Image::Type::Sliced);
  EXPECT_FLOAT_EQ(startImage->pixelsPerUnit, 0.5f);
  auto* start = GameObject::Find("Start")->GetComponent<Button>();
  int clicks = 0;
  start->onClick.Add(this, [&] { ++clicks; });
  // Px turns canvas point (0, -600) into screen pixel (540, 1560), the middle of the button. The
  // events go straight to the event system, so no frame is needed between press and release.
  EventSystem::Current().PointerDown(Px({0, -600}));
  EventSystem::Current().PointerUp(Px({0, -600}));
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiContentTest, CopiesOfAnIconKeepSpriteColourAndPlace) {
  GameObject* coin = Element("CoinIcon", {100, 200}, {60, 60});
  auto* img = coin->AddComponent<Image>();
  img->SetSprite("Coin");
  img->color = Color(1, 1, 1, 0.5f);
  // Every copy is taken from the same original, so a copy step that altered its source would show
  // up on the next pass.
  for (int i = 0; i < 3; ++i) {
    GameObject* copy = Instantiate(coin, canvas->transform());
    auto* ci = copy->GetComponent<Image>();
    EXPECT_EQ(ci->sprite(), Sprite::Coin());
    EXPECT_FLOAT_EQ(ci->color.w, 0.5f);
    // The copy gets the same parent as the original, so keeping its local offset also keeps its
    // place at x = 100.
    EXPECT_FLOAT_EQ(copy->transform()->position().x, 100);
    EXPECT_FLOAT_EQ(copy->GetComponent<RectTransform>()->size().x, 60);
  }
}

}  // namespace engine::ui::test
