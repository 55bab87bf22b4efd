/*
 * Checks the text of numbers, and two shortcuts that judge its size without formatting:
 * numberShape and numberFitsShape. The formatted text is the reference for both. One list of
 * values, picked edge cases followed by 400,000 random ones, serves both checks, and the fixed
 * seed makes each run draw the same numbers.
 */
#include "values/number_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace ws {
namespace {

TEST(NumberText, padsToDisplayWidthWithDecimals) {
  struct Case {
    Value value;
    std::string text;
  };
  // Halves round away from zero: 0.125 gives 0.13 and 2.5 gives 3. A value that rounds to zero
  // loses its sign, as -0.001 does.
  const Case cases[] = {
      {Value::integer(42), "        42"},
      {Value::integer(5'000'000'000), "          5000000000"},
      {Value::floating(12.5, 2), "        12.50"},
      {Value::floating(0.125, 2), "         0.13"},
      {Value::floating(-0.125, 2), "        -0.13"},
      {Value::floating(-0.001, 2), "         0.00"},
      {Value::floating(2.5, 0), "         3"},
      {Value::floating(std::numeric_limits<double>::infinity(), 0), "********************"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(numberText(c.value), c.text);
  EXPECT_EQ(numberTextTrimmed(Value::floating(12.5, 2)), "12.50");
}

// The shape read off the text, as a reader of the cell would count it.
NumberShape shapeOf(std::string_view text) {
  const auto nSigns = std::count(text.begin(), text.end(), '-');
  const auto nPoints = std::count(text.begin(), text.end(), '.');
  // Whatever is neither sign nor point counts as a digit, so "-12.50" gives 4 digits, a sign and a
  // point.
  return {static_cast<int>(text.size() - nSigns - nPoints), nSigns > 0, nPoints > 0};
}

// The shape is worked out without formatting; it must agree with the text
// on every kind of number, rounding carries and signs of zero included.
TEST(NumberText, shapeAgreesWithTheTextItDescribes) {
  // Rounding can add a digit: 9.9999 with three decimals becomes 10.000, five digits instead of
  // four.
  std::vector<Value> values = {
      Value::integer(0),
      Value::integer(-7),
      Value::integer(std::numeric_limits<std::int64_t>::min()),
      Value::integer(std::numeric_limits<std::int64_t>::max()),
      Value::floating(99.995, 2),
      Value::floating(9.9999, 3),
      Value::floating(-0.004, 2),
      Value::floating(-0.0, 0),
      Value::floating(100000.25, 2),
      Value::floating(999999999999999.9, 0),
      Value::floating(1e15, 2),
      Value::floating(1e300, 2),
      Value::floating(-1e-300, 5),
      Value::floating(0.1, 17),
      Value::floating(std::numeric_limits<double>::quiet_NaN(), 2),
      Value::floating(-std::numeric_limits<double>::infinity(), 0),
  };
  std::mt19937_64 random(26);
  std::uniform_int_distribution<int> exponent(-8, 17);
  std::uniform_int_distribution<int> decimals(0, 16);
  std::uniform_real_distribution<double> mantissa(-10, 10);
  for (int i = 0; i < 200000; ++i) {
    const double d = mantissa(random) * std::pow(10.0, exponent(random));
    values.push_back(Value::floating(d, decimals(random)));
    // Shifting by 0 to 62 bits spreads the integers over all lengths, with both signs.
    values.push_back(Value::integer(static_cast<std::int64_t>(random()) >> (i % 63)));
  }
  for (const Value& v : values) {
    const std::string text = numberTextTrimmed(v);
    ASSERT_EQ(numberShape(v), shapeOf(text)) << text << " decimals " << v.decimals();
  }
  // The quick test may say "does not fit" too often, never "fits" wrongly.
  std::uniform_int_distribution<int> digits(0, 22);
  int nFits = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    // The two low bits of i go through all four pairs of sign and point.
    const NumberShape shape{digits(random), (i & 1) != 0, (i & 2) != 0};
    if (!numberFitsShape(values[i], shape)) continue;
    ++nFits;
    // If the number really fits, widening the shape by the number's own shape changes nothing.
    NumberShape widened = shape;
    widened.widen(numberShape(values[i]));
    ASSERT_EQ(widened, shape) << numberTextTrimmed(values[i]) << " in " << shape.nDigits;
  }
  // Guards against a quick test that always refuses, which would leave the loop above with nothing
  // to check.
  EXPECT_GT(nFits, 1000) << "the quick test answers for most numbers";
}

}  // namespace
}  // namespace ws
