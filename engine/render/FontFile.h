#pragma once
// A check of a TrueType file before stb_truetype reads it.
#include <stb/stb_truetype.h>

#include <cstddef>
#include <vector>

namespace engine {

/// Whether the font's header and every table of its directory lie inside the
/// file. stb_truetype trusts the directory: a file cut short (a broken copy
/// or download) makes it read past the buffer and crash. This catches damage,
/// not a font crafted to mislead, which stb cannot take either way.
inline bool FontTablesInside(const std::vector<unsigned char>& ttf) {
  if (ttf.size() < 16) return false;  // the header, or a collection's header
  const int found = stbtt_GetFontOffsetForIndex(ttf.data(), 0);
  if (found < 0) return false;
  const size_t offset = static_cast<size_t>(found);
  auto u16 = [&](size_t at) { return static_cast<size_t>(ttf[at]) << 8 | ttf[at + 1]; };
  auto u32 = [&](size_t at) { return u16(at) << 16 | u16(at + 2); };
  if (offset + 12 > ttf.size()) return false;
  const size_t tables = u16(offset + 4);
  if (offset + 12 + 16 * tables > ttf.size()) return false;
  for (size_t i = 0; i < tables; ++i) {
    const size_t record = offset + 12 + 16 * i;
    if (u32(record + 8) + u32(record + 12) > ttf.size()) return false;
  }
  return true;
}

}  // namespace engine
