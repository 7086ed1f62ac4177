/*
 * Pins how arbitrary text is made fit for a message: quoted, escaped, and cut at a limit with the
 * full size added. Each table row pairs a text with its exact expected result.
 */
#include "engine/core/Quoted.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

TEST(QuotedTest, QuotesCutsAndEscapesOutsideText) {
  // The limit counts characters but the size counts bytes: 63 x's and two é's are 65 characters in
  // 67 bytes, so one é is cut.
  struct Case {
    const char* what;
    std::string text;
    std::string quoted;
  } cases[] = {
      {"plain", "COINS", "\"COINS\""},
      {"empty", "", "\"\""},
      {"exactly 64", std::string(64, 'a'), "\"" + std::string(64, 'a') + "\""},
      {"65 is cut", std::string(65, 'a'), "\"" + std::string(64, 'a') + "\"… (65 bytes)"},
      {"a megabyte", std::string(1 << 20, '7'), "\"" + std::string(64, '7') + "\"… (1048576 bytes)"},
      {"line breaks and quotes", "a\nb\t\"c\"\\", "\"a\\nb\\t\\\"c\\\"\\\\\""},
      {"control and stray bytes", std::string("\x01\xff", 2), "\"\\x01\\xff\""},
      {"characters, not bytes", std::string(63, 'x') + "éé", "\"" + std::string(63, 'x') + "é\"… (67 bytes)"},
      {"a cut sequence", std::string("ab\xC3", 3), "\"ab\\xc3\""},
  };
  for (const Case& c : cases) EXPECT_EQ(Quoted(c.text), c.quoted) << c.what;
  EXPECT_EQ(Quoted("abcdef", 3), "\"abc\"… (6 bytes)");
}

}  // namespace
}  // namespace engine
