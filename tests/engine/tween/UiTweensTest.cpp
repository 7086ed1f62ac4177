// Interface alpha and colour tweens, on the real interface components.
#include "engine/tween/UiTweens.h"

#include <gtest/gtest.h>

#include "TweenFixture.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

namespace engine::tween::test {
namespace {

class UiTweensTest : public TweenFixture {
 protected:
  // These initialisers use rt, which already exists because the base class is constructed before
  // the members of this one.
  ui::Image* image = rt.CreateObject("panel", nullptr)->AddComponent<ui::Image>();
  ui::CanvasGroup* group = rt.CreateObject("group", nullptr)->AddComponent<ui::CanvasGroup>();
};

TEST_F(UiTweensTest, FadeAnImagesAlphaLeavesItsColour) {
  image->color = Color(0.2f, 0.4f, 0.6f, 0.0f);
  UiTweens::Fade(image, 0.5f, 0.25f).SetEase(Ease::Linear);
  Frames(1);
  EXPECT_FLOAT_EQ(image->alpha(), 0.25f);
  Frames(1);
  EXPECT_EQ(image->color, Color(0.2f, 0.4f, 0.6f, 0.5f));
}

TEST_F(UiTweensTest, FadeACanvasGroupOnRealTime) {
  Time::SetTimeScale(0.2f);
  // Two frames are 0.25 s of real time but only 0.05 s of scaled time, so a fade on the game clock
  // would still be near its beginning.
  UiTweens::Fade(group, 0.0f, 0.25f).SetUnscaled();
  Frames(2);
  EXPECT_FLOAT_EQ(group->alpha, 0.0f);
}

TEST_F(UiTweensTest, ColourTweensEveryChannel) {
  UiTweens::Color(image, Color(1, 0, 0, 0.5f), 0.5f).SetEase(Ease::Linear);
  Frames(2);
  // Halfway from opaque white, the image's initial colour, to the target.
  EXPECT_EQ(image->color, Color(1, 0.5f, 0.5f, 0.75f));
}

TEST_F(UiTweensTest, TweensBelongToTheirComponent) {
  UiTweens::Fade(image, 0, 1);
  UiTweens::Color(image, Color(0), 1);
  UiTweens::Fade(group, 0, 1);
  EXPECT_TRUE(Tweens::IsTweening(image));
  // Kill returns how many tweens it ended, here the fade and the colour. The group's tween is
  // untouched until its component is destroyed, and the next update drops it.
  EXPECT_EQ(Tweens::Kill(image), 2);
  EXPECT_TRUE(Tweens::IsTweening(group));
  rt.DestroyImmediate(group);
  Frames(1);
  EXPECT_EQ(Tweens::TweenCount(), 0);
  EXPECT_FALSE(UiTweens::Fade(static_cast<ui::Graphic*>(nullptr), 1, 1).IsActive());
}

}  // namespace
}  // namespace engine::tween::test
