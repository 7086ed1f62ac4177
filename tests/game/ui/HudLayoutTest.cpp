// The start screen's layout on the shipped canvas: the stage caption and the
// coin counter show every character inside their plates (STAGE 10 and a
// four-digit balance, and more), and the AD badge of an upgrade button sits
// in its corner without covering the title.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tests/game/ui/GameplayFixture.h"

namespace Norvel::test {
namespace {

using engine::Vec2;

struct Box {
  Vec2 min{1e9f}, max{-1e9f};
  void Add(Vec2 p) {
    min = glm::min(min, p);
    max = glm::max(max, p);
  }
  bool Inside(const Box& outer) const {
    return min.x >= outer.min.x && min.y >= outer.min.y && max.x <= outer.max.x && max.y <= outer.max.y;
  }
  bool Overlaps(const Box& o) const {
    return min.x < o.max.x && max.x > o.min.x && min.y < o.max.y && max.y > o.min.y;
  }
};

std::string Describe(const Box& b) {
  return "(" + std::to_string(b.min.x) + ", " + std::to_string(b.min.y) + ")-(" + std::to_string(b.max.x) +
         ", " + std::to_string(b.max.y) + ")";
}

// The canvas rectangle of an element.
Box RectOf(engine::Transform* t) {
  const engine::ui::Rect r = engine::ui::RectTransform::RectOf(t);
  const engine::Mat4 m = engine::ui::RectTransform::LocalToCanvas(t);
  Box b;
  for (Vec2 c : {r.min, r.min + r.size, Vec2(r.min.x, r.min.y + r.size.y), Vec2(r.min.x + r.size.x, r.min.y)})
    b.Add(Vec2(m * engine::Vec4(c, 0, 1)));
  return b;
}

// The canvas box of the characters a label draws.
Box InkOf(engine::ui::Text* label) {
  const engine::Mat4 m = engine::ui::RectTransform::LocalToCanvas(label->transform());
  Box b;
  for (const auto& q : label->Layout().quads()) {
    b.Add(Vec2(m * engine::Vec4(q.min, 0, 1)));
    b.Add(Vec2(m * engine::Vec4(q.max, 0, 1)));
  }
  return b;
}

class HudLayoutTest : public GameplayFixture {
 protected:
  void Open(int level, int coins) {
    engine::Prefs::SetInt(StoredKeys::kVirtualLevel.name, level);
    engine::Prefs::SetInt(StoredKeys::kCoins.name, coins);
    Load();
    RunFor(2.5f);  // the transition is over and every pop has settled
  }
  engine::Transform* Node(const char* path) {
    engine::Transform* t = ui().transform()->Find(path);
    EXPECT_NE(t, nullptr) << path;
    return t;
  }
};

TEST_F(HudLayoutTest, TheStageCaptionAndTheCoinsShowEveryCharacterOnTheirPlates) {
  for (int coins : {1234, 99999, 1234567}) {
    SCOPED_TRACE(coins);
    Open(10, coins);
    ASSERT_EQ(ui().levelText->PlainText(), "STAGE 10");
    const Box plate = RectOf(Node("HUD/LevelProgress/Plate"));
    const Box caption = InkOf(ui().levelText.get());
    EXPECT_TRUE(caption.Inside(plate)) << Describe(caption) << " outside " << Describe(plate);
    for (auto& dot : ui().levelIndicators) {
      const Box d = RectOf(dot->transform());
      EXPECT_TRUE(d.Inside(plate)) << dot->gameObject()->name();
    }

    // The counter: every digit on the counter's plate, none under the icon.
    const Box counter = RectOf(Node("HUD/CoinContainer/Counter"));
    const Box icon = RectOf(Node("HUD/CoinContainer/Counter/CoinIcon"));
    ASSERT_EQ(ui().coinText->PlainText(), std::to_string(coins));
    const Box digits = InkOf(ui().coinText.get());
    EXPECT_TRUE(digits.Inside(counter)) << Describe(digits) << " outside " << Describe(counter);
    EXPECT_FALSE(digits.Overlaps(icon)) << Describe(digits) << " under the icon " << Describe(icon);
    // The caption's plate and the counter do not overlap either.
    EXPECT_FALSE(plate.Overlaps(counter));
    // The labels carry a dark rim so that they read over snow.
    EXPECT_GT(ui().levelText->outlineWidth, 0.0f);
    EXPECT_GT(ui().coinText->outlineWidth, 0.0f);
  }
}

TEST_F(HudLayoutTest, TheAdBadgeSitsInTheButtonsCornerAndLeavesTheTitleFree) {
  Open(0, 0);  // nothing affordable: the rewarded-video badges show
  struct Upgrade {
    engine::ui::Button* button;
    engine::ui::Button* badge;
  };
  const Upgrade upgrades[] = {
      {ui().upgradeStartLevelButton.get(), ui().upgradeStartLevelAdButton.get()},
      {ui().upgradeOfflineIncomeButton.get(), ui().upgradeOfflineIncomeAdButton.get()}};
  for (const Upgrade& u : upgrades) {
    SCOPED_TRACE(u.button->gameObject()->name());
    ASSERT_TRUE(u.badge->gameObject()->activeInHierarchy());
    const Box button = RectOf(u.button->transform());
    const Box badge = RectOf(u.badge->transform());
    auto* title = u.button->transform()->Find("Title")->GetComponent<engine::ui::Text>();
    ASSERT_NE(title, nullptr);
    const Box ink = InkOf(title);
    EXPECT_FALSE(badge.Overlaps(ink))
        << "the badge " << Describe(badge) << " covers the title " << Describe(ink);
    EXPECT_TRUE(ink.Inside(button)) << "the title fits its button";
    // The corner: the badge's middle is in the button's top-right quarter, on or over its edge.
    const Vec2 middle = (badge.min + badge.max) * 0.5f;
    EXPECT_GT(middle.x, (button.min.x + button.max.x) * 0.5f + (button.max.x - button.min.x) * 0.3f);
    EXPECT_GT(badge.max.y, button.max.y - 5.0f);
  }
}

}  // namespace
}  // namespace Norvel::test
