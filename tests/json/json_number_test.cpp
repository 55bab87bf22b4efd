// Numbers read by the reader against a conversion written apart from it:
// fast_float::from_chars for the double, std::from_chars for a whole number,
// and the text itself for the decimals. Every number is read twice: with
// plenty of text after it, where the reader may take its word-at-a-time
// road, and as the end of the text, where it must go digit by digit.

#include <fast_float/fast_float.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "json/json_reader.h"
#include "values/value_array.h"

namespace ws {
namespace {

constexpr int kMaxDecimals = 324;

struct Expected {
  bool lInteger = false;
  std::int64_t nInteger = 0;
  std::uint64_t nDoubleBits = 0;
  int nDecimals = 0;
};

// What the text must read as: a whole number while it has no point or
// exponent and fits 64 bits; otherwise the nearest double, carrying the
// fraction's digits and those a negative exponent adds.
Expected expectedOf(std::string_view cText) {
  Expected expected;
  const char* pBegin = cText.data();
  const char* pEnd = pBegin + cText.size();
  const std::size_t nPoint = cText.find('.');
  const std::size_t nExponent = cText.find_first_of("eE");
  if (nPoint == std::string_view::npos && nExponent == std::string_view::npos) {
    const auto parsed = std::from_chars(pBegin, pEnd, expected.nInteger);
    if (parsed.ec == std::errc() && parsed.ptr == pEnd) {
      expected.lInteger = true;
      return expected;
    }
  }
  double nValue = 0.0;
  const auto parsed = fast_float::from_chars(pBegin, pEnd, nValue);
  EXPECT_TRUE(parsed.ec == std::errc() && parsed.ptr == pEnd) << cText;
  expected.nDoubleBits = std::bit_cast<std::uint64_t>(nValue);
  const std::size_t nDigitsEnd = std::min(nExponent, cText.size());
  std::size_t nDecimals = nPoint == std::string_view::npos ? 0 : nDigitsEnd - nPoint - 1;
  if (nExponent != std::string_view::npos && cText[nExponent + 1] == '-') {
    std::size_t nShift = 0;
    for (char c : cText.substr(nExponent + 2))
      nShift = std::min<std::size_t>(nShift * 10 + static_cast<unsigned>(c - '0'), 100'000);
    nDecimals += nShift;
  }
  expected.nDecimals = static_cast<int>(std::min<std::size_t>(nDecimals, kMaxDecimals));
  return expected;
}

void expectReadAs(const Value& uValue, std::string_view cText, const char* cWhere) {
  const Expected expected = expectedOf(cText);
  SCOPED_TRACE(std::string(cText) + " " + cWhere);
  ASSERT_TRUE(uValue.isNumber());
  if (expected.lInteger) {
    ASSERT_TRUE(uValue.isInteger());
    EXPECT_EQ(uValue.asInt64(), expected.nInteger);
    return;
  }
  ASSERT_EQ(uValue.numberKind(), Value::NumberKind::Double);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(uValue.asDouble()), expected.nDoubleBits);
  EXPECT_EQ(uValue.decimals(), expected.nDecimals);
}

// Each number at the end of a text and, in one list, followed by more.
void expectAllRead(const std::vector<std::string>& aNumbers) {
  std::string cList = "[";
  for (const std::string& cNumber : aNumbers) {
    cList += cNumber;
    cList += ',';
  }
  cList += std::string(40, ' ') + "0]";
  const Value list = readJson(cList);
  ASSERT_TRUE(list.isArray());
  ASSERT_EQ(list.items().size(), aNumbers.size() + 1);
  for (std::size_t i = 0; i < aNumbers.size(); ++i) {
    expectReadAs(list.items()[i], aNumbers[i], "followed by more text");
    expectReadAs(readJson(aNumbers[i]), aNumbers[i], "alone");
  }
}

TEST(JsonNumber, boundariesReadAsTheSeparateConversionReadsThem) {
  expectAllRead({
      "0",
      "-0",
      "0.0",
      "-0.0",
      "-0.000000000000000",
      "007",
      "-007.25",
      "00.5",
      "0.5",
      "9999999",
      "99999999",
      "-9999999.9999999999999999",
      "1234567.123456789012",
      "123.4567890123456789",
      "1.2345678",
      "1.23456789",
      "1.1234567812345678",
      "1.12345678123456789",
      "-65.613616999999977",
      "-145.551755999999999",
      "0.0000000000000001",
      "0.00000000000000001",
      "9007199254740992",
      "9007199254740993",
      "900719925474099.3",
      "9007199254740993.0",
      "0.9007199254740993",
      "9223372036854775807",
      "9223372036854775808",
      "-9223372036854775808",
      "-9223372036854775809",
      "18446744073709551615",
      "18446744073709551616",
      "99999999999999999999",
      "1e-400",
      "1e400",
      "-1e400",
      "1E5",
      "2.5e-3",
      "1.7976931348623157e308",
      "1.7976931348623159e308",
      "4.9e-324",
      "2.4703282292062327e-324",
      "2.2250738585072011e-308",
      "1e-999999999999",
      "0.1e-3",
  });
}

// Every count of whole and fraction digits up to past what 64 bits hold,
// with and without leading zeros, sign and exponent, and runs of nines and
// zeros where the digit words carry.
TEST(JsonNumber, randomNumbersOfEveryShapeReadAsTheSeparateConversionReadsThem) {
  std::mt19937_64 random(20270104);
  auto between = [&](int nLow, int nHigh) {
    return nLow + static_cast<int>(random() % static_cast<std::uint64_t>(nHigh - nLow + 1));
  };
  auto digits = [&](int nCount) {
    const int nStyle = between(0, 9);
    std::string cDigits;
    for (int i = 0; i < nCount; ++i)
      cDigits += nStyle == 0 ? '9' : nStyle == 1 ? '0' : static_cast<char>('0' + between(0, 9));
    return cDigits;
  };
  for (int nRound = 0; nRound < 200; ++nRound) {
    std::vector<std::string> aNumbers;
    for (int n = 0; n < 500; ++n) {
      std::string cText = between(0, 2) == 0 ? "-" : "";
      const int nWhole = between(0, 24);
      if (nWhole == 0 || between(0, 7) == 0) cText += std::string(between(1, 3), '0');
      if (nWhole > 0) cText += static_cast<char>('1' + between(0, 8)) + digits(nWhole - 1);
      if (between(0, 4) > 0) cText += '.' + digits(between(1, 24));
      if (between(0, 5) == 0)
        cText += (between(0, 1) ? "e" : "E") + std::string(between(0, 1) ? "-" : "") +
                 std::to_string(between(0, 1) ? between(0, 30) : between(0, 400));
      aNumbers.push_back(cText);
    }
    expectAllRead(aNumbers);
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace ws
