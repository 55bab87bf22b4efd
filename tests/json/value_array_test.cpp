#include "values/value_array.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "json/json_reader.h"
#include "values/small_blocks.h"
#include "values/value_map.h"

namespace ws {
namespace {

// Long enough to live on the heap, so a lost or doubled element shows as a
// wrong text rather than passing by luck.
Value longText(int n) {
  return Value::string("element number " + std::to_string(n) + " of the array");
}

void expectSame(const ValueArray& array, const std::vector<Value>& model, int nStep) {
  ASSERT_EQ(array.size(), model.size()) << "after step " << nStep;
  for (std::size_t i = 0; i < model.size(); ++i)
    ASSERT_TRUE(array[i] == model[i]) << "element " << i << " after step " << nStep;
}

// Arrays start with their elements in their own block (as the reader makes
// them) or empty; every operation must keep the same elements as a vector
// would, across the move out of the inline room and after a clear.
TEST(ValueArray, operationsMatchAVectorAcrossInlineRoomAndGrowth) {
  for (const char* cStart : {"[]", "[7]", "[1,2]", "[\"a\",[3],{\"k\":4},5.5,null]"}) {
    const Value aArray = readJson(cStart);
    ValueArray& array = aArray.items();
    std::vector<Value> model(array.begin(), array.end());
    std::mt19937 random(7);
    for (int nStep = 0; nStep < 400; ++nStep) {
      const std::size_t nAt = model.empty() ? 0 : random() % (model.size() + 1);
      switch (random() % 7) {
        case 0:
        case 1:
          array.push_back(longText(nStep));
          model.push_back(longText(nStep));
          break;
        case 2:
          array.insert(array.begin() + nAt, longText(nStep));
          model.insert(model.begin() + static_cast<std::ptrdiff_t>(nAt), longText(nStep));
          break;
        case 3:
          if (nAt < model.size()) {
            array.erase(array.begin() + nAt);
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(nAt));
          }
          break;
        case 4:
          array.resize(nAt + 2);
          model.resize(nAt + 2);
          break;
        case 5:
          if (!model.empty()) {
            array.emplace_back(array.front());  // an element of the array itself
            model.push_back(model.front());
          }
          break;
        default:
          if (nStep % 50 == 6) {
            array.clear();
            model.clear();
          }
          break;
      }
      expectSame(array, model, nStep);
    }
  }
}

TEST(ValueArray, copiesShareTheArrayAndOutliveTheDocument) {
  Value aInner;
  {
    const Value aDocument = readJson(R"([[1,2],{"a":[3]}])");
    aInner = aDocument.items()[0];
    aDocument.items()[0].items().push_back(Value::integer(9));
  }
  ASSERT_EQ(aInner.items().size(), 3u);
  EXPECT_EQ(aInner.items()[2].asInt64(), 9);
}

// Releasing a document gives back every block it took, whatever its inner
// arrays hold: a second decode and release of the same text must leave the
// pool exactly as the first did. A block kept back or freed twice shows.
TEST(ValueArray, releasingADocumentReturnsEveryBlock) {
  const char* aDocuments[] = {
      "[[1,2],[3.5,-4],[5,6]]",
      R"([[1,"a string long enough for the heap"],[2,"short"]])",
      R"([[[]],[[1]],[{}],[{"k":[1]}],[[1,2],[3,[4]]]])",
      R"({"rows":[[1,2],[true,null,"x"]],"more":{"a":[[]]}})",
  };
  for (const char* cDocument : aDocuments) {
    auto decodeAndDrop = [&] { const Value aDocument = readJson(cDocument); };
    decodeAndDrop();
    const std::size_t nIdle = idleBlockBytes();
    decodeAndDrop();
    EXPECT_EQ(idleBlockBytes(), nIdle) << cDocument;
  }
}

// A decoded map keeps its values in its own block; new keys move them out.
TEST(ValueMap, decodedMapGrowsAndErasesLikeABuiltOne) {
  const Value hDecoded = readJson(R"({"a":1,"b":"two","c":[3]})");
  ValueMap& map = hDecoded.mapRef();
  map.setCaseInsensitive(true);  // a mode kept beside the room's size
  for (int i = 0; i < 40; ++i)
    map.assign("k" + std::to_string(i), longText(i));
  map.eraseAt(1);
  map.assign("a", Value::integer(10));
  ASSERT_EQ(map.size(), 42u);
  EXPECT_EQ(map.keyAt(0), "a");
  EXPECT_EQ(map.valueAt(0).asInt64(), 10);
  EXPECT_EQ(map.keyAt(1), "c");
  EXPECT_TRUE(*map.find("K39") == longText(39));
  EXPECT_EQ(map.find("b"), nullptr);
  map.clear();
  map.assign("z", Value::integer(1));
  EXPECT_EQ(map.size(), 1u);
}

}  // namespace
}  // namespace ws
