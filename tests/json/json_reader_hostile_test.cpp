// Replies built to make decoding slow: keys chosen to share one run of hash
// slots. The reader's key index hashes with a per-process secret, so such
// keys spread like any others and an object of them reads in linear time.

#include <gtest/gtest.h>

#include <cstdint>
#include <unordered_set>

#include "json/json_reader.h"
#include "testing/hostile_replies.h"
#include "values/key_hash.h"
#include "values/value_map.h"
#include "values/value_text.h"

namespace ws {
namespace {

constexpr std::size_t kCraftedKeys = 200'000;

TEST(JsonReaderHostile, keysCraftedForAnUnkeyedHashCollideThereButSpreadUnderTheKeyedOne) {
  const auto aKeys = test::collidingKeys(kCraftedKeys);
  std::unordered_set<std::uint64_t> unkeyedSlots;
  std::unordered_set<std::uint64_t> keyedSlots;
  constexpr std::uint64_t kSlotMask = (1u << 20) - 1;  // the index size for this many keys
  for (const std::string& cKey : aKeys) {
    unkeyedSlots.insert(Value::string(cKey).stringHash() & kSlotMask);
    keyedSlots.insert(keyedHash(cKey) & kSlotMask);
  }
  EXPECT_EQ(unkeyedSlots.size(), 1u);
  // 200,000 random draws among 2^20 slots leave about 181,000 distinct.
  EXPECT_GT(keyedSlots.size(), 170'000u);
}

TEST(JsonReaderHostile, anObjectOfCraftedKeysReadsWholeAndInOrder) {
  const auto aKeys = test::collidingKeys(kCraftedKeys);
  const Value decoded = readJson(test::objectOfKeys(aKeys));
  ASSERT_TRUE(decoded.isMap());
  const ValueMap& hMap = decoded.mapRef();
  ASSERT_EQ(hMap.size(), aKeys.size());
  for (std::size_t i = 0; i < aKeys.size(); ++i)
    ASSERT_EQ(hMap.keyAt(i), aKeys[i]) << i;
  // Looking the keys up again goes through the map's own index.
  for (std::size_t i = 0; i < aKeys.size(); i += 997)
    EXPECT_EQ(hMap.indexOf(aKeys[i]), i);
}

TEST(JsonReaderHostile, keyedHashesFoldCaseOnlyWhenAsked) {
  EXPECT_EQ(keyedHash("Numero"), keyedHash("Numero"));
  EXPECT_NE(keyedHash("Numero"), keyedHash("numero"));
  EXPECT_EQ(keyedHashFolded("Numero"), keyedHashFolded("nUMERO"));
  const std::string cLong(300, 'K');
  EXPECT_EQ(keyedHashFolded(cLong), keyedHashFolded(std::string(300, 'k')));
}

}  // namespace
}  // namespace ws

namespace ws {
namespace {

// Empty arrays and maps of a reply take no block until used; used, they
// behave as any container: shared by every copy, changed in place.
TEST(JsonReaderHostile, emptyContainersWithoutBlocksBehaveAsSharedContainers) {
  const Value decoded = readJson(R"({"lines":[],"extra":{},"rows":[[],{}]})");
  const ValueMap& hReply = decoded.mapRef();
  EXPECT_TRUE(decoded == readJson(R"({"lines":[],"extra":{},"rows":[[],{}]})"));
  EXPECT_EQ(hReply.find("lines")->typeLetter(), 'A');
  EXPECT_EQ(hReply.find("extra")->typeLetter(), 'H');

  // A copy taken before the first change sees the change: both share.
  Value lines = *hReply.find("lines");
  lines.items().push_back(Value::integer(7));
  ASSERT_EQ(hReply.find("lines")->items().size(), 1u);
  EXPECT_EQ(hReply.find("lines")->identity(), lines.identity());

  Value extra;
  extra = *hReply.find("extra");
  extra.mapRef().assign("k", Value::string("v"));
  EXPECT_TRUE(*hReply.find("extra")->mapRef().find("k") == Value::string("v"));

  // Changed in place through the tree itself.
  hReply.find("rows")->items()[0].items().push_back(Value::integer(1));
  hReply.find("rows")->items()[1].mapRef().assign("a", Value::integer(2));
  EXPECT_TRUE(*hReply.find("rows") == readJson(R"([[1],{"a":2}])"));
}

// Printing a reply reads it: its empty containers stay without blocks.
TEST(JsonReaderHostile, theLiteralFormOfEmptyContainersMakesNoBlocks) {
  const Value decoded = readJson(R"([[],{},[[]],{"a":[]},[{}]])");
  EXPECT_EQ(VALUETOEXP(decoded), "{{},{=>},{{}},{ \"a\" => {} },{{=>}}}");
  const ValueArray& aItems = decoded.items();
  EXPECT_EQ(aItems[0].itemCount(), 0u);
  EXPECT_EQ(aItems[2].itemCount(), 1u);
  for (const Value* pEmpty :
       std::initializer_list<const Value*>{&aItems[0], &aItems[1], &aItems[2].items()[0],
                                           aItems[3].mapRef().find("a"), &aItems[4].items()[0]})
    EXPECT_TRUE(pEmpty->hasNoBlockYet());
}

TEST(JsonReaderHostile, aReplyOfEmptyContainersReleasesCleanly) {
  for (const char* cElement : {"[]", "{}", "[[]]", "{\"a\":[]}"}) {
    Value decoded = readJson(test::arrayOfCopies(cElement, 1000));
    ASSERT_EQ(decoded.items().size(), 1000u) << cElement;
    Value kept = decoded.items()[500];  // makes one block, shared with the tree
    decoded = Value();
    EXPECT_TRUE(kept.isArray() || kept.isMap()) << cElement;
  }
}

}  // namespace
}  // namespace ws

// The address-space limit is a POSIX resource limit; the Windows build has
// no such cap to run into, so the case is Linux's alone.
#ifndef _WIN32
#include <sys/resource.h>

#include <cstdlib>
#include <new>

#include "tests/support/sanitized_build.h"

namespace ws {
namespace {

// Runs fnRead where memory runs out long before the tree of the ~72 MB reply
// of small arrays is made (600 MB of address space: room for what the
// process has and a little more); a death test, so the limit ends with it.
// Exits 42 when std::bad_alloc reached fnRead's caller.
template <class Read>
void readUnderMemoryLimit(Read fnRead) {
  rlimit limit{};
  getrlimit(RLIMIT_AS, &limit);
  limit.rlim_cur = 600ull << 20;
  setrlimit(RLIMIT_AS, &limit);
  try {
    fnRead();
    std::_Exit(1);
  } catch (const std::bad_alloc&) {
    std::_Exit(42);
  }
}

// Memory that runs out while a reply is read reaches the caller as
// std::bad_alloc: a partial tree would pass a cut reply off as whole. The
// same when it runs out while a piece of a reply that arrives is read: the
// reader reads no more, and finish gives std::bad_alloc again.
TEST(JsonReaderHostile, runningOutOfMemoryReachesTheCallerInsteadOfAPartialTree) {
  if (test::kSanitizedBuild)
    GTEST_SKIP() << "address-space limits do not work under the sanitizers";
  const std::string cReply = test::arrayOfCopies("[1,2,3,4,5,6,7,8]", 4'000'000);
  EXPECT_EXIT(readUnderMemoryLimit([&] { (void)readJson(cReply); }), ::testing::ExitedWithCode(42),
              "");
  EXPECT_EXIT(readUnderMemoryLimit([&] {
                JsonStreamReader reader;
                try {
                  reader.advance(cReply);
                } catch (const std::bad_alloc&) {
                  (void)reader.finish(cReply);
                }
              }),
              ::testing::ExitedWithCode(42), "");
}

}  // namespace
}  // namespace ws

#endif  // _WIN32
