/*
 * Checks how label markup is split into runs of text, sprites and line breaks, each with the font
 * size in force. Expected lists are built with three short helpers and compared whole, so the
 * order, sizes and sprite indices all count. Tags that don't parse must come back as the text they
 * were written as. A final test feeds generated strings to the parser and checks rules that hold
 * for any input instead of exact results.
 */
#include "engine/ui/RichText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace engine::ui::test {

using Kind = RichTextRun::Kind;
using Runs = std::vector<RichTextRun>;

// The last field is the sprite index, and -1 marks a run that isn't a sprite.
RichTextRun T(std::string text, float size) { return {Kind::Text, std::move(text), size, -1}; }
RichTextRun S(int index, float size) { return {Kind::Sprite, {}, size, index}; }
RichTextRun Br(float size) { return {Kind::LineBreak, {}, size, -1}; }

TEST(RichTextTest, TheGamesLabels) {
  EXPECT_EQ(RichText::Parse("<size=5>Lv</size>7", 10), (Runs{T("Lv", 5), T("7", 10)}));
  EXPECT_EQ(RichText::Parse("CASH:\n10<sprite=0>", 40),
            (Runs{T("CASH:", 40), Br(40), T("10", 40), S(0, 40)}));
  EXPECT_EQ(RichText::Parse("Loading\n...", 40), (Runs{T("Loading", 40), Br(40), T("...", 40)}));
  EXPECT_EQ(RichText::Parse("+1<sprite=0>", 40), (Runs{T("+1", 40), S(0, 40)}));
}

TEST(RichTextTest, SizeForms) {
  struct Case {
    const char* text;
    float size;
  } cases[] = {
      {"<size=5>a", 5},   {"<size=5.5>a", 5.5f},  {"<size=50%>a", 20},
      {"<size=+4>a", 44}, {"<size=-4>a", 36},     {"<size=-90>a", 0},
      {"<SIZE=5>a", 5},   {"<size=\"12\">a", 12}, {"<size = 5 >a", 5},
  };
  // Relative forms start from the base size 40: 50% gives 20 and +4 gives 44. With -90 the sum
  // would be -50, and the result stops at 0.
  for (const Case& c : cases) EXPECT_EQ(RichText::Parse(c.text, 40), (Runs{T("a", c.size)})) << c.text;
}

TEST(RichTextTest, SizesNestAndCloseInOrder) {
  // A percentage applies to the enclosing size, not the base: 50% of 40 is 20, and 50% of that is
  // 10. Each closing tag goes back one level.
  EXPECT_EQ(RichText::Parse("a<size=50%>b<size=50%>c</size>d</size>e", 40),
            (Runs{T("a", 40), T("b", 20), T("c", 10), T("d", 20), T("e", 40)}));
  // An unclosed size runs to the end; a break takes the size in force.
  EXPECT_EQ(RichText::Parse("<size=8>a<br>b", 40), (Runs{T("a", 8), Br(8), T("b", 8)}));
}

TEST(RichTextTest, MalformedTagsShowAsPlainText) {
  const char* cases[] = {
      "<size=abc>x", "<size=>x",     "<size=5x", "</size>x",    "<sprite=a>x", "<sprite=-1>x",
      "<bold>x",     "<>x",          "a<b",      "<size=5%%>x", "x<",          "<size=5<size=6>",
      "<sprite>x",   "<sprite=1.5>", "<<",       "<size=-5x>",
  };
  // Any run that isn't text adds a "#", so a malformed tag wrongly taken for a sprite or a break
  // fails the comparison.
  for (const char* text : cases) {
    const Runs runs = RichText::Parse(text, 40);
    std::string shown;
    for (const auto& r : runs) {
      if (r.kind == Kind::Text)
        shown += r.text;
      else
        shown += "#";
    }
    // Everything that is not a well-formed tag survives as written.
    if (std::string(text) == "<size=5<size=6>") {
      // The second tag is complete and is consumed, while the unfinished one before it stays as
      // text.
      EXPECT_EQ(shown, "<size=5") << text;
    } else {
      EXPECT_EQ(shown, text) << text;
    }
  }
}

