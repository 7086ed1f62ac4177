/*
 * Exercises how a string becomes drawable text, from loading a font, through lines and quads, to
 * the vertices of the interface mesh. Label puts a Text component on an element at the canvas
 * centre, and most tests then read the result from Layout(). Quad positions are relative to the
 * centre of the rectangle, with y pointing up. Several tests change a public field such as
 * alignment, wordWrap or richText after SetText, so the next Layout() has to reflect it. The scale
 * tests run frames on the fixture's runtime instead and compare the mesh vertices before and
 * after.
 */
#include "engine/ui/Text.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Font.h"
#include "engine/render/Texture.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiSystem.h"
#include "tests/engine/ui/UiFixture.h"

namespace engine::ui::test {

class TextTest : public UiFixture {
 protected:
  Text* Label(const std::string& s, Vec2 size = {600, 300}, float fontSize = 40) {
    auto* t = Element("Label", {0, 0}, size)->AddComponent<Text>();
    t->fontSize = fontSize;
    t->SetText(s);
    return t;
  }
  static int SpriteQuads(const TextLayout& l) {
    int n = 0;
    for (const auto& q : l.quads()) n += q.sprite ? 1 : 0;
    return n;
  }
};

TEST_F(TextTest, DefaultFontHasTheInterfaceCharacters) {
  auto font = Font::Default();
  ASSERT_TRUE(font);
  ASSERT_NE(font->atlas(), nullptr);
  for (char32_t c : std::u32string(U"AZaz09:.+-%/?$ \u00e9\u20ac"))
    EXPECT_TRUE(font->HasGlyph(c)) << uint32_t(c);
  // U+4E2D is a Chinese character outside the interface set. Find never signals this by itself,
  // because it hands back the '?' glyph, so HasGlyph is the way to tell a real glyph from the
  // fallback.
  EXPECT_FALSE(font->HasGlyph(0x4E2D));
  EXPECT_EQ(font->Find(0x4E2D), font->Find('?'));  // unknown characters show as '?'
  // The same font carries the coin icon of world labels, in rows of its own below every glyph.
  const Font::Glyph* icon = font->icon();
  ASSERT_NE(icon, nullptr);
  EXPECT_GT(icon->advance, 0.0f);
  EXPECT_LE(icon->uvMax.y, 1.0f);
  for (char32_t c : std::u32string(U"Agjy|\u00e9"))
    EXPECT_LE(font->Find(c)->uvMax.y, icon->uvMin.y) << uint32_t(c);
  // Descent counts as a positive length here: added to the ascent it gives the baked pixel height,
  // to within one pixel.
  EXPECT_NEAR(font->ascent() + font->descent(), font->bakePixels(), 1.0f);
}

TEST_F(TextTest, MissingFontFileWarnsAndFallsBack) {
  LogCapture log;
  EXPECT_EQ(Font::Load("/nonexistent/font.ttf"), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Warning, "Font: cannot read font file /nonexistent/font.ttf"), 1);
  Text* t = Label("abc");
  t->font = "/nonexistent/font.ttf";
  EXPECT_EQ(t->ResolvedFont(), Font::Default());
  EXPECT_EQ(t->Layout().quads().size(), 3u);
  // Data that is no font gives a null pointer and a warning that carries the name passed in, so
  // the caller has to handle null.
  auto notAFont = Font::FromMemory({1, 2, 3, 4}, "junk.ttf");
  EXPECT_EQ(notAFont, nullptr);
  EXPECT_EQ(log.CountContaining("junk.ttf is not a TrueType font"), 1);
}

