#pragma once
// Quoted: an outside text (a stored value, a name from a content file) as a
// log line shows it. A damaged store can hold a megabyte under one key and a
// content file any bytes at all; a warning must stay one readable line, so
// the text is put in double quotes, cut to its first 64 characters (with its
// full length named after the cut), and control characters, quotes and
// backslashes are escaped.
//   Quoted("abc")  gives  "abc"
//   Quoted(a megabyte of 'x')  gives  "xxx…x"… (1048576 bytes)  with 64 x quoted
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

/// How many characters of an outside text a log line quotes.
inline constexpr std::size_t kQuotedCharacters = 64;

/// `text` in double quotes, cut to `limit` characters (UTF-8 code points,
/// never splitting one), escaped so that it cannot break the line.
std::string Quoted(std::string_view text, std::size_t limit = kQuotedCharacters);

}  // namespace engine
