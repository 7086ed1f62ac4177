#pragma once
// Text: a label. Its text may carry the rich-text tags of RichText (sizes,
// inline sprites such as the coin icon, line breaks); with `richText` off the
// text shows as written. The layout is kept until the text, a size, the
// alignment or the rectangle changes, so tweening the label's scale or
// position never touches it.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"

namespace engine {
class Font;
}

namespace engine::ui {

class Sprite;

class Text final : public Graphic {
  SAWDASH_COMPONENT(Text)
 public:
  Text();

  const std::string& text() const { return text_; }
  void SetText(std::string text);

  /// Height of a line's characters in canvas units (ascent + descent).
  float fontSize = 48.0f;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  float lineSpacing = 1.0f;
  bool wordWrap = false;
  bool richText = true;
  /// Sprite names by <sprite=N> index; the coin icon is sprite 0 by default.
  std::vector<std::string> sprites{"Coin"};
  /// A font file; empty for the default interface font.
  std::string font;
  /// Width of a dark rim drawn around the glyphs, in canvas units (0: none),
  /// so a label reads over any background. Inline sprites get none.
  float outlineWidth = 0.0f;
  /// Colour of the rim; its alpha is multiplied by the label's.
  Color outlineColor{0.0f, 0.0f, 0.0f, 1.0f};

  /// The font used (the default one unless `font` names a readable file).
  std::shared_ptr<Font> ResolvedFont() const;
  /// The laid-out text for the element's current rectangle.
  const TextLayout& Layout();
  /// The text with tags removed (what the player reads).
  std::string PlainText() const;

  void Build(UiMeshBuilder& out, const Rect& rect, const Color& color) override;
  void Fields(FieldVisitor& v) override;

 private:
  void Relayout(const Rect& rect);

  std::string text_;
  TextLayout layout_;
  // What the cached layout was made from.
  struct Key {
    std::string text, font;
    std::vector<std::string> sprites;
    float fontSize = -1, lineSpacing = 0;
    TextAnchor alignment{};
    bool wordWrap = false, richText = false;
    Vec2 rectMin{0.0f}, rectSize{-1.0f};
  } key_;
  mutable std::shared_ptr<Font> font_;
  mutable std::string fontPath_;
  std::vector<std::shared_ptr<Sprite>> spriteSet_;
};

}  // namespace engine::ui
