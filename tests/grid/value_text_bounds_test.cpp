// Texts of values of any size are built only up to their budget: a cut
// never splits a character, and what is built is the start of the whole
// literal. No toolkit is needed, so this file also runs under the sanitizers.
#include <gtest/gtest.h>

#include <string>

#include "grid/value_transform.h"
#include "tests/grid/big_values.h"
#include "tests/grid/grid_test_data.h"
#include "values/bounded_text.h"
#include "values/value_map.h"
#include "values/value_text.h"

namespace ws {
namespace {

using test::bigArray;
using test::characters;
using test::mapOf;
using test::num;
using test::str;

TEST(BoundedText, cutsAtTheBudgetOnCharacterBoundaries) {
  struct Case {
    std::string cText;
    std::size_t nBudget;
    std::string cExpected;
  };
  const Case cases[] = {
      {"abcdef", 6, "abcdef"},       // exactly the budget: whole, no marker
      {"abcdefg", 6, "abcdef ..."},  // one over
      {"aé€😀b", 4, "aé€😀 ..."},      // two-, three- and four-byte characters
      {"ééééé", 3, "ééé ..."},       // never half of one
      {"😀😀", 1, "😀 ..."},
      {std::string(40, '\xB0'), 5,
       std::string(20, '\xB0') + " ..."},  // single-byte text: 4 bytes a character
      {"", 0, ""},
      {"x", 0, " ..."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(boundedCopy(c.cText, c.nBudget), c.cExpected) << c.cText;
}

TEST(CellTextBounds, literalOfAMillionElementsIsBuiltWithinTheBudget) {
  const std::string cFull = VALUETOEXP(bigArray());
  ASSERT_GT(cFull.size(), 8'000'000u);
  struct Case {
    const char* cWhat;
    std::string cText;
  };
  const Case cases[] = {
      {"literal", boundedLiteral(bigArray(), kCellTextBudget)},
      {"cell text", VALUETRANSFORM(bigArray())},
      {"cell text of an array of arrays", VALUETRANSFORM(Value::array({bigArray(), bigArray()}))},
      {"string with line breaks",
       boundedLiteral(Value::string(std::string(1'000'000, '\n')), kCellTextBudget)},
      {"plain string", VALUETRANSFORM(Value::string(std::string(1'000'000, 'x')))},
  };
  for (const auto& c : cases) {
    EXPECT_LE(characters(c.cText), kCellTextBudget + kCutMarker.size()) << c.cWhat;
    EXPECT_TRUE(c.cText.ends_with(kCutMarker)) << c.cWhat;
  }
  // What was built is the start of the whole literal.
  const std::string cBounded = boundedLiteral(bigArray(), kCellTextBudget);
  const std::string cKept = cBounded.substr(0, cBounded.size() - kCutMarker.size());
  EXPECT_EQ(cKept, cFull.substr(0, cKept.size()));
  EXPECT_EQ(characters(cKept), kCellTextBudget);
  // The 100-character rule of plain text holds for containers of any size.
  const Value hBig = mapOf({{"numbers", bigArray()}});
  EXPECT_EQ(CVALTOCHAR(hBig), VALUETOEXP(hBig).substr(0, 94) + " ... }");
}

// The first n characters of a text.
std::string charPrefix(std::string_view cText, std::size_t n) {
  std::size_t nAt = 0;
  for (std::size_t nSeen = 0; nAt < cText.size(); ++nAt) {
    if ((static_cast<unsigned char>(cText[nAt]) & 0xC0) == 0x80) continue;
    if (nSeen++ == n) break;
  }
  return std::string(cText.substr(0, nAt));
}

// Differential: at every budget, the bounded literal is the whole literal's
// first characters, with the marker exactly when something was left out.
TEST(CellTextBounds, boundedLiteralIsThePrefixOfTheWholeLiteralAtEveryBudget) {
  const Value aRecord = mapOf({{"customerName", str("José Nguyễn 株式会社 😀")},
                               {"note", str("Réf. client: \"A-17\"\nTab\there")},
                               {"lines", Value::array({num(1), Value(), str("Kaffee ☕")})},
                               {"paid", Value::logical(true)}});
  const Value values[] = {
      Value::array({aRecord, aRecord, Value::array({Value::array(), Value::map()})}),
      Value::string("Übersetzung DE→EN 'x' \"y\" ]"),
      Value::array({Value::string(std::string(300, '\xE9')), num(7)}),  // single-byte text
  };
  for (const Value& uValue : values) {
    const std::string cWhole = VALUETOEXP(uValue);
    const std::size_t nWhole = characters(cWhole);
    for (std::size_t nBudget = 0; nBudget <= nWhole + 2; ++nBudget) {
      const std::string cBounded = boundedLiteral(uValue, nBudget);
      if (nBudget >= nWhole) {
        EXPECT_EQ(cBounded, cWhole) << nBudget;
        continue;
      }
      ASSERT_TRUE(cBounded.ends_with(kCutMarker)) << nBudget << " " << cBounded;
      const std::string cKept = cBounded.substr(0, cBounded.size() - kCutMarker.size());
      EXPECT_EQ(cKept, cWhole.substr(0, cKept.size())) << nBudget;
      EXPECT_LE(characters(cKept), nBudget);
      EXPECT_LE(cKept.size(), 4 * nBudget);
      if (cWhole.find('\xE9') == std::string::npos) {
        EXPECT_EQ(cKept, charPrefix(cWhole, nBudget));
      }
    }
  }
}

TEST(CellTextBounds, stringLiteralOfAnUnboundedTextIsTheWholeRule) {
  EXPECT_EQ(STRINGTOLITERAL("a\"b\nc"), R"(E"a\"b\nc")");
  EXPECT_EQ(boundedLiteral(Value::string("a\"b\nc"), 3), R"(E"a ...)");
  EXPECT_EQ(boundedLiteral(Value::array({Value::string("é€ü")}), 4), "{\"é€ ...");
}

}  // namespace
}  // namespace ws
