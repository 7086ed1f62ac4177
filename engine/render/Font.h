#pragma once
// Font: a TrueType font baked into one glyph atlas at a fixed pixel size,
// used by the interface's labels and by the labels in the world; both scale
// the glyphs to their own size. Covers printable ASCII, Latin-1 and a few
// symbols (other characters show as '?'), plus one inline icon, the coin disc
// of "<sprite=0>" in world labels.
//
//   auto font = Font::Default();                 // DejaVu Sans Bold from the system fonts
//   if (const Font::Glyph* g = font->Find(U'A')) ...
//
// Metrics are in atlas pixels at bakePixels(); scale them by size / bakePixels().
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Texture;

class Font {
 public:
  /// One baked character, in pixels of the bake size (y down from the baseline).
  struct Glyph {
    Vec2 uvMin{0.0f}, uvMax{0.0f};  ///< top-left and bottom-right in the atlas
    Vec2 offset{0.0f};              ///< top-left corner of the quad from the pen position
    Vec2 size{0.0f};                ///< quad size
    float advance = 0;              ///< pen movement
  };

  /// Bakes the font file at `path`; nullptr (with a warning naming the file)
  /// when it cannot be read. Callers naming the same file share one atlas.
  static std::shared_ptr<Font> Load(const std::string& path, float bakePixels = 64.0f);
  /// Bakes a font from the bytes of a TrueType file; `name` names it in warnings.
  static std::shared_ptr<Font> FromMemory(std::vector<unsigned char> ttf, const std::string& name,
                                          float bakePixels = 64.0f);
  /// The game's font: $SAWDASH_FONT, the project's content/fonts/ui.ttf, or
  /// DejaVu Sans (Bold) from the system. When none can be read there is one
  /// warning and a font without glyphs: labels keep their text and draw nothing.
  static std::shared_ptr<Font> Default();

  const std::string& name() const { return name_; }
  /// The glyph of a code point, '?' for one the atlas does not have; nullptr
  /// only for a font without glyphs.
  const Glyph* Find(uint32_t codepoint) const;
  bool HasGlyph(uint32_t codepoint) const { return glyphs_.count(codepoint) != 0; }
  size_t GlyphCount() const { return glyphs_.size(); }
  /// The inline icon (a disc), or nullptr for a font without glyphs.
  const Glyph* icon() const { return atlas_ ? &icon_ : nullptr; }
  /// The atlas: white, the glyphs' coverage in alpha. Null for a font without glyphs.
  const Texture* atlas() const { return atlas_.get(); }

  /// The pixel size the atlas was baked at; metrics below are in those pixels.
  float bakePixels() const { return bakePixels_; }
  float ascent() const { return ascent_; }    ///< above the baseline (positive)
  float descent() const { return descent_; }  ///< below the baseline (positive)
  float lineGap() const { return lineGap_; }
  float lineHeight() const { return ascent_ + descent_ + lineGap_; }
  /// Width of one line of plain text (code points as bytes; '?' for the rest).
  float MeasureLine(const std::string& text) const;

 private:
  Font() = default;
  std::string name_;
  float bakePixels_ = 64.0f;
  float ascent_ = 0, descent_ = 0, lineGap_ = 0;
  std::unordered_map<uint32_t, Glyph> glyphs_;
  Glyph icon_;
  std::shared_ptr<Texture> atlas_;
};

}  // namespace engine
