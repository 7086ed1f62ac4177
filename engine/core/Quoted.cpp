/*
 * Turns arbitrary bytes into one escaped, length-limited log string. The loop takes one character
 * per turn: a whole UTF-8 sequence is copied as it is, while a byte that fits none is shown as an
 * escape and counts as one character.
 */
#include "engine/core/Quoted.h"

#include <fmt/format.h>

namespace engine {

namespace {

// Bytes of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC2) return 2;
  return 1;
}

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

std::string Quoted(std::string_view text, std::size_t limit) {
  std::string out = "\"";
  std::size_t at = 0, characters = 0;
  while (at < text.size() && characters < limit) {
    const auto c = static_cast<unsigned char>(text[at]);
    std::size_t length = SequenceLength(c);
    // One missing or wrong continuation byte drops the length to 1, so the lead is escaped alone
    // and the next byte is judged afresh: E2 82 at the end gives \xe2\x82.
    for (std::size_t i = 1; i < length; ++i)
      if (at + i >= text.size() || !IsContinuation(static_cast<unsigned char>(text[at + i]))) length = 1;
    if (length > 1) {
      out.append(text.substr(at, length));
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c >= 0x7F) {
      out += fmt::format("\\x{:02x}", c);  // control bytes and bytes that are not UTF-8
    } else {
      out += static_cast<char>(c);
    }
    at += length;
    ++characters;
  }
  out += '"';
  if (at < text.size()) out += fmt::format("… ({} bytes)", text.size());
  return out;
}

}  // namespace engine
