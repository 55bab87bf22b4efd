#include "values/number_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace ws {
namespace {

TEST(NumberText, padsToDisplayWidthWithDecimals) {
  struct Case {
    Value value;
    std::string text;
  };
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

}  // namespace
}  // namespace ws
