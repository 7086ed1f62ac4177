/*
 * Turns runs of text, sprites and breaks into positioned quads inside a rectangle. Build flattens
 * the runs into items with advances, splits the items into lines, measures each line and finally
 * places the quads from the top line down. Font metrics are in baked pixels, so each stage scales
 * them by the item's size over the bake size. Lines refer to items by index, so the item list must
 * not change once splitting has begun.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>

#include "engine/render/Font.h"
#include "engine/ui/Sprite.h"

namespace engine::ui {

std::vector<uint32_t> DecodeUtf8(std::string_view s) {
  std::vector<uint32_t> out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length; 0 marks a stray continuation byte or an invalid lead.
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    bool ok = len > 0 && i + static_cast<size_t>(len) <= s.size();
    for (int k = 1; ok && k < len; ++k) {
      const unsigned char cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      if ((cc & 0xC0) != 0x80) ok = false;
      // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes (3 << 6) | 0x29 =
      // 0xE9.
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      // Skips a single byte so decoding can pick up at the next valid lead; a three-byte sequence
      // cut after two bytes gives two replacement characters.
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<size_t>(len);
  }
  return out;
}

namespace {

struct Item {
  enum class Kind { Glyph, Sprite, Break } kind;
  uint32_t codepoint = 0;
  const Sprite* sprite = nullptr;
  float size = 0;
  float advance = 0;
};

struct Line {
  // The break or space that ended the line sits at end itself, outside the range, and the next
  // line starts right after it.
  size_t first = 0, end = 0;  // items [first, end)
  float width = 0;
  float ascent = 0, descent = 0, gap = 0;
};

}  // namespace

void TextLayout::Build(const std::vector<RichTextRun>& runs, const TextLayoutSettings& st) {
  // Cleared before the font check, so a missing font leaves an empty layout and not the previous
  // one.
  quads_.clear();
  lineCount_ = 0;
  size_ = Vec2(0.0f);
  if (!st.font) return;
  const Font& font = *st.font;
  const float bake = font.bakePixels();

  // Flatten the runs into items with their advances.
  std::vector<Item> items;
  for (const RichTextRun& r : runs) {
    const float s = r.size / bake;
    switch (r.kind) {
      case RichTextRun::Kind::LineBreak:
        items.push_back({Item::Kind::Break, 0, nullptr, r.size, 0});
        break;
      case RichTextRun::Kind::Sprite: {
        const Sprite* sp = st.sprites && r.sprite >= 0 && static_cast<size_t>(r.sprite) < st.sprites->size()
                               ? (*st.sprites)[static_cast<size_t>(r.sprite)].get()
                               : nullptr;
        if (!sp) break;
        const float h = (font.ascent() + font.descent()) * s;
        // The extra 0.05 of the size is padding, half on each side; at size 40 that is 1 unit left
        // and 1 right.
        items.push_back({Item::Kind::Sprite, 0, sp, r.size, h * sp->aspect() + 0.05f * r.size});
        break;
      }
      case RichTextRun::Kind::Text:
        for (uint32_t cp : DecodeUtf8(r.text)) {
          const Font::Glyph* g = font.Find(cp);
          items.push_back({Item::Kind::Glyph, cp, nullptr, r.size, g ? g->advance * s : 0.0f});
        }
        break;
    }
  }

  // Break into lines.
  std::vector<Line> lines;
  const float maxWidth = st.rect.size.x;
  Line line;
  size_t lastSpace = SIZE_MAX;
  auto finish = [&](size_t end, size_t next) {
    line.end = end;
    lines.push_back(line);
    line = Line{};
    line.first = next;
    lastSpace = SIZE_MAX;
  };
  for (size_t i = 0; i < items.size(); ++i) {
    const Item& it = items[i];
    if (it.kind == Item::Kind::Break) {
      finish(i, i + 1);
      continue;
    }
    // A word with no space before it on its line has nowhere to break and runs past maxWidth.
    if (st.wordWrap && it.codepoint != ' ' && lastSpace != SIZE_MAX && line.width + it.advance > maxWidth) {
      // Wrap after the last space: the space stays at the end of the old line and takes no width there.
      line.width = 0;
      for (size_t k = line.first; k < lastSpace; ++k) line.width += items[k].advance;
      const size_t resume = lastSpace + 1;
      finish(lastSpace, resume);
      // The part of the word already passed moves to the new line. With letters 20 wide, a space
      // 10 wide and a limit of 100, "aaa bbb" overflows at the second b: the old line ends at
      // width 60 and the new one starts with 20 for the first b.
      for (size_t k = resume; k < i; ++k) line.width += items[k].advance;
    }
    if (it.codepoint == ' ' && it.kind == Item::Kind::Glyph) lastSpace = i;
    line.width += it.advance;
  }
  line.end = items.size();
  // The last line is added even when empty, so empty input counts as one line and a trailing break
  // opens another.
  lines.push_back(line);

  // Vertical metrics of each line from the largest size on it (an empty line uses its break's size).
  float total = 0;
  for (size_t li = 0; li < lines.size(); ++li) {
    Line& l = lines[li];
    float biggest = 0;
    for (size_t k = l.first; k < l.end; ++k) biggest = std::max(biggest, items[k].size);
    if (biggest == 0) {
      if (l.end < items.size())
        biggest = items[l.end].size;
      else if (!runs.empty())
        biggest = runs.back().size;
    }
    const float s = biggest / bake;
    l.ascent = font.ascent() * s;
    l.descent = font.descent() * s;
    l.gap = font.lineGap() * s;
    const float height = (l.ascent + l.descent + (li + 1 < lines.size() ? l.gap : 0.0f));
    // The gap and lineSpacing apply only between lines. Two lines with ascent 30, descent 10, gap
    // 4 and spacing 1.5 come to 44 * 1.5 + 40 = 106.
    total += li + 1 < lines.size() ? height * st.lineSpacing : height;
    size_.x = std::max(size_.x, l.width);
  }
  size_.y = total;
  lineCount_ = static_cast<int>(lines.size());

  // Relies on the TextAnchor values running row by row from the top, left to right: value 5 is row
  // 1, column 2, the middle right.
  const int col = static_cast<int>(st.alignment) % 3;
  const int row = static_cast<int>(st.alignment) / 3;
  const Rect& r = st.rect;
  // The y axis points up, so top is the upper edge of the text block and decreases from line to
  // line.
  float top = row == 0 ? r.max().y : row == 1 ? r.center().y + total * 0.5f : r.min.y + total;

  for (size_t li = 0; li < lines.size(); ++li) {
    const Line& l = lines[li];
    const float baseline = top - l.ascent;
    float x = col == 0 ? r.min.x : col == 1 ? r.center().x - l.width * 0.5f : r.max().x - l.width;
    for (size_t k = l.first; k < l.end; ++k) {
      const Item& it = items[k];
      const float s = it.size / bake;
      if (it.kind == Item::Kind::Sprite) {
        const float h = (font.ascent() + font.descent()) * s;
        const float w = h * it.sprite->aspect();
        // The icon spans the full ascent and descent of its own size, on the baseline it shares
        // with the line's text.
        const float bottom = baseline - font.descent() * s;
        TextQuad q;
        q.texture = it.sprite->texture();
        q.min = Vec2(x + 0.025f * it.size, bottom);
        q.max = Vec2(x + 0.025f * it.size + w, bottom + h);
        q.uv0 = it.sprite->uvMin();
        q.uv1 = it.sprite->uvMax();
        q.sprite = true;
        quads_.push_back(q);
      } else if (const Font::Glyph* g = font.Find(it.codepoint); g && g->size.x > 0 && g->size.y > 0) {
        TextQuad q;
        q.texture = font.atlas();
        const float left = x + g->offset.x * s;
        const float qtop = baseline - g->offset.y * s;
        q.min = Vec2(left, qtop - g->size.y * s);
        q.max = Vec2(left + g->size.x * s, qtop);
        q.uv0 = g->uvMin;
        q.uv1 = g->uvMax;
        quads_.push_back(q);
      }
      x += it.advance;
    }
    // Must be the same step as in the total above, or centred and bottom-aligned blocks would be
    // misplaced.
    top -= (l.ascent + l.descent + l.gap) * st.lineSpacing;
  }
}

}  // namespace engine::ui
