/*
 * Checks what readJson makes of a complete, damaged or unusable text. Tables of fixed cases mostly
 * go through decoded(), which writes the tree back as compact JSON so that one string comparison
 * covers the whole of it. Numbers are also read straight from the Value, because kind, exact value
 * and decimals matter there, and random ones are compared with strtod and strtoll. The last tests
 * put several objects in one document, where objects can share a key list, and check that sharing
 * never shows in the result. The tests hold no common state, so their order does not matter.
 */
#include "json/json_reader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <random>
#include <string>

#include "json/json_writer.h"
#include "values/value_map.h"

namespace ws {
namespace {

// The compact JSON of what the reader made: a readable form of the whole
// tree, with numbers shown by the decimals they carry.
std::string decoded(std::string_view cText) {
  return writeJson(readJson(cText));
}

// The expected text is in the writer's compact form, not the input's: "[1, 2 ,3" is expected as
// "[1,2,3]".
struct Case {
  std::string input;
  std::string expected;
};

// Nil means that not even a first value could be read. A byte order mark or a form feed before the
// brace is enough for that, since neither counts as a blank, and so is a number starting with a
// plus sign or a point.
TEST(JsonReader, unusableRepliesGiveNil) {
  const std::string inputs[] = {
      "",
      "   \t\r\n",
      "null",
      " null ",
      "<html><body>502 Bad Gateway</body></html>",
      "\xEF\xBB\xBF{\"a\":1}",
      "\"unterminated",
      "tru",
      "-",
      "+1",
      ".5",
      "\x0C{}",
  };
  for (const auto& input : inputs)
    EXPECT_TRUE(readJson(input).isNil()) << input;
  EXPECT_TRUE(readJson(std::optional<std::string>()).isNil());
}

// Only the outermost container survives being cut; an unfinished container inside it is dropped
// with all it held, so "[1,[2,[3" gives "[1]". A repeated key replaces the earlier value only once
// its new value is complete, which is why "a" stays 1 when its second value is cut.
TEST(JsonReader, damagedRepliesKeepTheCompleteLeadingPart) {
  // The literal with the raw control byte is split in two because a \x escape takes every hex
  // digit after it, and the "c" of "control" would become part of it.
  const Case cases[] = {
      {"[1,2", "[1,2]"},
      {"{\"a\":1,\"b\":", "{\"a\":1}"},
      {"{\"a\":1 \"b\":2}", "{\"a\":1}"},
      {"{\"a\":[1,2", "{}"},
      {"[1,[2,[3", "[1]"},
      {"{\"a\":{\"b\":1},\"c\"", "{\"a\":{\"b\":1}}"},
      {"{\"a\":1,\"a\":[2", "{\"a\":1}"},
      {"{\"x\":2e+1}", "{\"x\":2}"},
      {"[1,]", "[1]"},
      {"[1,tru]", "[1]"},
      {"[1,-x]", "[1]"},
      {"{1:2}", "{}"},
      {"{\"a\" 1}", "{}"},
      {"{,}", "{}"},
      {"[\"ok\",\"raw\x01"
       "control\"]",
       "[\"ok\"]"},
      {"[\"ok\",\"bad \\x escape\"]", "[\"ok\"]"},
      {"[\"ok\",\"\\u00G0\"]", "[\"ok\"]"},
      {"[\"ok\",\"\\u12\"]", "[\"ok\"]"},
      {"[1}", "[1]"},
      {"[1, 2 ,3", "[1,2,3]"},
      {"[1,2,-", "[1,2]"},
      {"[1,2, x]", "[1,2]"},
      {"[1, 2 ,[3],4,\"a\",5 ,", "[1,2,[3],4,\"a\",5]"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(decoded(c.input), c.expected) << c.input;
}

// A repeated key keeps its first place and takes the last value: B, a, B gives B:3 before a:2.
// Keys differing only in case are separate entries.
TEST(JsonReader, readsDocumentsInOrderAndIgnoresWhatFollows) {
  const Case cases[] = {
      {"[]", "[]"},
      {" [ \r\n ] ", "[]"},
      {"{ \t }", "{}"},
      {"{}xyz", "{}"},
      {"7", "7"},
      {"7 8", "7"},
      {"true", "true"},
      {"[true,false,null]", "[true,false,null]"},
      {"{\"B\":1,\"a\":2,\"B\":3}", "{\"B\":3,\"a\":2}"},
      {"{\"Ano\":1,\"ano\":2}", "{\"Ano\":1,\"ano\":2}"},
      {" { \"a\" : [ 1 , { \"b\" : \"c\" } ] , \"d\" : { } } ",
       "{\"a\":[1,{\"b\":\"c\"}],\"d\":{}}"},
      {"[[],[[]],{}]", "[[],[[]],{}]"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(decoded(c.input), c.expected) << c.input;
}

TEST(JsonReader, stringsDecodeEscapesToUtf8AndKeepRawBytes) {
  const Case cases[] = {
      {R"(["a\"b\\c\/d"])", R"(["a\"b\\c/d"])"},
      {R"(["\b\f\n\r\t"])", R"(["\b\f\n\r\t"])"},
      {R"(["\u00f1\u00C1"])", "[\"\xC3\xB1\xC3\x81\"]"},
      {R"(["\u0041\u20AC\uFFFF"])", "[\"A\xE2\x82\xAC\xEF\xBF\xBF\"]"},
      {R"(["\ud83d\ude00"])", "[\"\xF0\x9F\x98\x80\"]"},  // a pair is one character
      {R"(["\uDBFF\uDFFF"])", "[\"\xF4\x8F\xBF\xBF\"]"},  // the last code point
      {R"(["a\ud83db"])",
       "[\"a\xEF\xBF\xBD"
       "b\"]"},                                                   // lone high surrogate
      {R"(["\ude00\ud83d"])", "[\"\xEF\xBF\xBD\xEF\xBF\xBD\"]"},  // reversed pair
      {R"(["\ud83d\u0041"])",
       "[\"\xEF\xBF\xBD"
       "A\"]"},  // high then no low
      {R"(["\ud83d\ud83d\ude00"])", "[\"\xEF\xBF\xBD\xF0\x9F\x98\x80\"]"},
      {R"(["\ud83d\n"])", "[\"\xEF\xBF\xBD\\n\"]"},
      {"[\"caf\xC3\xA9 \xE2\x98\x95\"]", "[\"caf\xC3\xA9 \xE2\x98\x95\"]"},
      {"[\"0123456789abcdefXYZ\", \"short\"]", "[\"0123456789abcdefXYZ\",\"short\"]"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(decoded(c.input), c.expected) << c.input;
}

TEST(JsonReader, numbersKeepKindAndTheDecimalsTheyWereWrittenWith) {
  const double inf = std::numeric_limits<double>::infinity();
  struct NumberCase {
    std::string input;
    bool integer;
    double value;
    int decimals;
  };
  // A negative exponent adds to the digits after the point, so 2.5e-3 has 1 + 3 = 4 decimals,
  // while a positive one takes none away: 1.25e1 keeps 2. A point or an exponent makes a number
  // floating even when its value is whole, as does going past 64 bits.
  const NumberCase cases[] = {
      {"0", true, 0, 0},
      {"-0", true, 0, 0},
      {"0001", true, 1, 0},
      {"-42", true, -42, 0},
      {"9223372036854775807", true, 9223372036854775807.0, 0},
      {"-9223372036854775808", true, -9223372036854775808.0, 0},
      {"9223372036854775808", false, 9223372036854775808.0, 0},
      {"1.5", false, 1.5, 1},
      {"1.50", false, 1.5, 2},
      {"2e3", false, 2000, 0},
      {"1E2", false, 100, 0},
      {"1.25e1", false, 12.5, 2},
      {"2.5e-3", false, 0.0025, 4},
      {"5.", false, 5, 0},
      {"5.e-2", false, 0.05, 2},
      {"7e-", false, 7, 0},
      {"1e400", false, inf, 0},
      {"-1e400", false, -inf, 0},
      {"0.0001e400", false, inf, 4},
      {"1e-400", false, 0, kJsonMaxDecimals},
      {"1e99999999999999999999", false, inf, 0},
  };
  for (const auto& c : cases) {
    const Value v = readJson(c.input);
    ASSERT_TRUE(v.isNumber()) << c.input;
    EXPECT_EQ(v.isInteger(), c.integer) << c.input;
    EXPECT_EQ(v.asDouble(), c.value) << c.input;
    EXPECT_EQ(v.decimals(), c.decimals) << c.input;
  }
  // The table compares doubles, and 9223372036854775807 rounds to 2^63 as a double, so a value off
  // by one would pass there. Only the integer accessor shows that the bounds are exact.
  EXPECT_EQ(readJson("9223372036854775807").asInt64(), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(readJson("-9223372036854775808").asInt64(), std::numeric_limits<std::int64_t>::min());
}

TEST(JsonReader, floatingNumbersAreTheNearestDouble) {
  // The seed is fixed so that a failing text comes back on the next run.
  std::mt19937_64 random(20260307);
  auto digits = [&](int nCount) {
    std::string text;
    for (int i = 0; i < nCount; ++i)
      text += static_cast<char>('0' + random() % 10);
    return text;
  };
  for (int i = 0; i < 20'000; ++i) {
    std::string text = (random() % 2 ? "-" : "") + digits(1 + static_cast<int>(random() % 12));
    // The count may be 0, which leaves a bare point as in "12.", a form the reader accepts.
    if (random() % 4) text += "." + digits(static_cast<int>(random() % 20));
    if (random() % 2) {
      text += random() % 2 ? "e-" : "E";
      // Exponents up to 329 either way take some values past the largest double and others down to
      // subnormals or zero.
      text += std::to_string(random() % 330);
    }
    // Without a point or an exponent the text would be read as a whole number, which the next test
    // covers.
    if (text.find_first_of(".eE") == std::string::npos) text += ".5";
    const Value v = readJson(text);
    ASSERT_TRUE(v.isNumber()) << text;
    // The comparison is exact, with no tolerance: a result one unit off in the last place fails.
    EXPECT_EQ(v.asDouble(), std::strtod(text.c_str(), nullptr)) << text;
    // Inside a document the digits are followed by more text.
    const Value inList = readJson("[" + text + "," + text + "]");
    EXPECT_EQ(inList.items()[0].asDouble(), v.asDouble()) << text;
  }
}

TEST(JsonReader, wholeNumbersAreExactWhileTheyFitSixtyFourBits) {
  std::mt19937_64 random(20261213);
  for (int i = 0; i < 20'000; ++i) {
    std::string text = random() % 2 ? "-" : "";
    text += static_cast<char>('1' + random() % 9);
    // One digit from 1 to 9 and up to 19 more give 1 to 20 digits. The 64-bit bounds have 19, so
    // texts fall on both sides of them.
    for (int n = static_cast<int>(random() % 20); n > 0; --n)
      text += static_cast<char>('0' + random() % 10);
    // strtoll sets errno on overflow but never clears it, so an earlier overflow would make every
    // later number look too large.
    errno = 0;
    const long long nExpected = std::strtoll(text.c_str(), nullptr, 10);
    const bool lFits = errno != ERANGE;
    // The first copy ends at a comma and the second at the bracket. The named Value keeps the
    // array alive while the loop below walks it.
    const Value aPair = readJson("[" + text + "," + text + "]");
    for (const Value& v : aPair.items()) {
      ASSERT_EQ(v.isInteger(), lFits) << text;
      if (lFits)
        EXPECT_EQ(v.asInt64(), nExpected) << text;
      else
        EXPECT_EQ(v.asDouble(), std::strtod(text.c_str(), nullptr)) << text;
    }
  }
}

TEST(JsonReader, decimalsRoundTripHalfAwayFromZero) {
  // Each number is written with the decimals it was read with: 1.0e-2 has 1 + 2 = 3, so it comes
  // back as 0.010.
  EXPECT_EQ(decoded("[1.005,2.675,-0.125,0.1,1234567.89,1.0e-2]"),
            "[1.005,2.675,-0.125,0.1,1234567.89,0.010]");
}

TEST(JsonReader, objectsOfOneShapeShareTheirKeys) {
  const Value list = readJson(R"([{"id":1,"name":"a"},{"id":2,"name":"b"},{"name":"c","id":3}])");
  const auto& items = list.items();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].mapRef().keyList(), items[1].mapRef().keyList());
  // The third object has the same keys in another order, and order is part of a key list, so it
  // cannot share.
  EXPECT_NE(items[0].mapRef().keyList(), items[2].mapRef().keyList());

  const auto second = std::next(items[0].mapRef().begin());
  EXPECT_EQ(second->key.str(), "name");
  EXPECT_EQ(second->value.str(), "a");

  // These two maps shared one key list until now. One gains a key and the other loses one, and
  // neither change may reach the other map.
  items[1].mapRef().assign("extra", Value::logical(true));
  items[0].mapRef().erase("id");
  EXPECT_EQ(writeJson(list),
            R"([{"name":"a"},{"id":2,"name":"b","extra":true},{"name":"c","id":3}])");
}

// An object read after others of a similar shape decodes as it would alone:
// same keys in the same order, repeats replacing in place, escaped keys
// read for what they mean. Every record is read after every other, as an
// element and as an entry value.
TEST(JsonReader, anObjectDecodesTheSameWhateverObjectsCameBefore) {
  // The closing brace is left off so that the records below can end the same 20 keys in different
  // ways.
  std::string manyKeys = "{";
  for (int i = 0; i < 20; ++i)
    manyKeys += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
  const std::vector<std::string> records = {
      R"({"a":1,"b":2,"c":3})",
      R"({"a":1,"b":2})",
      R"({"a":1,"b":2,"c":3,"d":4})",
      R"({"a":1,"c":3,"b":2})",
      R"({"a":1,"b":2,"a":5})",
      R"({"a":1,"b":2,"c":3,"b":9})",
      R"({"a":1,"bA":2})",
      R"({"a":1,"b\u0041":2,"c":3})",
      R"({"a\"q":1,"b":2})",
      R"({"a\"q":1,"b":2,"c\\d":3})",
      R"({"a":{"a":1,"b":2},"b":[{"a":3}]})",
      manyKeys + "}",
      manyKeys + R"(,"k3":"again","k20":20})",
      manyKeys.substr(0, manyKeys.rfind(',')) + R"(,"k19":19,"k0":0})",
  };
  for (const std::string& first : records)
    for (const std::string& second : records) {
      const Value alone = readJson(second);
      // By the time the third element is read, the keys of the first record have come by twice.
      const Value inList = readJson("[" + first + "," + first + "," + second + "]");
      ASSERT_TRUE(inList.items()[2] == alone) << first << " then " << second;
      EXPECT_EQ(writeJson(inList.items()[2]), writeJson(alone));
      const Value inMap = readJson(R"({"x":)" + first + R"(,"y":)" + second + "}");
      EXPECT_EQ(writeJson(*inMap.mapRef().find("y")), writeJson(alone)) << first << " / " << second;
    }
}

// A reply cut inside an object that follows its neighbours' keys keeps the
// complete leading part, as for any other object.
TEST(JsonReader, aDamagedObjectOfAKnownShapeKeepsTheLeadingPart) {
  const std::string record = R"({"id":1,"name":"a","tags":[1,2]})";
  const std::string next = R"({"id":2,"name":"b","tags":[1,2]})";
  // The cuts fall inside a key, after a complete value, inside a nested array and after a key the
  // first record lacks. The second object is lost whole each time, even with its id complete,
  // because it is not the outermost container.
  for (const std::string cCut : {R"({"id":2,"na)", R"({"id":2,"name":"b")",
                                 R"({"id":2,"name":"b","tags":[1)", R"({"id":2,"name":"b","x":)"})
    EXPECT_EQ(decoded("[" + record + "," + cCut), "[" + record + "]") << cCut;
  // With the second object closed, the trailing comma costs nothing and both records stay.
  EXPECT_EQ(decoded("[" + record + "," + next + ","), "[" + record + "," + next + "]");
  EXPECT_EQ(decoded(R"({"r":)" + record + R"(,"s":{"id":2,"name":)"), R"({"r":)" + record + "}");
}

}  // namespace
}  // namespace ws
