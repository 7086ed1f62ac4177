/*
 * Bakes a fixed set of characters from a TrueType file into one texture and keeps, for each, its
 * place in the atlas and its metrics in bake pixels. Load and Default both read a file and hand
 * the bytes to FromMemory, which parses, packs, adds a round icon and creates the texture. Load
 * shares live fonts, while Default settles on one font for the whole run.
 */
#include "engine/render/Font.h"

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <utility>

#include "engine/core/Log.h"
#include "engine/render/FontFile.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

struct Range {
  int first, count;
};
// Printable ASCII, Latin-1, and the few symbols interface texts use (dashes,
// quotes, bullet, ellipsis, euro, arrows, multiplication sign).
constexpr Range kRanges[] = {{32, 95},    {160, 96},   {0x2013, 2}, {0x2018, 2}, {0x201C, 2},
                             {0x2022, 1}, {0x2026, 1}, {0x20AC, 1}, {0x2190, 4}};
// The inline icon's square below the glyphs, in atlas pixels.
constexpr int kIconSize = 56;

bool ReadFile(const std::filesystem::path& path, std::vector<unsigned char>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !out.empty();
}

}  // namespace

std::shared_ptr<Font> Font::Load(const std::string& path, float bakePixels) {
  // Labels naming the same file share one atlas.
  static std::map<std::pair<std::string, float>, std::weak_ptr<Font>> cache;
  // The size is part of the key because glyphs are baked at it. The cache holds weak pointers, so
  // a font goes when its last user does and is read again on the next request.
  const auto key = std::make_pair(path, bakePixels);
  if (auto it = cache.find(key); it != cache.end())
    if (auto f = it->second.lock()) return f;
  std::vector<unsigned char> bytes;
  if (!ReadFile(path, bytes)) {
    Log::Warningf("Font: cannot read font file {}", path);
    return nullptr;
  }
  auto font = FromMemory(std::move(bytes), path, bakePixels);
  if (font) cache[key] = font;
  return font;
}

