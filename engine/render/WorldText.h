#pragma once
// WorldText: a text label in the 3D scene (the level labels over characters).
// The text lies in the object's local XY plane, centred on its origin, and
// reads correctly to a camera looking along the object's +Z; game code turns
// it to face away from the camera, or `billboard` does that at draw time.
//
// Rich-text tags: <size=N> … </size> (N in the units of fontSize),
// <color=#rrggbb[aa]> … </color>, <sprite=N> (the inline coin icon); <b>,
// <i> and unknown tags are dropped. The label's colour is the renderer's
// `color`. A line of fontSize 10 is 1 world unit tall at characterSize 0.1.
#include <string>
#include <vector>

#include "engine/render/Renderer.h"

namespace engine {

class WorldText final : public Renderer {
  SAWDASH_COMPONENT(WorldText)
 public:
  enum class Alignment { Left, Center, Right };

  float fontSize = 10.0f;
  float characterSize = 0.1f;
  Alignment alignment = Alignment::Center;
  bool billboard = false;

  const std::string& text() const { return text_; }
  void SetText(std::string text);

  /// One piece of laid-out text: a glyph or the icon.
  struct Run {
    std::string text;
    float size;
    Color color;
    bool icon;
  };
  /// The text split into runs by its tags (plain text gives one run).
  static std::vector<Run> Parse(const std::string& text, float baseSize);
  /// The text without its tags ("<size=5>Lv</size>12" → "Lv12").
  static std::string PlainText(const std::string& text);
  /// Size of the label in local units (0 × 0 without a font).
  Vec2 LocalSize() const;

  void Collect(RenderQueue& queue) override;
  Bounds worldBounds() const override;
  void Fields(FieldVisitor& v) override;

 private:
  std::string text_;
};

}  // namespace engine
