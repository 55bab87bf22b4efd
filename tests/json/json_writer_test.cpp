/*
 * Pins the exact text that writeJson and base64Encode produce, and what replyValue returns for
 * replies with and without a usable value. Outputs are compared whole, so a change in spacing, key
 * order, escaping or rounding fails a test. Values are built in memory and go straight to the
 * function under test, with no state shared between tests.
 */
#include "json/json_writer.h"

#include <gtest/gtest.h>

#include <limits>

#include "json/base64.h"
#include "json/reply.h"
#include "values/date.h"
#include "values/value_map.h"

namespace ws {
namespace {

Value mapOf(std::initializer_list<std::pair<std::string, Value>> entries) {
  Value map = Value::map();
  for (const auto& [key, value] : entries)
    map.mapRef().assign(key, value);
  return map;
}

TEST(JsonWriter, writesMapsCompactInInsertionOrder) {
  const Value body = mapOf({{"ano", Value::string("2026")},
                            {"usua", Value::string("qorvendatix")},
                            {"pass", Value::string("PwcKuraBin")}});
  EXPECT_EQ(writeJson(body), R"({"ano":"2026","usua":"qorvendatix","pass":"PwcKuraBin"})");
}

TEST(JsonWriter, escapesOnlyQuotesBackslashesAndControlBytes) {
  // The control-byte case passes its length because a plain literal would end at its leading zero
  // byte. Bytes from 0x7F up go out unchanged, even where they are not valid UTF-8.
  const struct {
    std::string bytes;
    std::string json;
  } cases[] = {
      {"say \"hi\"", R"("say \"hi\"")"},
      {"C:\\dir/file", R"("C:\\dir/file")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {std::string("\x00\x01\x1B\x1F", 4), R"("\u0000\u0001\u001B\u001F")"},
      {"\x7F\x80\xE9\xFF", "\"\x7F\x80\xE9\xFF\""},
      {"", R"("")"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(writeJson(Value::string(c.bytes)), c.json);
}

TEST(JsonWriter, writesEveryKindOfValue) {
  const double inf = std::numeric_limits<double>::infinity();
  // The double 2.675 lies slightly below its decimal value, so rounding the binary number directly
  // would give 2.67, yet 2.68 is required. -0.004 rounds to zero and must lose its sign. Infinity
  // and the symbol come out as null.
  const Value array = Value::array({
      Value::integer(-12),
      Value::integer(5'000'000'000),
      Value::floating(1.5, 2),
      Value::floating(2.675, 2),
      Value::floating(-0.004, 2),
      Value::floating(7, 0),
      Value::floating(inf, 2),
      Value::logical(true),
      Value::logical(false),
      Value(),
      Value::array(),
      Value::map(),
      Value::date(julianFromDate(2026, 3, 7)),
      Value::symbol("MAIN"),
  });
  EXPECT_EQ(writeJson(array),
            R"([-12,5000000000,1.50,2.68,0.00,7,null,true,false,null,[],{},"20260307",null])");
}

TEST(JsonWriter, aContainerInsideItselfIsWrittenAsNull) {
  Value map = Value::map();
  map.mapRef().assign("self", map);
  map.mapRef().assign("n", Value::integer(1));
  EXPECT_EQ(writeJson(map), R"({"self":null,"n":1})");
  map.mapRef().clear();  // break the cycle so the map is freed
}

TEST(Base64, encodesOnOneLineWithPadding) {
  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foobar", "Zm9vYmFy"},
      {"\xFB\xFF\xFE", "+//+"},
      {std::string("\x00", 1), "AA=="},
      {"qorvendatix:PwcKuraBin", "cW9ydmVuZGF0aXg6UHdjS3VyYUJpbg=="},
  };
  for (const auto& c : cases)
    EXPECT_EQ(base64Encode(c.bytes), c.text);
  // 10,000 bytes make 3,334 groups of three, the last one padded, and four characters per group
  // give 13,336.
  const std::string longText = base64Encode(std::string(10'000, 'a'));
  EXPECT_EQ(longText.size(), 13'336u);
  EXPECT_EQ(longText.find_first_of("\r\n"), std::string::npos);
}

TEST(ReplyRule, onlyNilBecomesAnEmptyMap) {
  for (const char* text : {"", "null", "<html>error</html>", "\xEF\xBB\xBF{}"}) {
    const Value v = replyValue(text);
    ASSERT_TRUE(v.isMap()) << text;
    EXPECT_TRUE(v.mapRef().empty());
  }
  EXPECT_TRUE(replyValue(std::optional<std::string>()).isMap());
  EXPECT_TRUE(replyValue("[]").isArray());
  EXPECT_EQ(replyValue("7").asInt64(), 7);
  // A false reply must stay logical: the fallback to a map tests for nil, not for falsehood.
  EXPECT_EQ(replyValue("false").typeLetter(), 'L');
  EXPECT_EQ(replyValue(std::optional<std::string>("\"x\"")).str(), "x");
}

}  // namespace
}  // namespace ws
