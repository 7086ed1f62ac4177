#pragma once
// RichText: the label markup the game writes.
//
//   "<size=5>Lv</size>7"     "Lv" at size 5, then "7" at the label's size
//   "CASH:\n10<sprite=0>"    two lines; the second ends with sprite 0 (the coin icon)
//
// Tags: <size=N> with N in label units, <size=N%> relative to the enclosing
// size, <size=+N> / <size=-N> added to it, closed by </size> (sizes nest);
// <sprite=N> (or <sprite index=N>) shows sprite N of the label's sprite set;
// <br> and '\n' break the line. Tag names ignore case. Anything that is not a
// well-formed tag of these kinds — an unknown name, a bad number, a missing
// '>', a </size> with nothing open, a sprite the set does not have — is
// shown as the plain text it is.
#include <string>
#include <string_view>
#include <vector>

namespace engine::ui {

struct RichTextRun {
  enum class Kind { Text, Sprite, LineBreak };
  Kind kind = Kind::Text;
  std::string text;  ///< UTF-8, for Text runs
  float size = 0;    ///< in label units
  int sprite = -1;   ///< for Sprite runs

  bool operator==(const RichTextRun&) const = default;
};

class RichText {
 public:
  /// Splits `text` into runs at `baseSize`; adjacent text of one size is one
  /// run. `spriteCount` < 0 accepts any sprite index.
  static std::vector<RichTextRun> Parse(std::string_view text, float baseSize, int spriteCount = -1);
  /// The text a reader sees: tags removed, sprites as U+FFFC, breaks as '\n'.
  static std::string PlainText(std::string_view text, int spriteCount = -1);
};

}  // namespace engine::ui
