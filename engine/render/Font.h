#pragma once
// Font: a glyph atlas of printable ASCII baked from a TrueType file with
// stb_truetype, plus one inline icon (a coin disc, the "<sprite=0>" of
// labels). The default font is DejaVu Sans Bold (fonts-dejavu-core), or the
// file named by $SAWDASH_FONT. Without a font file Default() is nullptr and
// text draws nothing (its state is kept).
//
// Metrics are in atlas pixels at bakeSize(); scale them by size / bakeSize().
#include <array>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Math.h"

namespace engine {

class Texture;

class Font {
 public:
  struct Glyph {
    Vec2 uv0{0.0f}, uv1{0.0f};  ///< atlas corners (top left, bottom right)
    Vec2 offset{0.0f};          ///< top-left corner from the pen on the baseline (y down)
    Vec2 size{0.0f};            ///< pixels
    float advance = 0;
  };

  /// The shared default font (loaded once), or nullptr.
  static Font* Default();
  /// Loads a font file; nullptr (with a warning naming the file) when unusable.
  static std::unique_ptr<Font> Load(const std::filesystem::path& file, float bakeSize = 48.0f);

  float bakeSize() const { return bakeSize_; }
  float ascent() const { return ascent_; }
  float lineHeight() const { return lineHeight_; }
  /// The glyph of a character; unknown characters give '?'.
  const Glyph& GetGlyph(char c) const;
  /// The inline icon (a disc).
  const Glyph& icon() const { return icon_; }
  const std::shared_ptr<Texture>& atlas() const { return atlas_; }
  /// Width in pixels at bakeSize of one line of plain text.
  float MeasureLine(const std::string& text) const;

 private:
  Font() = default;
  float bakeSize_ = 48;
  float ascent_ = 0;
  float lineHeight_ = 0;
  std::array<Glyph, 95> glyphs_{};
  Glyph icon_;
  std::shared_ptr<Texture> atlas_;
};

}  // namespace engine
