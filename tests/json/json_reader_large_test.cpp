// Containers large enough to take the reader's value stack block as their
// own, beside containers that copy their values out of it: the tree must be
// the plain decoder's whichever way each container was built, complete or
// cut short, and a taken block must behave as any container's buffer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/json_reader.h"
#include "tests/support/plain_json.h"
#include "values/value_array.h"
#include "values/value_map.h"

namespace ws {
namespace {

// Past the count (2^20) from which a container takes the stack's block.
constexpr std::size_t kLarge = 1'100'000;
// Both sides of that count.
constexpr std::size_t kJustBelow = 1'048'575;
constexpr std::size_t kExactly = 1'048'576;

// nCount copies of cElement, comma-separated, with no brackets.
std::string run(std::string_view cElement, std::size_t nCount) {
  std::string cText;
  cText.reserve(nCount * (cElement.size() + 1));
  for (std::size_t i = 0; i < nCount; ++i) {
    if (i) cText += ',';
    cText += cElement;
  }
  return cText;
}

// Short distinct keys, "k0":0,"k1":1,…, with a few accented keys and \u
// escapes among them.
std::string entries(std::size_t nCount) {
  std::string cText;
  for (std::size_t i = 0; i < nCount; ++i) {
    if (i) cText += ',';
    cText += i % 100'000 == 7 ? "\"a\\u00f1o" : "\"k";
    cText += std::to_string(i) + "\":" + std::to_string(i % 10);
  }
  return cText;
}

struct LargeCase {
  const char* cName;
  std::string cText;
};

std::vector<LargeCase> largeCases() {
  return {
      {"top-level numbers", "[" + run("1", kLarge) + "]"},
      {"top-level empty arrays", "[" + run("[]", kLarge) + "]"},
      {"top-level empty maps", "[" + run("{}", kLarge) + "]"},
      {"just below the count", "[" + run("0", kJustBelow) + "]"},
      {"exactly the count", "[" + run("0", kExactly) + "]"},
      {"records under a key, with a key after them",
       R"({"facturas":[)" + run(R"({"n":1,"c":"Peña"})", kLarge) + R"(],"total":5})"},
      // The inner array's values sit above more values than it has: copied.
      {"a large array above a longer run",
       "[" + run("1", kLarge) + ",[2,2],[" + run("3", kLarge - 10) + "],4]"},
      // The second array is read into the fresh block the first one left.
      {"two large arrays one after the other",
       "[[" + run("1", kLarge) + "],[" + run("0", kLarge) + "],[1]]"},
      {"a large array inside a large array",
       "[[" + run("[]", kLarge) + "]," + run("0", kLarge) + "]"},
      {"a large object with repeated keys",
       "{" + entries(kLarge) + ",\"k5\":\"again\"," + entries(10) + "}"},
      {"a large object inside an array", "[1,{" + entries(kLarge) + "},2]"},
      // Cut short: the outermost container keeps what it completed.
      {"cut inside a large inner array", "[" + run("1", kLarge) + ",[" + run("2", kLarge) + ",x"},
      {"cut after a large inner array", "[[" + run("1", kLarge) + "],tru"},
      {"cut in the value after a large array", R"({"a":[)" + run("1", kLarge) + R"(],"b":)"},
      {"cut in a large object", "{" + entries(kLarge) + ",\"z\":"},
  };
}

// Compared as Values: a dump of every node of millions would cost more than
// the reading it checks.
TEST(JsonReaderLarge, everyLargeShapeReadsAsThePlainDecoderReadsIt) {
  for (const LargeCase& c : largeCases()) {
    const Value read = readJson(c.cText);
    const Value plain = test::plainReadJson(c.cText);
    EXPECT_TRUE(read == plain) << c.cName;
    EXPECT_EQ(read.itemCount(), plain.itemCount()) << c.cName;
  }
}

// A container built on the stack's block grows, shrinks and is released
// as any other: the sanitizers see each of its blocks freed once, by the
// right hand.
TEST(JsonReaderLarge, aContainerOnTheStacksBlockChangesAndReleasesAsAnyOther) {
  Value decoded = readJson("[" + run("7", kLarge) + "]");
  Value shared = decoded;
  ValueArray& aItems = decoded.items();
  aItems.push_back(Value::string("past the end of the taken block"));
  aItems.erase(aItems.begin(), aItems.begin() + 5);
  aItems.insert(aItems.begin(), Value::integer(1));
  ASSERT_EQ(shared.items().size(), kLarge - 3);
  EXPECT_TRUE(shared.items().back() == Value::string("past the end of the taken block"));
  aItems.resize(3);
  EXPECT_TRUE(shared == readJson("[1,7,7]"));
  decoded = Value();
  shared = Value();

  Value map = readJson("{" + entries(kLarge) + "}");
  ValueMap& hMap = map.mapRef();
  hMap.assign("new", Value::integer(-1));
  ASSERT_TRUE(hMap.erase("k0"));
  EXPECT_EQ(hMap.size(), kLarge);
  EXPECT_TRUE(*hMap.find("k1099999") == Value::integer(9));
  EXPECT_EQ(hMap.indexOf("new"), kLarge - 1);
}

}  // namespace
}  // namespace ws