// A font file cut short (a broken copy): its tables run past the end, where
// the font reader used to read, and crash. Any cut is refused with a warning.
TEST_F(TextTest, TruncatedFontFileWarnsAndFallsBack) {
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::vector<unsigned char> whole((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
  // An absent file reads as an empty vector. Stopping here keeps whole.size() - 100 below from
  // wrapping around, and makes sure that a tenth of the file is still longer than the 2000-byte
  // cut.
  ASSERT_GT(whole.size(), 100000u) << "the system font the interface uses";
  LogCapture log;
  int refused = 0;
  for (size_t cut : {size_t(2), size_t(12), size_t(300), size_t(2000), whole.size() / 10, whole.size() / 2,
                     whole.size() - 100}) {
    const std::vector<unsigned char> part(whole.begin(), whole.begin() + static_cast<long>(cut));
    // The comparison adds 1 for each refused cut, so all seven must come back null to reach 7.
    refused += Font::FromMemory(part, "cut.ttf", 32.0f) == nullptr;
  }
  EXPECT_EQ(refused, 7);
  EXPECT_EQ(log.CountContaining("cut.ttf is not a TrueType font"), 7);
  // The uncut bytes load, which shows that the refusals above come from the cut and not from this
  // font.
  EXPECT_NE(Font::FromMemory(whole, "whole.ttf", 32.0f), nullptr);
}

TEST_F(TextTest, CoinLabelHasTwoLinesAndTheCoinIcon) {
  Text* t = Label("CASH:\n10<sprite=0>");
  const TextLayout& l = t->Layout();
  EXPECT_EQ(l.lineCount(), 2);
  // Five quads for "CASH:", two for "10" and one for the icon. The line break produces no quad.
  EXPECT_EQ(l.quads().size(), 5u + 2u + 1u);
  EXPECT_EQ(SpriteQuads(l), 1);
  const TextQuad& coin = l.quads().back();
  EXPECT_EQ(coin.texture, Sprite::Coin()->texture());
  // The icon sits on the second line, after the digits, about one line high.
  const TextQuad& zero = l.quads()[l.quads().size() - 2];
  EXPECT_GT(coin.min.x, zero.min.x);
  EXPECT_NEAR(coin.max.y - coin.min.y, 40.0f, 1.0f);
  EXPECT_LT(coin.max.y, l.quads().front().min.y + 10.0f);
  // The three bytes are U+FFFC, the object replacement character: in plain text a sprite tag
  // counts as one placeholder character.
  EXPECT_EQ(t->PlainText(), "CASH:\n10\xEF\xBF\xBC");
}

TEST_F(TextTest, SizeTagMakesSmallerGlyphs) {
  Text* t = Label("<size=20>Lv</size>7");
  const auto& q = t->Layout().quads();
  ASSERT_EQ(q.size(), 3u);
  const float smallL = q[0].max.y - q[0].min.y;
  const float big7 = q[2].max.y - q[2].min.y;
  // The sizes are 40 and 20, a ratio of 2. The factor 1.5 leaves room for "L" and "7" differing in
  // shape.
  EXPECT_GT(big7, smallL * 1.5f);
  // Glyphs share a baseline: the bottoms of "L" and "7" line up.
  EXPECT_NEAR(q[0].min.y, q[2].min.y, 1.5f);
}

TEST_F(TextTest, MalformedTagsAreDrawnAsText) {
  Text* t = Label("<size=x>7");
  EXPECT_EQ(t->Layout().quads().size(), 9u);  // all nine characters drawn
  t->SetText("<sprite=4>");                   // the set has one sprite
  EXPECT_EQ(SpriteQuads(t->Layout()), 0);
  // An index outside the set makes the whole tag literal: "<sprite=4>" is ten characters, hence
  // ten quads.
  EXPECT_EQ(t->Layout().quads().size(), 10u);
}

TEST_F(TextTest, OddTextsLayOutWithoutTrouble) {
  // The byte strings are invalid UTF-8: stray bytes, then a three-byte sequence that ends after
  // two. The size tags try zero and a huge percentage, where a division or an overflow would show
  // up as a non-finite corner.
  const char* texts[] = {"",
                         "\n\n\n",
                         ("\xff\xfe\x80"  // split so that the escape stops before "abc"
                          "abc"),
                         "<size=0>zero</size>x",
                         "<size=100000%>big",
                         "<sprite=0><sprite=0><sprite=0>",
                         "a\tb",
                         "\xe2\x82"};
  Text* t = Label("");
  t->wordWrap = true;
  for (const char* s : texts) {
    t->SetText(s);
    const TextLayout& l = t->Layout();
    for (const TextQuad& q : l.quads()) {
      ASSERT_TRUE(std::isfinite(q.min.x) && std::isfinite(q.min.y) && std::isfinite(q.max.x) &&
                  std::isfinite(q.max.y))
          << s;
      // Equality is allowed because a glyph of size zero has no width.
      EXPECT_LE(q.min.x, q.max.x) << s;
    }
    EXPECT_GE(l.lineCount(), 1) << s;
  }
  t->SetText("\n\n\n");
  // Three breaks separate four lines, all empty, so lines are counted even where nothing is drawn.
  EXPECT_EQ(t->Layout().lineCount(), 4);
  EXPECT_TRUE(t->Layout().quads().empty());
}

TEST_F(TextTest, AlignmentPlacesTheLinesInTheRectangle) {
  Text* t = Label("Hi", {600, 300});
  struct Case {
    TextAnchor a;
    int col, row;
  } cases[] = {
      {TextAnchor::UpperLeft, 0, 0}, {TextAnchor::MiddleCenter, 1, 1}, {TextAnchor::LowerRight, 2, 2}};
  for (const Case& c : cases) {
    t->alignment = c.a;
    const TextLayout& l = t->Layout();
    // The bounds start inside out, so the first quad replaces them. With no quads they would stay
    // at 1e9 and fail the checks below.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const auto& q : l.quads()) {
      minX = std::min(minX, q.min.x), maxX = std::max(maxX, q.max.x);
      minY = std::min(minY, q.min.y), maxY = std::max(maxY, q.max.y);
    }
    // The 600 by 300 rectangle is centred on the origin, so its edges lie at -300 and 300 across
    // and at -150 and 150 upwards; row 0 is the top.
    if (c.col == 0) {
      EXPECT_NEAR(minX, -300, 6);
    }
    if (c.col == 1) {
      EXPECT_NEAR((minX + maxX) / 2, 0, 6);
    }
    if (c.col == 2) {
      EXPECT_NEAR(maxX, 300, 6);
    }
    if (c.row == 0) {
      EXPECT_NEAR(maxY, 150, 12);
    }
    if (c.row == 1) {
      EXPECT_NEAR((minY + maxY) / 2, 0, 12);
    }
    if (c.row == 2) {
      EXPECT_NEAR(minY, -150, 12);
    }
  }
}

TEST_F(TextTest, WordWrapBreaksAtSpaces) {
  Text* t = Label("one two three four five six", {250, 600});
  EXPECT_EQ(t->Layout().lineCount(), 1);
  // Without wrapping the line runs past the 250 units of the rectangle instead of being cut.
  EXPECT_GT(t->Layout().size().x, 250);
  t->wordWrap = true;
  const TextLayout& l = t->Layout();
  EXPECT_GT(l.lineCount(), 2);
  EXPECT_LE(l.size().x, 250);
  // A single word longer than the line stays whole.
  t->SetText("Supercalifragilistic");
  EXPECT_EQ(t->Layout().lineCount(), 1);
}

TEST_F(TextTest, TextSurvivesTweeningItsScale) {
  Text* t = Label("<size=20>Lv</size>12");
  rt_.Frame(1 / 60.f);
  // This has to be a copy, because the frames below change the mesh. "Lv12" gives four quads of
  // six vertices, 24 in all.
  const std::vector<Vertex2D> before = UiSystem::Current().mesh().vertices();
  ASSERT_EQ(before.size(), 4u * 6u);
  // A pop-in: scale from 0 to 1 over a few frames, as the tween library drives it.
  for (int i = 0; i <= 10; ++i) {
    // The first pass uses scale 0, which flattens every quad to a point. The quads must still be
    // there, with finite positions, for the text to grow back.
    const float s = i / 10.0f;
    t->transform()->SetLocalScale(Vec3(s, s, 1));
    rt_.Frame(1 / 60.f);
    EXPECT_EQ(t->text(), "<size=20>Lv</size>12");
    EXPECT_EQ(t->Layout().quads().size(), 4u);
    for (const Vertex2D& v : UiSystem::Current().mesh().vertices())
      ASSERT_TRUE(std::isfinite(v.pos.x) && std::isfinite(v.pos.y));
  }
  const std::vector<Vertex2D>& after = UiSystem::Current().mesh().vertices();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_NEAR(after[i].pos.x, before[i].pos.x, 1e-3f);
    EXPECT_NEAR(after[i].pos.y, before[i].pos.y, 1e-3f);
  }
  // At half scale the glyphs are half as far from the centre.
  t->transform()->SetLocalScale(Vec3(0.5f, 0.5f, 1));
  rt_.Frame(1 / 60.f);
  // 540 is the centre of the 1080-pixel screen, where the label sits. A vertex at 500 would move
  // to 520 at half scale.
  EXPECT_NEAR(UiSystem::Current().mesh().vertices()[0].pos.x - 540, (before[0].pos.x - 540) * 0.5f, 1e-3f);
}

