/*
 * Checks the conversions between CP437, UTF-8 and UTF-16, and the rule that decides whether bytes
 * are displayed as UTF-8 or as Windows-1252.
 */
#include "core/text_encoding.h"

#include <gtest/gtest.h>

namespace ws {
namespace {

// U+00E9 has its own CP437 byte, 0x82. U+00C0 has none but lies below 0x100, so its value is kept;
// U+20AC is above that and becomes '?'.
TEST(TextEncoding, utf16ToCodePageUsesOwnByteThenLowValueThenQuestionMark) {
  const std::pair<char16_t, unsigned char> cases[] = {
      {u'A', 'A'},       {u'\u00e9', 0x82}, {u'\u00f3', 0xA2}, {u'\u2591', 0xB0},
      {u'\u00a0', 0xFF}, {u'\u00c0', 0xC0}, {u'\u20ac', '?'},  {u'\u4e00', '?'},
  };
  for (const auto& [unit, byte] : cases)
    EXPECT_EQ(cp437FromUtf16(unit), byte) << int(unit);
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    EXPECT_EQ(cp437FromUtf16(utf16FromCp437(byte)), byte);
  }
}

TEST(TextEncoding, displayTextIsUtf8OnlyWhenWellFormedAndNotAscii) {
  const std::pair<std::string, bool> cases[] = {
      {"", false},
      {"plain", false},
      {"Conexi\xC3\xB3n", true},
      {"\xF3", false},          // a lone Windows-1252 o acute
      {"\xC3", false},          // cut short
      {"\x80", false},          // continuation byte where a character starts
      {"\xC3\xB3\xB3", false},  // one continuation too many
      {"\xC0\x80", true},       // overlong forms are not checked
      {"\xF0\x9F\x98\x80", true},
  };
  for (const auto& [bytes, utf8] : cases)
    EXPECT_EQ(isDisplayUtf8(bytes), utf8) << bytes;
  // A lone 0xF3 is not well-formed UTF-8, so it is read as Windows-1252.
  EXPECT_EQ(displayText("\xF3"), u"\u00f3");
  EXPECT_EQ(displayText("\xC3\xB3"), u"\u00f3");
  EXPECT_EQ(displayText("\x80"), u"\u20ac");
}

TEST(TextEncoding, utf8RoundTripsThroughUtf16) {
  // Covers one to four byte characters; the last needs a surrogate pair in UTF-16.
  const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
  EXPECT_EQ(utf8FromUtf16(utf16FromUtf8(text)), text);
  EXPECT_EQ(utf16FromUtf8("\xFF"), u"\uFFFD");
}

}  // namespace
}  // namespace ws
