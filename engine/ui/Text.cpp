/*
 * Draws a label by turning its string into runs, laying them out and emitting one quad per glyph
 * or inline sprite. Layout and Build both go through Relayout, which redoes the work only when an
 * input differs from the stored key. Setters and field changes therefore need no invalidation
 * call. Outline and colour are applied while drawing and do not affect the layout.
 */
#include "engine/ui/Text.h"

#include "engine/core/Fields.h"
#include "engine/render/Font.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiMeshBuilder.h"

namespace engine::ui {

SAWDASH_REGISTER_COMPONENT(Text);

Text::Text() {
  // A label does not stop fingers from reaching the play field unless asked to.
  raycastTarget = false;
}

void Text::SetText(std::string text) { text_ = std::move(text); }

std::shared_ptr<Font> Text::ResolvedFont() const {
  // The path is remembered even when loading fails, so a bad file name falls back to the default
  // font once instead of being loaded again on every call.
  if (!font_ || fontPath_ != font) {
    fontPath_ = font;
    font_ = font.empty() ? nullptr : Font::Load(font);
    if (!font_) font_ = Font::Default();
  }
  return font_;
}

// A new layout input must be added both to this comparison and to Key, or changing it will leave
// the old layout in place.
void Text::Relayout(const Rect& rect) {
  // Compared in place: building a key every frame would copy the strings of every label.
  if (key_.text == text_ && key_.font == font && key_.sprites == sprites && key_.fontSize == fontSize &&
      key_.lineSpacing == lineSpacing && key_.alignment == alignment && key_.wordWrap == wordWrap &&
      key_.richText == richText && key_.rectMin == rect.min && key_.rectSize == rect.size)
    return;
  key_ = Key{text_, font, sprites, fontSize, lineSpacing, alignment, wordWrap, richText, rect.min, rect.size};
  spriteSet_.clear();
  // Names that are not found stay in the set as null, so the later indices keep their meaning. The
  // set also keeps the sprites alive while the layout's quads point at their textures.
  for (const std::string& name : sprites) spriteSet_.push_back(Sprite::Find(name));
  const int spriteCount = static_cast<int>(spriteSet_.size());
  std::vector<RichTextRun> runs;
  if (richText) {
    runs = RichText::Parse(text_, fontSize, spriteCount);
  } else {
    // Plain text still breaks lines at '\n'.
    runs = RichText::Parse("", fontSize);
    size_t start = 0;
    // Runs one step past the end to flush the last piece: "a\nb" gives text "a", a break, then
    // text "b".
    for (size_t i = 0; i <= text_.size(); ++i) {
      if (i < text_.size() && text_[i] != '\n') continue;
      if (i > start) runs.push_back({RichTextRun::Kind::Text, text_.substr(start, i - start), fontSize, -1});
      if (i < text_.size()) runs.push_back({RichTextRun::Kind::LineBreak, {}, fontSize, -1});
      start = i + 1;
    }
  }
  TextLayoutSettings st;
  const std::shared_ptr<Font> f = ResolvedFont();
  st.font = f.get();
  st.sprites = &spriteSet_;
  st.rect = rect;
  st.alignment = alignment;
  st.lineSpacing = lineSpacing;
  st.wordWrap = wordWrap;
  layout_.Build(runs, st);
}

const TextLayout& Text::Layout() {
  Relayout(RectTransform::RectOf(transform()));
  return layout_;
}

std::string Text::PlainText() const {
  // Passes the same sprite count as Relayout, so both accept the same sprite tags.
  return richText ? RichText::PlainText(text_, static_cast<int>(sprites.size())) : text_;
}

void Text::Build(UiMeshBuilder& out, const Rect& rect, const Color& color) {
  Relayout(rect);
  // Icons keep their own colours and take only the label's alpha, so they fade together with it.
  const Color spriteColor(1.0f, 1.0f, 1.0f, color.w);
  if (outlineWidth > 0.0f) {
    // The rim: the glyphs drawn eight times around their place, under the glyphs themselves.
    const Color rim(outlineColor.x, outlineColor.y, outlineColor.z, outlineColor.w * color.w);
    // 0.7071 is about 1/√2, which puts the diagonal copies at the same distance as the straight
    // ones: a width of 4 gives offsets of about 2.83.
    const float w = outlineWidth, d = outlineWidth * 0.7071f;
    const Vec2 offsets[] = {{w, 0}, {-w, 0}, {0, w}, {0, -w}, {d, d}, {-d, d}, {d, -d}, {-d, -d}};
    // All rims are finished before any glyph is drawn; otherwise the rim of one letter would cover
    // its neighbour.
    for (const Vec2& o : offsets)
      for (const TextQuad& q : layout_.quads()) {
        if (q.sprite) continue;
        out.SetTexture(q.texture);
        out.Quad(q.min + o, q.max + o, q.uv0, q.uv1, rim);
      }
  }
  for (const TextQuad& q : layout_.quads()) {
    out.SetTexture(q.texture);
    out.Quad(q.min, q.max, q.uv0, q.uv1, q.sprite ? spriteColor : color);
  }
}

void Text::Fields(FieldVisitor& v) {
  Graphic::Fields(v);
  v("text", text_);
  v("fontSize", fontSize);
  v("alignment", alignment);
  v("lineSpacing", lineSpacing);
  v("wordWrap", wordWrap);
  v("richText", richText);
  v("sprites", sprites);
  v("font", font);
  v("outlineWidth", outlineWidth);
  v("outlineColor", outlineColor);
}

}  // namespace engine::ui