TEST_F(TextTest, TextSurvivesAScaleTweenOfTheTweenLibrary) {
  using engine::tween::Ease;
  using engine::tween::Tweens;
  Text* t = Label("TOTAL:\n30<sprite=0>");
  rt_.Frame(1 / 60.f);
  const std::vector<Vertex2D> before = UiSystem::Current().mesh().vertices();
  // The result panels pulse a label: scale 1.3, then back to 1 with an out-bounce.
  t->transform()->SetLocalScale(Vec3(1.3f));
  Tweens::Scale(t->transform(), 1.0f, 0.3f).SetEase(Ease::OutBounce);
  // The tween lasts 0.3 seconds, or 18 frames, so 30 frames run past its end and the scale can be
  // compared with exactly 1. The size check on each pass also keeps the index loop below within
  // bounds.
  for (int i = 0; i < 30; ++i) {
    rt_.Frame(1 / 60.f);
    ASSERT_EQ(t->text(), "TOTAL:\n30<sprite=0>");
    ASSERT_EQ(UiSystem::Current().mesh().vertices().size(), before.size());
  }
  EXPECT_FLOAT_EQ(t->transform()->localScale().x, 1.0f);
  const std::vector<Vertex2D>& after = UiSystem::Current().mesh().vertices();
  for (size_t i = 0; i < after.size(); ++i) EXPECT_NEAR(after[i].pos.x, before[i].pos.x, 1e-3f);
}

TEST_F(TextTest, PlainTextModeShowsTagsAsWritten) {
  Text* t = Label("<size=5>a\nb");
  t->richText = false;
  EXPECT_EQ(t->Layout().lineCount(), 2);
  // The eight characters of the tag plus "a" and "b" make ten quads. The line break still splits
  // the text with richText off.
  EXPECT_EQ(t->Layout().quads().size(), 10u);
  EXPECT_EQ(t->PlainText(), "<size=5>a\nb");
}

}  // namespace engine::ui::test
