// Long arrays of whole numbers are kept packed, four bytes an element: the
// tree must read exactly as the plain decoder's, packed or not, whole, cut
// or arriving in pieces, and reading it must not unpack it.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "json/json_reader.h"
#include "json/json_writer.h"
#include "tests/support/plain_json.h"
#include "values/value_map.h"
#include "values/value_text.h"

namespace ws {
namespace {

// "[" nCount numbers "]" from nFirst on, with negative ones and the 32-bit
// bounds among them.
std::string numberList(int nCount, int nFirst = 0) {
  std::string cText = "[";
  for (int n = 0; n < nCount; ++n) {
    if (n) cText += n % 7 == 0 ? ", " : ",";
    const int nValue = nFirst + n;
    if (nValue % 1000 == 998)
      cText += "-2147483648";
    else if (nValue % 1000 == 999)
      cText += "2147483647";
    else
      cText += std::to_string(nValue % 3 == 0 ? -nValue : nValue);
  }
  return cText + "]";
}

// A list of numbers with cElement put in at nAt (spliced in, then a comma).
std::string listWith(int nCount, int nAt, const std::string& cElement) {
  std::string cText = numberList(nCount);
  std::size_t nPos = 1;
  for (int n = 0; n < nAt; ++n)
    nPos = cText.find(',', nPos) + 1;
  cText.insert(nPos, cElement + ",");
  return cText;
}

const ValueArray& arrayAt(const Value& uRoot, const std::vector<std::size_t>& aPath) {
  const Value* pAt = &uRoot;
  for (std::size_t nIndex : aPath)
    pAt = &pAt->items()[nIndex];
  return pAt->items();
}

struct PackingCase {
  const char* cName;
  std::string cText;
  // Arrays expected packed (paths of indexes from the root) and not packed.
  std::vector<std::vector<std::size_t>> aPacked;
  std::vector<std::vector<std::size_t>> aUnpacked;
};

std::vector<PackingCase> packingCases() {
  const std::string cInner = numberList(1500, 40);
  return {
      {"short list stays ordinary", numberList(200), {}, {{}}},
      {"long list", numberList(20000), {{}}, {}},
      {"long list inside a map", "{\"estado\":\"ok\",\"datos\":" + numberList(5000) + "}", {}, {}},
      {"64-bit number at the end", listWith(5000, 4999, "2147483648"), {}, {{}}},
      {"64-bit number at the start", listWith(5000, 0, "-2147483649"), {}, {{}}},
      {"fraction in the middle", listWith(5000, 2500, "1.5"), {}, {{}}},
      {"whole number with a point", listWith(5000, 4000, "1.0"), {}, {{}}},
      {"exponent", listWith(5000, 4000, "1e2"), {}, {{}}},
      {"negative zero is the whole number zero", listWith(5000, 4000, "-0"), {{}}, {}},
      {"text",
       listWith(5000, 3000,
                "\"Jos\\u00e9 N\xC3\xBA\xC3\xB1"
                "ez\""),
       {},
       {{}}},
      {"true and null", listWith(5000, 3000, "true,null"), {}, {{}}},
      {"empty containers", listWith(5000, 4990, "[],{}"), {}, {{}}},
      {"long list inside a long list", listWith(3000, 1500, cInner), {{1500}}, {{}}},
      {"lists of long lists", "[" + cInner + "," + cInner + ",[1,2]]", {{0}, {1}}, {{}, {2}}},
  };
}

// Every packed array of the tree, found without unpacking any.
void countPacked(const Value& uValue, int& nPacked) {
  if (uValue.isMap() && !uValue.hasNoBlockYet()) {
    for (const auto& entry : uValue.mapRef())
      countPacked(entry.value, nPacked);
  } else if (uValue.isArray() && !uValue.hasNoBlockYet()) {
    if (uValue.items().isPacked()) ++nPacked;
    uValue.items().forEachElement([&](const Value& item) {
      countPacked(item, nPacked);
      return true;
    });
  }
}

TEST(JsonReaderPacking, longListsOfWholeNumbersArePackedAndReadAsThePlainDecoderReadsThem) {
  for (const PackingCase& test : packingCases()) {
    SCOPED_TRACE(test.cName);
    const Value uRead = readJson(test.cText);
    int nPackedBefore = 0;
    countPacked(uRead, nPackedBefore);
    if (test.cText.starts_with('{')) {
      EXPECT_EQ(nPackedBefore, 1);
    }
    for (const auto& aPath : test.aPacked) {
      EXPECT_TRUE(arrayAt(uRead, aPath).isPacked());
    }
    for (const auto& aPath : test.aUnpacked) {
      EXPECT_FALSE(arrayAt(uRead, aPath).isPacked());
    }
    int nPackedAfterPaths = 0;
    countPacked(uRead, nPackedAfterPaths);
    ASSERT_EQ(nPackedAfterPaths, nPackedBefore) << "finding the arrays unpacked one";

    // Writing the tree out reads it without unpacking, and says the same as
    // for the plain decoder's tree.
    const Value uPlain = test::plainReadJson(test.cText);
    EXPECT_EQ(writeJson(uRead), writeJson(uPlain));
    EXPECT_EQ(VALUETOEXP(uRead), VALUETOEXP(uPlain));
    EXPECT_TRUE(uRead == uPlain);
    EXPECT_TRUE(uPlain == uRead);
    int nPackedAfterReading = 0;
    countPacked(uRead, nPackedAfterReading);
    EXPECT_EQ(nPackedAfterReading, nPackedBefore) << "reading unpacked an array";

    EXPECT_EQ(test::treeDump(uRead), test::treeDump(uPlain));
  }
}

TEST(JsonReaderPacking, aCutListKeepsWhatCameWholeAsThePlainDecoderDoes) {
  for (const std::string& cText :
       {numberList(6000), listWith(6000, 3000, "\"x\""), listWith(3000, 100, numberList(2000))}) {
    for (std::size_t nCut = 1; nCut < cText.size(); nCut += 331) {
      const std::string_view cPart(cText.data(), nCut);
      ASSERT_EQ(test::treeDump(readJson(cPart)), test::treeDump(test::plainReadJson(cPart)))
          << "cut at " << nCut;
    }
  }
}

TEST(JsonReaderPacking, aListArrivingInPiecesReadsAsTheWholeText) {
  const std::string cText = "{\"datos\":" + listWith(8000, 7000, numberList(3000)) + "}";
  const std::string cExpected = test::treeDump(readJson(cText));
  for (std::size_t nPiece : {1u, 7u, 100u, 4093u, 65536u}) {
    JsonStreamReader reader;
    std::string cSoFar;
    for (std::size_t nAt = 0; nAt < cText.size(); nAt += nPiece) {
      cSoFar.append(cText, nAt, nPiece);
      reader.advance(cSoFar, 0);
    }
    EXPECT_EQ(test::treeDump(reader.finish(cSoFar, 0)), cExpected) << "pieces of " << nPiece;
  }
}

// Any access but reading by value turns a packed array into ordinary
// values once, in place: every holder of it sees the same elements, and
// changes go on as in any array.
TEST(JsonReaderPacking, changingAPackedListUnpacksItForEveryHolder) {
  const Value uList = readJson(numberList(3000));
  const Value uOtherHolder = uList;
  ValueArray& list = uList.items();
  ASSERT_TRUE(list.isPacked());
  EXPECT_EQ(list.element(998).asInt64(), -2147483648LL);
  EXPECT_EQ(list.element(5).asInt64(), 5);
  EXPECT_EQ(list.element(6).asInt64(), -6);

  list.push_back(Value::string("final"));
  EXPECT_FALSE(list.isPacked());
  ASSERT_EQ(uOtherHolder.items().size(), 3001u);
  EXPECT_EQ(uOtherHolder.items()[999].asInt64(), 2147483647);
  EXPECT_EQ(uOtherHolder.items()[3000].str(), "final");
  list.erase(list.begin(), list.begin() + 1000);
  EXPECT_EQ(list.front().asInt64(), 1000);
  EXPECT_TRUE(test::treeDump(uList) == test::treeDump(uOtherHolder));

  const Value uShared = readJson(numberList(500, 100));
  Value uCopy = uShared;
  uCopy.items()[0] = Value::integer(42);
  EXPECT_EQ(uShared.items().element(0).asInt64(), 42);
}

}  // namespace
}  // namespace ws
