#include "engine/render/Font.h"

#include <stb/stb_truetype.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/FontFile.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {
constexpr int kAtlas = 512;
constexpr int kIconSize = 56;
}  // namespace

Font* Font::Default() {
  static std::unique_ptr<Font> font;
  static bool tried = false;
  if (!tried) {
    tried = true;
    std::vector<std::filesystem::path> candidates;
    if (const char* env = std::getenv("SAWDASH_FONT"); env && *env) candidates.emplace_back(env);
    candidates.emplace_back("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    candidates.emplace_back("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    for (const auto& c : candidates) {
      std::error_code ec;
      if (!std::filesystem::exists(c, ec)) continue;
      font = Load(c);
      if (font) break;
    }
    if (!font)
      Log::Warning(
          "render: no usable font file (install fonts-dejavu-core or set SAWDASH_FONT); text is not drawn");
  }
  return font.get();
}

std::unique_ptr<Font> Font::Load(const std::filesystem::path& file, float bakeSize) {
  std::ifstream in(file, std::ios::binary);
  std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  stbtt_fontinfo info;
  if (data.size() < 64 || !FontTablesInside(data) ||
      !stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
    Log::Warningf("{}: not a readable TrueType font", file.string());
    return nullptr;
  }
  std::unique_ptr<Font> f(new Font());
  f->bakeSize_ = bakeSize;
  const int glyphRows = kAtlas - kIconSize - 2;
  std::vector<unsigned char> alpha(static_cast<size_t>(kAtlas) * kAtlas, 0);
  std::array<stbtt_bakedchar, 95> baked{};
  const int used =
      stbtt_BakeFontBitmap(data.data(), 0, bakeSize, alpha.data(), kAtlas, glyphRows, 32, 95, baked.data());
  if (used == 0) {
    Log::Warningf("{}: the font could not be baked", file.string());
    return nullptr;
  }
  const float scale = stbtt_ScaleForPixelHeight(&info, bakeSize);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  f->ascent_ = ascent * scale;
  f->lineHeight_ = (ascent - descent + gap) * scale;
  const float inv = 1.0f / kAtlas;
  for (int i = 0; i < 95; ++i) {
    const stbtt_bakedchar& b = baked[static_cast<size_t>(i)];
    Glyph& g = f->glyphs_[static_cast<size_t>(i)];
    g.uv0 = Vec2(b.x0 * inv, b.y0 * inv);
    g.uv1 = Vec2(b.x1 * inv, b.y1 * inv);
    g.offset = Vec2(b.xoff, b.yoff);
    g.size = Vec2(b.x1 - b.x0, b.y1 - b.y0);
    g.advance = b.xadvance;
  }
  // The icon: an anti-aliased disc in the bottom-left corner of the atlas.
  const int top = kAtlas - kIconSize;
  for (int y = 0; y < kIconSize; ++y)
    for (int x = 0; x < kIconSize; ++x) {
      const float dx = x + 0.5f - kIconSize * 0.5f, dy = y + 0.5f - kIconSize * 0.5f;
      const float d = std::sqrt(dx * dx + dy * dy);
      const float a = math::Clamp01(kIconSize * 0.5f - 1.0f - d);
      alpha[static_cast<size_t>(top + y) * kAtlas + x] = static_cast<unsigned char>(a * 255);
    }
  f->icon_.uv0 = Vec2(0.0f, top * inv);
  f->icon_.uv1 = Vec2(kIconSize * inv, 1.0f);
  f->icon_.size = Vec2(bakeSize * 0.8f);
  f->icon_.offset = Vec2(bakeSize * 0.05f, -f->ascent_ * 0.9f);
  f->icon_.advance = bakeSize * 0.9f;

  std::vector<uint8_t> rgba(alpha.size() * 4);
  for (size_t i = 0; i < alpha.size(); ++i) {
    rgba[i * 4 + 0] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 255;
    rgba[i * 4 + 3] = alpha[i];
  }
  f->atlas_ = Texture::Create(kAtlas, kAtlas, rgba.data(), "FontAtlas");
  return f;
}

const Font::Glyph& Font::GetGlyph(char c) const {
  const int i = static_cast<unsigned char>(c) - 32;
  if (i < 0 || i >= 95) return glyphs_['?' - 32];
  return glyphs_[static_cast<size_t>(i)];
}

float Font::MeasureLine(const std::string& text) const {
  float w = 0;
  for (char c : text) w += GetGlyph(c).advance;
  return w;
}

}  // namespace engine
