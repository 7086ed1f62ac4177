/*
 * Turns tagged text into textured quads, one for each drawn character or icon. Parse cuts the text
 * into runs of one size and colour, Layout gathers the runs into measured lines, and Collect
 * places the lines from the top down and writes their vertices. LocalSize measures through the
 * same Parse and Layout. Nothing is cached, so each of these calls parses the text again.
 */
#include "engine/render/WorldText.h"

#include <charconv>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Transform.h"
#include "engine/render/Font.h"
#include "engine/render/Material.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/Texture.h"

namespace engine {

SAWDASH_REGISTER_COMPONENT(WorldText);

namespace {
const Color kIconColor{1.0f, 0.82f, 0.1f, 1.0f};

// Writes out only when every digit pair is valid, so on failure the caller keeps the colour it
// had. Six digits leave alpha at 1.
bool ParseHexColor(std::string_view s, Color& out) {
  if (s.empty() || s[0] != '#') return false;
  s.remove_prefix(1);
  if (s.size() != 6 && s.size() != 8) return false;
  float c[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < s.size() / 2; ++i) {
    unsigned v = 0;
    auto [p, ec] = std::from_chars(s.data() + i * 2, s.data() + i * 2 + 2, v, 16);
    // Without the end check, a pair such as "1g" would pass as 1.
    if (ec != std::errc() || p != s.data() + i * 2 + 2) return false;
    c[i] = static_cast<float>(v) / 255.0f;
  }
  out = Color(c[0], c[1], c[2], c[3]);
  return true;
}

// The run pointers lead into the vector given to Layout, which must outlive the lines and not
// change meanwhile.
struct Line {
  std::vector<const WorldText::Run*> runs;
  float width = 0;   // pixels at bake size × run scale
  float height = 0;  // tallest run's line height
};
}  // namespace

void WorldText::SetText(std::string text) { text_ = std::move(text); }

// Sizes and colours are stacks whose bottom entry is the default. Characters collect in pending,
// and flush emits them with the current tops, so it must run before a tag changes a stack. With
// base 10, "Lv<size=5>3</size>" gives "Lv" at 10 and "3" at 5. Empty text gives no runs.
std::vector<WorldText::Run> WorldText::Parse(const std::string& text, float baseSize) {
  std::vector<Run> runs;
  std::vector<float> sizes{baseSize};
  std::vector<Color> colors{Color(1.0f)};
  std::string pending;
  auto flush = [&] {
    if (!pending.empty()) runs.push_back({pending, sizes.back(), colors.back(), false});
    pending.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A '<' with no '>' after it is ordinary text.
    const size_t close = c == '<' ? text.find('>', i) : std::string::npos;
    if (close == std::string::npos) {
      if (c == '\n') {
        flush();
        // A break is a run of its own, which Layout looks for; its size gives an empty line its
        // height.
        runs.push_back({"\n", sizes.back(), colors.back(), false});
      } else {
        pending += c;
      }
      continue;
    }
    const std::string_view tag(text.data() + i + 1, close - i - 1);
    flush();
    if (tag.starts_with("size=")) {
      float v = baseSize;
      std::string_view num = tag.substr(5);
      bool percent = !num.empty() && num.back() == '%';
      if (percent) num.remove_suffix(1);
      auto [p, ec] = std::from_chars(num.data(), num.data() + num.size(), v);
      // A percentage is of baseSize, not of the enclosing size: "50%" with base 10 gives 5. A bad
      // number repeats the current size, so that its closing tag does not pop an outer one.
      if (ec == std::errc() && v > 0)
        sizes.push_back(percent ? baseSize * v / 100.0f : v);
      else
        sizes.push_back(sizes.back());
    } else if (tag == "/size") {
      // The bottom entry stays, so a stray closing tag cannot empty the stack that back() reads.
      if (sizes.size() > 1) sizes.pop_back();
    } else if (tag.starts_with("color=")) {
      Color col = colors.back();
      // The result can be ignored: a bad colour leaves col as the current one, and pushing it
      // keeps the tags paired.
      ParseHexColor(tag.substr(6), col);
      colors.push_back(col);
    } else if (tag == "/color") {
      if (colors.size() > 1) colors.pop_back();
    } else if (tag.starts_with("sprite")) {
      runs.push_back({"", sizes.back(), kIconColor, true});
    }
    i = close;
  }
  flush();
  return runs;
}

std::string WorldText::PlainText(const std::string& text) {
  std::string out;
  for (const Run& r : Parse(text, 10.0f))
    if (!r.icon) out += r.text;
  return out;
}

namespace {
// Starts with one line, so even no runs give a line, of height 0. A line without runs takes its
// height from the break that ends it; after a final break the last line adds no height.
std::vector<Line> Layout(const std::vector<WorldText::Run>& runs, const Font& font) {
  std::vector<Line> lines(1);
  for (const WorldText::Run& r : runs) {
    if (r.text == "\n") {
      if (lines.back().height == 0) lines.back().height = font.lineHeight() * r.size;
      lines.emplace_back();
      continue;
    }
    Line& l = lines.back();
    l.runs.push_back(&r);
    l.width += (r.icon ? font.icon()->advance : font.MeasureLine(r.text)) * r.size;
    l.height = std::max(l.height, font.lineHeight() * r.size);
  }
  return lines;
}
}  // namespace

Vec2 WorldText::LocalSize() const {
  const std::shared_ptr<Font> font = Font::Default();
  if (!font->atlas()) return Vec2(0.0f);
  const auto runs = Parse(text_, fontSize);
  // Line heights contain lineHeight as a factor, which cancels here: size 10 at characterSize 0.1
  // gives 1 unit whatever the font's pixel size.
  const float unit = characterSize / font->lineHeight();  // local units per (pixel × size)
  Vec2 size(0.0f);
  for (const Line& l : Layout(runs, *font)) {
    size.x = std::max(size.x, l.width * unit);
    size.y += l.height * unit;
  }
  return size;
}

void WorldText::Collect(RenderQueue& queue) {
  const std::shared_ptr<Font> font = Font::Default();
  if (!font->atlas() || text_.empty()) return;
  const auto runs = Parse(text_, fontSize);
  const auto lines = Layout(runs, *font);
  // A run of size s draws glyphs s × characterSize / lineHeight local units per atlas pixel.
  const float unit = characterSize / font->lineHeight();
  float total = 0;
  for (const Line& l : lines) total += l.height;

  const Material* mat = materials_.empty() ? nullptr : materials_[0].get();
  const Color tint = (mat ? mat->color() : Color(1.0f)) * color;
  Mat4 model = transform()->localToWorldMatrix();
  if (billboard) {
    const CameraView& v = queue.view();
    const Vec3 s = transform()->lossyScale();
    // The camera's axes replace the object's rotation, while its scale and position are kept.
    model = Mat4(Vec4(v.right * s.x, 0), Vec4(v.up * s.y, 0), Vec4(v.forward * s.z, 0),
                 Vec4(transform()->position(), 1));
  }
  size_t glyphs = 0;
  // An upper limit, as the stream is sized before drawing: bytes of line breaks and characters the
  // font lacks count too. "a\nb" reserves 18 vertices, draws 12 and leaves 6 to fill at the end.
  for (const Run& r : runs) glyphs += r.icon ? 1 : r.text.size();
  StreamVertex* out = queue.AddStream(font->atlas(), glyphs * 6);
  StreamVertex* const begin = out;

  float y = total * 0.5f * unit;  // top of the block, local units (y up)
  for (const Line& l : lines) {
    const float lineTop = y;
    float x = alignment == Alignment::Left    ? 0.0f
              : alignment == Alignment::Right ? -l.width * unit
                                              : -l.width * 0.5f * unit;
    // Baseline: the line's top minus the tallest run's ascent.
    float maxSize = 0;
    // All runs of a line share the baseline of its largest, so small text stands level with big
    // text.
    for (const Run* r : l.runs) maxSize = std::max(maxSize, r->size);
    const float baseline = lineTop - font->ascent() * maxSize * unit;
    // Draws one glyph at x and moves x on by its advance. Glyph offsets and sizes count downwards
    // while local y points up, hence the subtractions; y0 is the top edge and goes with uvMin.y.
    auto quad = [&](const Font::Glyph& g, float size, const Color& c) {
      const float k = size * unit;
      const float x0 = x + g.offset.x * k, x1 = x0 + g.size.x * k;
      const float y0 = baseline - g.offset.y * k, y1 = y0 - g.size.y * k;
      const Vec3 a = Vec3(model * Vec4(x0, y1, 0, 1)), b = Vec3(model * Vec4(x1, y1, 0, 1));
      const Vec3 cc = Vec3(model * Vec4(x1, y0, 0, 1)), d = Vec3(model * Vec4(x0, y0, 0, 1));
      *out++ = {a, {g.uvMin.x, g.uvMax.y}, c};
      *out++ = {b, {g.uvMax.x, g.uvMax.y}, c};
      *out++ = {cc, {g.uvMax.x, g.uvMin.y}, c};
      *out++ = {a, {g.uvMin.x, g.uvMax.y}, c};
      *out++ = {cc, {g.uvMax.x, g.uvMin.y}, c};
      *out++ = {d, {g.uvMin.x, g.uvMin.y}, c};
      x += g.advance * k;
    };
    for (const Run* r : l.runs) {
      const Color c = r->color * tint;
      if (r->icon) {
        quad(*font->icon(), r->size, c);
        continue;
      }
      // Bytes, as the labels' texts are plain ASCII; anything else shows as '?'.
      for (char ch : r->text) {
        // Where char is signed, bytes from 0x80 up would be negative and pass the ASCII test. A
        // two-byte UTF-8 character shows as two '?'.
        const auto byte = static_cast<unsigned char>(ch);
        if (const Font::Glyph* g = font->Find(byte < 0x80 ? byte : '?')) quad(*g, r->size, c);
      }
    }
    y -= l.height * unit;
  }
  // Newlines take no quads: fill the rest with nothing (degenerate triangles).
  while (out < begin + glyphs * 6) *out++ = {Vec3(model[3]), Vec2(0.0f), Color(0.0f)};
}

Bounds WorldText::worldBounds() const {
  const Vec2 s = LocalSize() * 0.5f;
  const Mat4& m = transform()->localToWorldMatrix();
  Bounds b;
  b.min = b.max = Vec3(m * Vec4(-s.x, -s.y, 0, 1));
  b.Encapsulate(Vec3(m * Vec4(s.x, s.y, 0, 1)));
  return b;
}

void WorldText::Fields(FieldVisitor& v) {
  Renderer::Fields(v);
  v("text", text_);
  v("fontSize", fontSize);
  v("characterSize", characterSize);
  v("alignment", alignment);
  v("billboard", billboard);
}

}  // namespace engine
