/*
 * Turns a label string with inline tags into a flat list of styled runs, and can flatten that list
 * back into readable text. Each call builds one parser: Run scans left to right, Tag consumes the
 * tags it accepts, and Append and Break add runs stamped with the size on top of a stack. A tag
 * that Tag refuses falls back to literal characters, so malformed markup shows up in the label
 * instead of failing. PlainText goes through the same parse, so both agree on what counts as a
 * tag.
 */
#include "engine/ui/RichText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

namespace engine::ui {

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // std::tolower is undefined for negative values other than EOF, and the bytes of a
           // UTF-8 sequence can be negative as char, hence the casts.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::string_view Unquote(std::string_view s) {
  // The length test keeps a lone quote from matching itself as both ends.
  if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
    return s.substr(1, s.size() - 2);
  return s;
}

std::optional<float> ParseFloat(std::string_view s) {
  if (s.empty()) return std::nullopt;
  float v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // Demanding that the whole string is used up rejects "12px". The self-comparison is false only
  // for NaN, which from_chars reads from "nan".
  if (ec != std::errc() || end != s.data() + s.size() || !(v == v)) return std::nullopt;
  return v;
}

std::optional<int> ParseInt(std::string_view s) {
  if (s.empty()) return std::nullopt;
  int v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

/// The size a <size=...> value gives inside `current`, or nothing when malformed.
std::optional<float> SizeValue(std::string_view value, float current) {
  value = Unquote(Trim(value));
  if (value.empty()) return std::nullopt;
  // With current at 40, "50%" gives 20, "+8" gives 48, "-50" is held at 0 and a bare "12" replaces
  // the size.
  if (value.back() == '%') {
    auto pct = ParseFloat(value.substr(0, value.size() - 1));
    if (!pct) return std::nullopt;
    return std::max(0.0f, current * *pct / 100.0f);
  }
  if (value.front() == '+' || value.front() == '-') {
    auto delta = ParseFloat(value.substr(1));
    if (!delta) return std::nullopt;
    return std::max(0.0f, current + (value.front() == '+' ? *delta : -*delta));
  }
  auto abs = ParseFloat(value);
  if (!abs || *abs < 0) return std::nullopt;
  return *abs;
}

class Parser {
 public:
  Parser(float baseSize, int spriteCount) : spriteCount_(spriteCount) { sizes_.push_back(baseSize); }

  std::vector<RichTextRun> Run(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
      const char c = text[i];
      if (c == '\n') {
        Break();
        ++i;
      } else if (c == '\r') {
        // "\r\n" is one break; a lone '\r' is one too.
        Break();
        i += (i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
      } else if (c == '<') {
        const size_t close = text.find('>', i + 1);
        const size_t nextOpen = text.find('<', i + 1);
        // Another '<' before the '>' means this one opens nothing. In "5 < 6<br>" the first '<'
        // becomes text and the second still starts the break.
        if (close != std::string_view::npos && (nextOpen == std::string_view::npos || close < nextOpen) &&
            Tag(text.substr(i + 1, close - i - 1))) {
          i = close + 1;
        } else {
          // Only the '<' is consumed here; the rest of the refused tag is scanned again as
          // ordinary text and joins the same run.
          Append("<");
          ++i;
        }
      } else {
        // The character at i is none of the three searched for, so at least one character is taken
        // and the loop advances.
        const size_t next = text.find_first_of("<\n\r", i);
        const size_t end = next == std::string_view::npos ? text.size() : next;
        Append(text.substr(i, end - i));
        i = end;
      }
    }
    return std::move(runs_);
  }

 private:
  float Size() const { return sizes_.back(); }

  // Applies a tag body (between '<' and '>'); false when it is not a tag we know.
  bool Tag(std::string_view body) {
    body = Trim(body);
    if (EqualsNoCase(body, "/size")) {
      // The bottom entry is the base size and must stay, because Size reads the top of the stack
      // unchecked.
      if (sizes_.size() <= 1) return false;
      sizes_.pop_back();
      return true;
    }
    if (EqualsNoCase(body, "br") || EqualsNoCase(body, "br/") || EqualsNoCase(body, "br /")) {
      Break();
      return true;
    }
    const size_t eq = body.find('=');
    if (eq == std::string_view::npos) return false;
    const std::string_view name = Trim(body.substr(0, eq));
    const std::string_view value = body.substr(eq + 1);
    if (EqualsNoCase(name, "size")) {
      auto s = SizeValue(value, Size());
      if (!s) return false;
      sizes_.push_back(*s);
      return true;
    }
    if (EqualsNoCase(name, "sprite") || EqualsNoCase(name, "sprite index")) {
      auto index = ParseInt(Unquote(Trim(value)));
      // A negative spriteCount_ skips the upper bound, while 0 refuses every index.
      if (!index || *index < 0 || (spriteCount_ >= 0 && *index >= spriteCount_)) return false;
      RichTextRun r;
      r.kind = RichTextRun::Kind::Sprite;
      r.size = Size();
      r.sprite = *index;
      runs_.push_back(std::move(r));
      return true;
    }
    return false;
  }

  void Append(std::string_view s) {
    if (s.empty()) return;
    // An empty pair such as "a<size=5></size>b" therefore still yields the single run "ab", since
    // the size is back to the same value when "b" arrives.
    if (!runs_.empty() && runs_.back().kind == RichTextRun::Kind::Text && runs_.back().size == Size()) {
      runs_.back().text.append(s);
      return;
    }
    RichTextRun r;
    r.text = std::string(s);
    r.size = Size();
    runs_.push_back(std::move(r));
  }

  // The break records the current size because TextLayout takes the height of an otherwise empty
  // line from it.
  void Break() {
    RichTextRun r;
    r.kind = RichTextRun::Kind::LineBreak;
    r.size = Size();
    runs_.push_back(std::move(r));
  }

  int spriteCount_;
  std::vector<float> sizes_;
  std::vector<RichTextRun> runs_;
};

}  // namespace

std::vector<RichTextRun> RichText::Parse(std::string_view text, float baseSize, int spriteCount) {
  return Parser(baseSize, spriteCount).Run(text);
}

std::string RichText::PlainText(std::string_view text, int spriteCount) {
  std::string out;
  // Any base size would do: sizes never reach the output, and whether a tag is accepted does not
  // depend on the enclosing size.
  for (const RichTextRun& r : Parse(text, 1.0f, spriteCount)) {
    switch (r.kind) {
      case RichTextRun::Kind::Text:
        out += r.text;
        break;
      case RichTextRun::Kind::LineBreak:
        out += '\n';
        break;
      case RichTextRun::Kind::Sprite:
        out += "\xEF\xBF\xBC";
        break;
    }
  }
  return out;
}

}  // namespace engine::ui
