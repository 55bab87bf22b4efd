// Replies whose objects share, repeat and outgrow key lists: the reader
// reuses the key list of earlier objects while it reads later ones, and these
// documents are built to make such a list lose its last holder mid-read.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "json/json_reader.h"
#include "json/json_writer.h"
#include "values/value_map.h"

namespace ws {
namespace {

// A JSON text and the tree it must decode to, built side by side.
struct Doc {
  std::string cText;
  Value expected;
};

// Writes one object from (key, value text, value) entries; a repeated key
// replaces the earlier value in its place, as the reader does.
struct ObjectWriter {
  std::string cText = "{";
  Value hMap = Value::map();

  ObjectWriter& add(const std::string& cKey, const std::string& cValueText, Value value) {
    if (cText.size() > 1) cText += ',';
    cText += '"' + cKey + "\":" + cValueText;
    hMap.mapRef().assign(cKey, std::move(value));
    return *this;
  }
  ObjectWriter& add(const std::string& cKey, const Doc& inner) {
    return add(cKey, inner.cText, inner.expected);
  }
  ObjectWriter& add(const std::string& cKey, int nNumber) {
    return add(cKey, std::to_string(nNumber), Value::integer(nNumber));
  }
  Doc done() { return {cText + '}', hMap}; }
};

void expectDecodes(const Doc& doc) {
  const Value decoded = readJson(doc.cText);
  ASSERT_TRUE(decoded == doc.expected) << "input:    " << doc.cText.substr(0, 400)
                                       << "\ndecoded:  " << writeJson(decoded).substr(0, 400)
                                       << "\nexpected: " << writeJson(doc.expected).substr(0, 400);
}

// {"k":0,"0":0,...}: with more than 64 keys the list is not shared through
// the document's shape table, so its only holders are the map and the guess.
Doc wideObject(int nKeys) {
  ObjectWriter object;
  object.add("k", 0);
  for (int i = 0; i < nKeys - 1; ++i)
    object.add(std::to_string(i), 0);
  return object.done();
}

// A wide object whose map a repeated key drops at once, then a sibling that
// starts like it and holds an object whose first key may take over the
// remembered slot of the wide list. Some first key among the candidates
// does; the sibling must still read whole.
// The inner value is a number, or a string with escapes whose bytes (eight
// of 'A' at a time) land where the dropped list was.
TEST(JsonReaderShapes, aDroppedWideListStaysValidForTheSiblingThatFollowsIt) {
  const std::string cLetters(40, 'A');
  const Doc inners[] = {{"0", Value::integer(0)},
                        {"\"\\u0041" + cLetters + "\"", Value::string("A" + cLetters)}};
  for (int nCandidate = 0; nCandidate < 1024; ++nCandidate) {
    ObjectWriter inner;
    inner.add("q" + std::to_string(nCandidate), inners[nCandidate % 2]);
    ObjectWriter sibling;
    sibling.add("k", inner.done()).add("0", 0);
    ObjectWriter outer;
    outer.add("a", wideObject(65)).add("a", 0).add("b", sibling.done());
    expectDecodes(outer.done());
    if (HasFatalFailure()) return;
  }
}

// Records of ever new shapes fill the document's shape table; past that, a
// record's list is held by its map alone, which a repeated key drops while
// the next record still follows the list. The records come first in every
// document, so they are written once and checked by count and by the last
// entries.
TEST(JsonReaderShapes, listsPastTheShapeTableOutliveTheirDroppedMaps) {
  for (int nShapes : {2048, 2100}) {
    ObjectWriter records;
    for (int i = 0; i < nShapes; ++i) {
      ObjectWriter record;
      record.add("s" + std::to_string(i), i);
      records.add("r" + std::to_string(i), record.done());
    }
    ObjectWriter pair;
    pair.add("x", 1).add("y", 2);
    const std::string cRepeated = ",\"p\":" + pair.done().cText + ",\"p\":0,\"q\":";
    for (int nCandidate = 0; nCandidate < 512; ++nCandidate) {
      ObjectWriter deeper;
      deeper.add("c" + std::to_string(nCandidate), 1);
      ObjectWriter sibling;
      sibling.add("x", deeper.done()).add("y", 2);
      const Doc last = sibling.done();
      const Value decoded = readJson(records.cText + cRepeated + last.cText + '}');
      ASSERT_TRUE(decoded.isMap());
      const ValueMap& hDecoded = decoded.mapRef();
      ASSERT_EQ(hDecoded.size(), static_cast<std::size_t>(nShapes) + 2) << nCandidate;
      EXPECT_TRUE(hDecoded.valueAt(0) == records.hMap.mapRef().valueAt(0));
      EXPECT_TRUE(*hDecoded.find("p") == Value::integer(0));
      ASSERT_TRUE(*hDecoded.find("q") == last.expected)
          << nCandidate << ": " << writeJson(*hDecoded.find("q"));
    }
  }
}

// Random records over a small vocabulary of keys: shared first keys at many
// depths, repeated keys, nested objects and arrays of records. Each document
// is about 2 KB, the size at which such a reply once lost a map's first key.
Doc randomValue(std::mt19937& rng, int nDepth);

Doc randomObject(std::mt19937& rng, int nDepth) {
  ObjectWriter object;
  const int nEntries = static_cast<int>(rng() % 7);
  for (int i = 0; i < nEntries; ++i) {
    const std::string cKey = "k" + std::to_string(rng() % 24);
    object.add(cKey, randomValue(rng, nDepth + 1));
  }
  return object.done();
}

Doc randomValue(std::mt19937& rng, int nDepth) {
  const unsigned nPick = nDepth > 4 ? 0 : rng() % 5;
  if (nPick == 1 || nPick == 2) return randomObject(rng, nDepth);
  if (nPick == 3) {
    std::string cText = "[";
    std::vector<Value> aItems;
    const int nCount = static_cast<int>(rng() % 5);
    for (int i = 0; i < nCount; ++i) {
      const Doc item = randomObject(rng, nDepth + 1);
      cText += (i ? "," : "") + item.cText;
      aItems.push_back(item.expected);
    }
    return {cText + ']', Value::array(std::move(aItems))};
  }
  const int nNumber = static_cast<int>(rng() % 100);
  return {std::to_string(nNumber), Value::integer(nNumber)};
}

TEST(JsonReaderShapes, randomRecordsWithSharedAndRepeatedKeysReadWhole) {
  for (unsigned nSeed = 1; nSeed <= 500; ++nSeed) {
    std::mt19937 rng(nSeed);
    ObjectWriter outer;
    for (int i = 0; i < 12; ++i)
      outer.add("k" + std::to_string(rng() % 8), randomObject(rng, 1));
    SCOPED_TRACE("seed " + std::to_string(nSeed));
    expectDecodes(outer.done());
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace ws
