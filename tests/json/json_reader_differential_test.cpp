// The reader against a plain decoder written apart from it, on generated
// replies of many shapes.
//
// WSCHECK_DIFF_SEED=S runs the seed S (otherwise a random one, printed at
// the start); WSCHECK_DIFF_INDEX=I with it replays the one reply I of that run;
// WSCHECK_DIFF_REPLIES=N changes how many replies a run reads;
// WSCHECK_DIFF_KIND=K reads only the replies of one family (e.g. numbers).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <string_view>

#include "json/reply.h"
#include "tests/support/json_reply_generator.h"
#include "tests/support/plain_json.h"
#include "tests/support/sanitized_build.h"
#ifdef WSCHECK_SANITIZED
#include <sanitizer/common_interface_defs.h>
#endif

namespace ws::test {
namespace {

#ifdef WSCHECK_SANITIZED
// The reply being read, for the line a sanitizer's report ends with: a
// fault there stops the test before it can report anything itself.
std::uint64_t nCurrentSeed = 0;
std::uint64_t nCurrentIndex = 0;
void sayCurrentReply() {
  std::fprintf(stderr,
               "while reading generated reply WSCHECK_DIFF_SEED=%llu WSCHECK_DIFF_INDEX=%llu\n",
               static_cast<unsigned long long>(nCurrentSeed),
               static_cast<unsigned long long>(nCurrentIndex));
}
#endif

std::uint64_t envNumber(const char* cName, std::uint64_t nDefault) {
  const char* cText = std::getenv(cName);
  return cText && *cText ? std::strtoull(cText, nullptr, 10) : nDefault;
}

// The first line where two dumps differ, with the line before it.
std::string firstDifference(const std::string& cReader, const std::string& cPlain) {
  std::size_t nLine = 0;
  std::size_t a = 0;
  std::size_t b = 0;
  std::string cBefore;
  for (;;) {
    const std::size_t aEnd = cReader.find('\n', a);
    const std::size_t bEnd = cPlain.find('\n', b);
    const std::string cOne = cReader.substr(a, aEnd == std::string::npos ? aEnd : aEnd - a);
    const std::string cTwo = cPlain.substr(b, bEnd == std::string::npos ? bEnd : bEnd - b);
    if (cOne != cTwo || aEnd == std::string::npos || bEnd == std::string::npos)
      return "line " + std::to_string(nLine + 1) + " after `" + cBefore + "`\n  reader: " + cOne +
             "\n  plain:  " + cTwo;
    cBefore = cOne;
    a = aEnd + 1;
    b = bEnd + 1;
    ++nLine;
  }
}

std::string shown(std::string_view cText) {
  constexpr std::size_t kShown = 1500;
  std::string cOut(cText.substr(0, kShown));
  if (cText.size() > kShown) cOut += "… (" + std::to_string(cText.size()) + " bytes)";
  return cOut;
}

// Table of documented reading rules, each decoded by both sides: the plain
// decoder must be right on its own before agreeing with the reader counts.
TEST(JsonReaderDifferential, PlainDecoderAndReaderFollowTheReadingRules) {
  const auto intLine = [](const char* cValue, int nWidth) {
    return std::string("int32 ") + cValue + " width " + std::to_string(nWidth) + "\n";
  };
  struct Case {
    std::string_view cText;
    std::string cDump;
  };
  const Case aCases[] = {
      {"", "map 0\n"},
      {"\xEF\xBB\xBF{}", "map 0\n"},
      {"{}xyz", "map 0\n"},
      {"tru", "map 0\n"},
      {" 7 x", intLine("7", 10)},
      {"[1,2", "array 2\n  " + intLine("1", 10) + "  " + intLine("2", 10)},
      {"[1,[2,[3", "array 1\n  " + intLine("1", 10)},
      {"{\"a\":1,\"b\":", "map 1\n  key \"a\"\n    " + intLine("1", 10)},
      {"{\"a\":1,\"b\":2,\"a\":3}",
       "map 2\n  key \"a\"\n    " + intLine("3", 10) + "  key \"b\"\n    " + intLine("2", 10)},
      {"{\"a\":1,\"a\":{\"x\":", "map 1\n  key \"a\"\n    " + intLine("1", 10)},
      {"{\"\\u0061\":1,\"a\":2}", "map 1\n  key \"a\"\n    " + intLine("2", 10)},
      {"{\"a\":1,}", "map 1\n  key \"a\"\n    " + intLine("1", 10)},
      {"{\"x\":2e+1}", "map 1\n  key \"x\"\n    double 2 [4000000000000000] width 10 decimals 0\n"},
      {"[5.,7e-,1.005,-0.0]",
       "array 4\n  double 5 [4014000000000000] width 10 decimals 0\n"
       "  double 7 [401C000000000000] width 10 decimals 0\n"
       "  double 1.0049999999999999 [3FF0147AE147AE14] width 10 decimals 3\n"
       "  double -0 [8000000000000000] width 10 decimals 1\n"},
      {"[007,-9223372036854775808,9223372036854775808,1e400,1e-400]",
       "array 5\n  " + intLine("7", 10) +
           "  int64 -9223372036854775808 width 20\n"
           "  double 9.2233720368547758e+18 [43E0000000000000] width 20 decimals 0\n"
           "  double inf [7FF0000000000000] width 20 decimals 0\n"
           "  double 0 [0000000000000000] width 10 decimals 324\n"},
      {"[\"\\u00e1\\u20ac\\ud83d\\ude00\\u00FF\\/\",\"\xC3\xA1\"]",
       "array 2\n  string "
       "\"\\xC3\\xA1\\xE2\\x82\\xAC\\xF0\\x9F\\x98\\x80\\xC3\\xBF/\"\n  string \"\\xC3\\xA1\"\n"},
      {"[\"a\x01\"]", "array 0\n"},
      {"[\"\\x\"]", "array 0\n"},
  };
  for (const Case& c : aCases) {
    SCOPED_TRACE(std::string(c.cText));
    EXPECT_EQ(treeDump(plainReplyValue(c.cText)), c.cDump);
    EXPECT_EQ(treeDump(replyValue(c.cText)), c.cDump);
  }
  EXPECT_EQ(treeDump(plainReplyValue(std::nullopt)), "map 0\n");
}

// Thousands of generated replies per run; any difference in the trees (keys,
// order, types, number kinds, widths, decimals, double bits, bytes) fails
// with the seed and index that replay it.
TEST(JsonReaderDifferential, GeneratedRepliesDecodeAsThePlainDecoderDoes) {
  const std::uint64_t nSeed = envNumber("WSCHECK_DIFF_SEED", std::random_device()());
  const std::uint64_t nReplies = envNumber("WSCHECK_DIFF_REPLIES", 3000);
  const char* cOnly = std::getenv("WSCHECK_DIFF_INDEX");
  const std::uint64_t nFirst = cOnly && *cOnly ? envNumber("WSCHECK_DIFF_INDEX", 0) : 0;
  const std::uint64_t nEnd = cOnly && *cOnly ? nFirst + 1 : nReplies;
  const char* cKind = std::getenv("WSCHECK_DIFF_KIND");
  const bool lOneKind = cKind && *cKind;
  std::set<std::string_view> aKinds;
  std::uint64_t nDamaged = 0;
  std::printf("generated replies of seed %llu (WSCHECK_DIFF_SEED replays them)\n",
              static_cast<unsigned long long>(nSeed));
#ifdef WSCHECK_SANITIZED
  nCurrentSeed = nSeed;
  __sanitizer_set_death_callback(sayCurrentReply);
#endif
  for (std::uint64_t nIndex = nFirst; nIndex < nEnd; ++nIndex) {
#ifdef WSCHECK_SANITIZED
    nCurrentIndex = nIndex;
#endif
    const GeneratedReply reply = generateReply(nSeed, nIndex);
    if (lOneKind && reply.cKind != cKind) continue;
    aKinds.insert(reply.cKind);
    nDamaged += reply.lDamaged;
    const std::string cReader = treeDump(replyValue(reply.cText));
    const std::string cPlain = treeDump(plainReplyValue(reply.cText));
    if (cReader != cPlain) {
      ADD_FAILURE() << "the reader and the plain decoder differ; replay with WSCHECK_DIFF_SEED="
                    << nSeed << " WSCHECK_DIFF_INDEX=" << nIndex << " (" << reply.cKind
                    << (reply.lDamaged ? ", damaged" : "") << ")\n"
                    << firstDifference(cReader, cPlain) << "\nreply: " << shown(reply.cText);
      return;
    }
  }
  if ((cOnly && *cOnly) || lOneKind) return;
  // The run covered every family it claims to, intact and damaged.
  EXPECT_EQ(aKinds.size(), 8u) << "seed " << nSeed;
  EXPECT_GT(nDamaged, 0u) << "seed " << nSeed;
  EXPECT_LT(nDamaged, nReplies) << "seed " << nSeed;
}

}  // namespace
}  // namespace ws::test