TEST(RichTextTest, SpritesBeyondTheSetAreText) {
  // The third argument is the number of sprites available: with 1 only index 0 exists, with 2
  // index 1 is the last valid one.
  EXPECT_EQ(RichText::Parse("<sprite=1>", 40, 1), (Runs{T("<sprite=1>", 40)}));
  EXPECT_EQ(RichText::Parse("<sprite=1>", 40, 2), (Runs{S(1, 40)}));
  EXPECT_EQ(RichText::Parse("<sprite index=0>", 40, 1), (Runs{S(0, 40)}));
}

TEST(RichTextTest, LineBreakForms) {
  // The pair \r\n makes one break, not two, and a lone \r also counts.
  EXPECT_EQ(
      RichText::Parse("a\r\nb\rc<br>d<br/>e", 10),
      (Runs{T("a", 10), Br(10), T("b", 10), Br(10), T("c", 10), Br(10), T("d", 10), Br(10), T("e", 10)}));
  EXPECT_EQ(RichText::Parse("", 10), Runs{});
}

TEST(RichTextTest, PlainTextIsWhatThePlayerReads) {
  EXPECT_EQ(RichText::PlainText("<size=5>Lv</size>7"), "Lv7");
  // The icon leaves a three-byte placeholder in the plain text, and the line break stays as it is.
  EXPECT_EQ(RichText::PlainText("CASH:\n10<sprite=0>"), "CASH:\n10\xEF\xBF\xBC");
  EXPECT_EQ(RichText::PlainText("<size=x>7"), "<size=x>7");
}

}  // namespace engine::ui::test

namespace engine::ui::test {

// Texts from content files can hold anything: parsing never fails, keeps every
// character that is not part of a tag, and never makes a negative size.
TEST(RichTextTest, ArbitraryInputIsSafe) {
  const std::string alphabet = "<>/=size%+-.0123456789 \n\rabSPRITE\"'br";
  // The fixed seed gives the same strings on every run, so a failure can be repeated.
  uint32_t seed = 12345;
  // The multiplication wraps at 32 bits; the shift drops the low bits, which repeat soonest in
  // this kind of generator.
  auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
  for (int i = 0; i < 3000; ++i) {
    std::string s;
    // Lengths run from 0 to 39, so empty input is covered as well.
    const int len = static_cast<int>(next() % 40);
    for (int k = 0; k < len; ++k) s += alphabet[next() % alphabet.size()];
    if (next() % 8 == 0) s += static_cast<char>(next() % 256);  // stray bytes, invalid UTF-8
    const Runs runs = RichText::Parse(s, 40, 1);
    size_t textChars = 0;
    for (const auto& r : runs) {
      EXPECT_GE(r.size, 0.0f) << s;
      EXPECT_TRUE(std::isfinite(r.size)) << s;
      if (r.kind == Kind::Text) {
        EXPECT_FALSE(r.text.empty()) << s;
        textChars += r.text.size();
      }
      if (r.kind == Kind::Sprite) {
        // One sprite was allowed in the call above, so any other index should have stayed text.
        EXPECT_EQ(r.sprite, 0) << s;
      }
    }
    // Tags and breaks can only take characters away, so the text can't outgrow the input.
    EXPECT_LE(textChars, s.size()) << s;
    if (s.find('<') == std::string::npos) {
      // Without tags the text is the input less its line breaks.
      std::string expected;
      for (char c : s)
        if (c != '\n' && c != '\r') expected += c;
      std::string shown;
      for (const auto& r : runs)
        if (r.kind == Kind::Text) shown += r.text;
      EXPECT_EQ(shown, expected);
    }
  }
}

}  // namespace engine::ui::test
