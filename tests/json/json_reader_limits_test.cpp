// Inputs built to break a reader: deep nesting, huge strings and numbers,
// objects of a million keys. Each must decode in linear time without crashing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "json/json_reader.h"
#include "json/json_writer.h"
#include "values/value_map.h"

namespace ws {
namespace {

// Counts the arrays met by going down through first elements, so "[[]]" gives 2. An empty array
// ends the walk by putting a default Value, which is no array, in its place.
int depthOf(const Value& v) {
  int depth = 0;
  for (Value at = v; at.isArray(); at = at.items().empty() ? Value() : at.items().front())
    ++depth;
  return depth;
}

TEST(JsonReaderLimits, nestingUpToTheBoundIsKept) {
  const std::string text = std::string(kJsonMaxDepth, '[') + std::string(kJsonMaxDepth, ']');
  EXPECT_EQ(depthOf(readJson(text)), kJsonMaxDepth);
}

TEST(JsonReaderLimits, nestingPastTheBoundStopsReadingThere) {
  // The text is cut short with either tail: the 100,000 closing brackets match the inner ones and
  // leave the outer array open. That array keeps its completed 1 and drops the element that nests
  // too deep.
  for (const std::string tail : {"", "]"}) {
    std::string text = "[1,";
    for (int i = 0; i < 100'000; ++i)
      text += '[';
    for (int i = 0; i < 100'000; ++i)
      text += tail;
    EXPECT_EQ(writeJson(readJson(text)), "[1]");
  }
  // The map takes up a level itself, so the same run of brackets that is kept on its own above is
  // one too deep here.
  const std::string deepMap =
      "{\"a\":1,\"b\":" + std::string(kJsonMaxDepth, '[') + std::string(kJsonMaxDepth, ']') + "}";
  EXPECT_EQ(writeJson(readJson(deepMap)), "{\"a\":1}");
}

TEST(JsonReaderLimits, aTwoHundredMegabyteStringIsReadWhole) {
  constexpr std::size_t kSize = 200'000'000;
  std::string text = "[\"";
  text.append(kSize, 'x');
  text[kSize / 2] = '\xC3';  // raw bytes stay raw, wherever they are
  text += "\",1]";
  const Value v = readJson(text);
  ASSERT_TRUE(v.isArray());
  ASSERT_EQ(v.items().size(), 2u);
  EXPECT_EQ(v.items()[0].str().size(), kSize);
  // The string starts two bytes into the text, after the bracket and the quote, hence the 2 taken
  // off the index.
  EXPECT_EQ(v.items()[0].str()[kSize / 2 - 2], '\xC3');
}

TEST(JsonReaderLimits, aMillionRepeatedKeysReplaceInPlace) {
  constexpr int kKeys = 500'000;
  // The second round writes the same keys with values 500,000 higher: k1234 goes from 1234 to
  // 501234, while each key stays at the position of its first appearance.
  std::string text = "{";
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < kKeys; ++i)
      text += "\"k" + std::to_string(i) + "\":" + std::to_string(i + round * kKeys) + ",";
  // Turns the last comma into the closing brace.
  text.back() = '}';
  const Value v = readJson(text);
  ASSERT_TRUE(v.isMap());
  const ValueMap& map = v.mapRef();
  ASSERT_EQ(map.size(), static_cast<std::size_t>(kKeys));
  EXPECT_EQ(map.keyAt(0), "k0");
  EXPECT_EQ(map.valueAt(0).asInt64(), kKeys);
  EXPECT_EQ(map.keyAt(kKeys - 1), "k" + std::to_string(kKeys - 1));
  EXPECT_EQ(map.find("k1234")->asInt64(), kKeys + 1234);

  std::string same = "{";
  for (int i = 0; i < 1'000'000; ++i)
    same += "\"same\":" + std::to_string(i) + ",";
  same.back() = '}';
  EXPECT_EQ(writeJson(readJson(same)), "{\"same\":999999}");
}

TEST(JsonReaderLimits, aHundredThousandDigitNumberIsRead) {
  const std::string digits(100'000, '7');
  const Value whole = readJson(digits);
  EXPECT_TRUE(whole.isNumber());
  // Too large for a double, the number becomes infinity and is not rejected.
  EXPECT_TRUE(std::isinf(whole.asDouble()));

  const Value fraction = readJson("[0." + digits + "]").items().at(0);
  EXPECT_NEAR(fraction.asDouble(), 0.7777777777777778, 1e-15);
  // The value uses the digits, but the count of decimals stops at the bound.
  EXPECT_EQ(fraction.decimals(), kJsonMaxDecimals);

  // Here the exponent itself has 100,000 digits and fits no integer type; its sign still decides
  // between zero and infinity.
  const Value exponent = readJson("[1e-" + digits + ",1e" + digits + "]");
  EXPECT_EQ(exponent.items().at(0).asDouble(), 0.0);
  EXPECT_TRUE(std::isinf(exponent.items().at(1).asDouble()));
}

}  // namespace
}  // namespace ws
