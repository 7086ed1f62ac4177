#pragma once
// TextLayout: places the runs of a rich text in a rectangle — glyph quads from
// the font atlas and sprite quads — in the label's local units (y up). Lines
// break at '\n' and <br>, and with word wrap also at spaces where a line would
// grow wider than the rectangle. The layout depends only on the text, the
// sizes and the rectangle, never on the element's scale.
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/Rect.h"
#include "engine/ui/RichText.h"

namespace engine {
class Font;
class Texture;
}  // namespace engine

namespace engine::ui {

class Sprite;

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

struct TextQuad {
  const Texture* texture = nullptr;
  Vec2 min{0.0f}, max{0.0f};  ///< bottom left, top right
  Vec2 uv0{0.0f}, uv1{0.0f};  ///< top left, bottom right
  bool sprite = false;        ///< sprites keep their own colours (only the alpha applies)
};

struct TextLayoutSettings {
  const Font* font = nullptr;
  const std::vector<std::shared_ptr<Sprite>>* sprites = nullptr;
  Rect rect;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  float lineSpacing = 1.0f;  ///< multiplies the font's line height
  bool wordWrap = false;
};

class TextLayout {
 public:
  void Build(const std::vector<RichTextRun>& runs, const TextLayoutSettings& settings);

  const std::vector<TextQuad>& quads() const { return quads_; }
  int lineCount() const { return lineCount_; }
  /// Width of the widest line and height of all lines, in label units.
  Vec2 size() const { return size_; }

 private:
  std::vector<TextQuad> quads_;
  int lineCount_ = 0;
  Vec2 size_{0.0f};
};

/// Decodes UTF-8; invalid bytes become U+FFFD.
std::vector<uint32_t> DecodeUtf8(std::string_view text);

}  // namespace engine::ui
