#include "values/text_encoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace ws {
namespace {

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

// The display rule: well-formed UTF-8 shows as UTF-8, anything else as
// Windows-1252, byte for byte.
TEST(TextEncoding, displayTextIsUtf8OnlyWhenWellFormed) {
  struct Case {
    std::string cBytes;
    bool lUtf8;
    std::u16string cShown;
  };
  const Case cases[] = {
      {"", false, u""},
      {"plain", false, u"plain"},
      {"Pe\xC3\xB1"
       "alara",
       true, u"Pe\u00f1alara"},
      {"\xC3\x81lvarez \xE2\x82\xAC", true, u"\u00c1lvarez \u20ac"},
      {"\xF0\x9F\x98\x80", true, u"\U0001F600"},
      {"\xF4\x8F\xBF\xBF", true, u"\U0010FFFF"},
      {"\xEF\xBF\xBD", true, u"\uFFFD"},
      // Windows-1252 bytes, alone or where UTF-8 would need a continuation.
      {"Pe\xF1"
       "a",
       false, u"Pe\u00f1a"},
      {"\x80 \x9F", false, u"\u20ac \u0178"},
      {"\xC3", false, u"\u00c3"},
      {"\xC3\xB3\xB3", false, u"\u00c3\u00b3\u00b3"},
      {"\xE2\x82", false, u"\u00e2\u201a"},
      // Overlong forms.
      {"\xC0\x80", false, u"\u00c0\u20ac"},
      {"\xC1\xBF", false, u"\u00c1\u00bf"},
      {"\xE0\x80\xAF", false, u"\u00e0\u20ac\u00af"},
      {"\xF0\x8F\xBF\xBF", false, u"\u00f0\u008f\u00bf\u00bf"},
      // Surrogates written as UTF-8, and code points past U+10FFFF.
      {"\xED\xA0\x80", false, u"\u00ed\u00a0\u20ac"},
      {"\xED\xBF\xBF", false, u"\u00ed\u00bf\u00bf"},
      {"\xF4\x90\x80\x80", false, u"\u00f4\u0090\u20ac\u20ac"},
      // Five- to eight-byte leads.
      {"\xF8\x88\x80\x80\x80", false, u"\u00f8\u02c6\u20ac\u20ac\u20ac"},
      {"\xFC\x84\x80\x80\x80\x80", false, u"\u00fc\u201e\u20ac\u20ac\u20ac\u20ac"},
      {"\xFE\x80", false, u"\u00fe\u20ac"},
      {"\xFF", false, u"\u00ff"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isDisplayUtf8(c.cBytes), c.lUtf8) << c.cBytes;
    EXPECT_EQ(displayText(c.cBytes), c.cShown) << c.cBytes;
    // The check runs eight ASCII bytes a step: the same answer wherever the
    // sequence falls in a word, ASCII on both sides.
    const bool lAscii = std::all_of(c.cBytes.begin(), c.cBytes.end(),
                                    [](char b) { return static_cast<unsigned char>(b) < 0x80; });
    for (std::size_t nPad = 0; nPad < 17; ++nPad) {
      const std::string cPadded = std::string(nPad, 'p') + c.cBytes + std::string(nPad % 9, 'q');
      EXPECT_EQ(isWellFormedUtf8(cPadded), c.lUtf8 || lAscii) << c.cBytes << " at " << nPad;
      EXPECT_EQ(isDisplayUtf8(cPadded), c.lUtf8) << c.cBytes << " at " << nPad;
    }
  }
}

TEST(TextEncoding, utf8RoundTripsThroughUtf16AndIllFormedBytesBecomeReplacements) {
  const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
  EXPECT_EQ(utf8FromUtf16(utf16FromUtf8(text)), text);
  EXPECT_EQ(utf16FromUtf8("\xFF"
                          "a\xC0\x80"),
            u"\uFFFDa\uFFFD\uFFFD");
  EXPECT_EQ(utf16FromUtf8("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");
  EXPECT_EQ(utf8FromUtf16(u"x\xD83D"), "x\xEF\xBF\xBD") << "a lone surrogate";
}

// Cuts count what the windows show: UTF-8 characters, or bytes of a text
// that is not UTF-8.
TEST(TextEncoding, cutsCountCharactersAndNeverSplitOne) {
  struct Case {
    std::string cBytes;
    std::size_t nChars;
    std::string cKept;
    std::size_t nCount;
  };
  const Case cases[] = {
      {"abc", 2, "ab", 3},
      {"Pe\xC3\xB1"
       "a",
       3, "Pe\xC3\xB1", 4},
      {"Pe\xC3\xB1"
       "a",
       2, "Pe", 4},
      {"\xE2\x82\xAC\xF0\x9F\x98\x80x", 2, "\xE2\x82\xAC\xF0\x9F\x98\x80", 3},
      {"\xE2\x82\xAC", 9, "\xE2\x82\xAC", 1},
      {"Pe\xF1"
       "a\xC3",
       3, "Pe\xF1", 5},
      {"", 4, "", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.cBytes.substr(0, characterCutLength(c.cBytes, c.nChars)), c.cKept) << c.cBytes;
    EXPECT_EQ(characterCount(c.cBytes), c.nCount) << c.cBytes;
  }
  const std::pair<std::string, std::string> backspaces[] = {
      {"Pe\xC3\xB1", "Pe"}, {"x\xF0\x9F\x98\x80", "x"}, {"Pe\xF1", "Pe"}, {"a\x80", "a"}, {"", ""}};
  // A shown prefix follows the whole text's rule and keeps a pair whole.
  EXPECT_EQ(displayText("\xF0\x9F\x98\x80x", 1), u"\U0001F600");
  EXPECT_EQ(displayText("Pe\xC3\xB1"
                        "a",
                        3),
            u"Pe\u00f1");
  EXPECT_EQ(displayText("Pe\xC3\xB1\xF1", 3), u"Pe\u00c3") << "not UTF-8 as a whole";
  for (const auto& [cText, cLeft] : backspaces)
    EXPECT_EQ(cText.substr(0, withoutLastCharacter(cText)), cLeft) << cText;
}

TEST(TextEncoding, appendUtf8WritesEachLengthAndReplacesSurrogates) {
  std::string out;
  for (char32_t nCode :
       {U'A', U'\u00f1', U'\u20ac', U'\U0001F600', char32_t(0xD800), char32_t(0x110000)})
    appendUtf8(out, nCode);
  EXPECT_EQ(out, "A\xC3\xB1\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBD\xEF\xBF\xBD");
}

// The word-at-a-time check against an oracle of its own: ill-formed bytes
// never survive a round trip through UTF-16 unchanged, well-formed ones
// always do. Random mixes of accented text, characters of every length and
// broken sequences, at every alignment.
TEST(TextEncoding, wellFormedCheckAgreesWithTheRoundTrip) {
  const std::string aPieces[] = {
      "facturas",     "Jos\xC3\xA9",  "\xE2\x82\xAC",       "\xF0\x9F\x98\x80",
      "\xEF\xBF\xBD", "\xEF\xBF\xBE", std::string(1, '\0'), "\x80",
      "\xC0\xAF",     "\xED\xA0\x80", "\xF4\x90\x80\x80",   "\xE2\x82",
      "\xFF",         "\xE9",         "01234567",
  };
  std::mt19937 random(14);
  for (int nRound = 0; nRound < 20000; ++nRound) {
    std::string cText(random() % 9, 'a');
    for (int i = static_cast<int>(random() % 6); i > 0; --i)
      cText += aPieces[random() % std::size(aPieces)];
    const bool lRoundTrips = utf8FromUtf16(utf16FromUtf8(cText)) == cText;
    ASSERT_EQ(isWellFormedUtf8(cText), lRoundTrips) << testing::PrintToString(cText);
  }
}

}  // namespace
}  // namespace ws