std::shared_ptr<Font> Font::FromMemory(std::vector<unsigned char> ttf, const std::string& name,
                                       float bakePixels) {
  stbtt_fontinfo info;
  // Unless the tables check passes, offset is -1 and stb_truetype never parses the bytes.
  const int offset = FontTablesInside(ttf) ? stbtt_GetFontOffsetForIndex(ttf.data(), 0) : -1;
  if (offset < 0 || !stbtt_InitFont(&info, ttf.data(), offset)) {
    Log::Warningf("Font: {} is not a TrueType font", name);
    return nullptr;
  }
  auto font = std::shared_ptr<Font>(new Font());
  font->name_ = name;
  font->bakePixels_ = bakePixels > 4 ? bakePixels : 64.0f;

  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  // The scale maps ascent minus descent to the bake size, and stb gives descent as negative. With
  // 1900 and -500 units at 64 pixels, ascent_ is about 50.7 and descent_ 13.3, adding up to 64.
  const float scale = stbtt_ScaleForPixelHeight(&info, font->bakePixels_);
  font->ascent_ = ascent * scale;
  font->descent_ = -descent * scale;
  font->lineGap_ = gap * scale;

  // Grow the atlas until every range fits.
  std::vector<stbtt_packedchar> packed;
  std::vector<stbtt_pack_range> ranges;
  size_t total = 0;
  for (const Range& r : kRanges) total += static_cast<size_t>(r.count);
  packed.resize(total);
  std::vector<unsigned char> alpha;
  int w = 512, h = 512;
  bool ok = false;
  for (int attempt = 0; attempt < 4 && !ok; ++attempt) {
    alpha.assign(static_cast<size_t>(w) * h, 0);
    stbtt_pack_context pc;
    // One pixel of padding keeps neighbours from bleeding into a glyph when the texture is
    // filtered.
    if (!stbtt_PackBegin(&pc, alpha.data(), w, h, 0, 1, nullptr)) break;
    ranges.clear();
    size_t at = 0;
    for (const Range& r : kRanges) {
      stbtt_pack_range pr{};
      pr.font_size = font->bakePixels_;
      pr.first_unicode_codepoint_in_range = r.first;
      pr.num_chars = r.count;
      pr.chardata_for_range = packed.data() + at;
      at += static_cast<size_t>(r.count);
      ranges.push_back(pr);
    }
    ok = stbtt_PackFontRanges(&pc, ttf.data(), 0, ranges.data(), static_cast<int>(ranges.size())) != 0;
    stbtt_PackEnd(&pc);
    // Doubles the shorter side, width first: 512x512, 1024x512, 1024x1024, then 2048x1024 as the
    // last try.
    if (!ok) (w <= h ? w : h) *= 2;
  }
  if (!ok) {
    Log::Warningf("Font: {} does not fit a glyph atlas", name);
    return nullptr;
  }

  // The icon goes in rows of its own below the packed glyphs.
  const int glyphRows = h;
  // The extra 2 leaves a blank row above and below the icon. Added rows do not move the glyphs
  // already drawn, but ih must come from the new height: 512 becomes 570.
  h += kIconSize + 2;
  alpha.resize(static_cast<size_t>(w) * h, 0);
  const float iw = 1.0f / float(w), ih = 1.0f / float(h);
  size_t at = 0;
  for (const Range& r : kRanges) {
    // The slot index advances with i even for skipped characters, since packed has a slot for
    // every one in the order of kRanges.
    for (int i = 0; i < r.count; ++i, ++at) {
      const uint32_t cp = static_cast<uint32_t>(r.first + i);
      // Characters the font lacks pack as empty boxes; leave them out so they fall back to '?'.
      if (cp != ' ' && cp != 0xA0 && stbtt_FindGlyphIndex(&info, static_cast<int>(cp)) == 0) continue;
      const stbtt_packedchar& pc = packed[at];
      Glyph g;
      g.uvMin = Vec2(pc.x0 * iw, pc.y0 * ih);
      g.uvMax = Vec2(pc.x1 * iw, pc.y1 * ih);
      g.offset = Vec2(pc.xoff, pc.yoff);
      g.size = Vec2(pc.xoff2 - pc.xoff, pc.yoff2 - pc.yoff);
      g.advance = pc.xadvance;
      font->glyphs_[cp] = g;
    }
  }
  // The icon: an anti-aliased disc, sized and placed like a capital letter.
  const int top = glyphRows + 1;
  for (int y = 0; y < kIconSize; ++y)
    for (int x = 0; x < kIconSize; ++x) {
      const float dx = x + 0.5f - kIconSize * 0.5f, dy = y + 0.5f - kIconSize * 0.5f;
      // Full up to 26 pixels from the centre and gone at 27, with a ramp between: 26.5 gives 0.5,
      // stored as 127.
      const float a = math::Clamp01(kIconSize * 0.5f - 1.0f - std::sqrt(dx * dx + dy * dy));
      alpha[static_cast<size_t>(top + y) * w + x] = static_cast<unsigned char>(a * 255);
    }
  const float bake = font->bakePixels_;
  font->icon_.uvMin = Vec2(0.0f, top * ih);
  font->icon_.uvMax = Vec2(kIconSize * iw, (top + kIconSize) * ih);
  // At a bake size of 64 the disc is 51.2 wide, starts 3.2 after the pen and advances 57.6,
  // leaving 3.2 on its right too.
  font->icon_.size = Vec2(bake * 0.8f);
  font->icon_.offset = Vec2(bake * 0.05f, -font->ascent_ * 0.9f);
  font->icon_.advance = bake * 0.9f;

  // White everywhere with coverage in alpha, so a colour multiplied in sets the text colour and
  // filtered edges do not darken.
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4, 255);
  for (size_t i = 0; i < alpha.size(); ++i) rgba[i * 4 + 3] = alpha[i];
  font->atlas_ = Texture::Create(w, h, rgba.data(), "FontAtlas:" + name);
  return font;
}

std::shared_ptr<Font> Font::Default() {
  // The static runs this search once, so later changes to the environment have no effect. A
  // candidate that cannot be read or parsed gives way to the next.
  static std::shared_ptr<Font> font = [] {
    std::vector<std::filesystem::path> candidates;
    if (const char* env = std::getenv("SAWDASH_FONT"); env && *env) candidates.emplace_back(env);
    if (const char* root = std::getenv("SAWDASH_ROOT"); root && *root)
      candidates.push_back(std::filesystem::path(root) / "content/fonts/ui.ttf");
    candidates.emplace_back("content/fonts/ui.ttf");
    candidates.emplace_back("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    candidates.emplace_back("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    for (const auto& path : candidates) {
      std::vector<unsigned char> bytes;
      if (!ReadFile(path, bytes)) continue;
      if (auto f = FromMemory(std::move(bytes), path.string())) return f;
    }
    Log::Warning(
        "Font: no interface font found (install fonts-dejavu-core or set SAWDASH_FONT); labels draw nothing");
    // Plain metrics keep layout sizes sensible without glyphs.
    auto empty = std::shared_ptr<Font>(new Font());
    empty->name_ = "none";
    empty->ascent_ = empty->bakePixels_ * 0.8f;
    empty->descent_ = empty->bakePixels_ * 0.2f;
    return empty;
  }();
  return font;
}

const Font::Glyph* Font::Find(uint32_t codepoint) const {
  if (auto it = glyphs_.find(codepoint); it != glyphs_.end()) return &it->second;
  if (auto it = glyphs_.find('?'); it != glyphs_.end()) return &it->second;
  return nullptr;
}

// The sum is in bake pixels, without kerning, so a caller drawing at another size must scale it.
float Font::MeasureLine(const std::string& text) const {
  float w = 0;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (const Glyph* g = Find(byte < 0x80 ? byte : '?')) w += g->advance;
  }
  return w;
}

}  // namespace engine
