// The reader fed a reply in pieces, as a transfer delivers it, against the
// reader given the whole text: the same tree for every input and every way
// of cutting it, and reading that keeps up with the bytes.
//
// WSCHECK_DIFF_SEED=S replays the generated replies and cuts of seed S.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/json_reader.h"
#include "json/json_text_scan.h"
#include "json/reply.h"
#include "json/reply_reader_thread.h"
#include "testing/hostile_replies.h"
#ifndef _WIN32
#include "tests/support/child_process.h"
#endif
#include "tests/support/json_reply_generator.h"
#include "tests/support/plain_json.h"
#include "values/text_buffer.h"

namespace ws {
namespace {

using test::treeDump;

std::uint64_t runSeed() {
  static const std::uint64_t nSeed = [] {
    const char* cText = std::getenv("WSCHECK_DIFF_SEED");
    const std::uint64_t n =
        cText && *cText ? std::strtoull(cText, nullptr, 10) : std::uint64_t{std::random_device()()};
    std::printf("cuts of seed %llu (WSCHECK_DIFF_SEED replays them)\n",
                static_cast<unsigned long long>(n));
    return n;
  }();
  return nSeed;
}

// Feeds the text in pieces whose ends are aCuts (ascending), each time as a
// text of its own in a fresh block, so that a reader holding on to an
// address of an earlier call reads freed memory (the sanitizers see it).
std::string dumpFedAt(std::string_view cText, const std::vector<std::size_t>& aCuts) {
  JsonStreamReader reader;
  for (std::size_t nCut : aCuts) {
    const std::string cSoFar(cText.substr(0, nCut));
    reader.advance(cSoFar);
  }
  const std::string cWhole(cText);
  return treeDump(reader.finish(cWhole));
}

// The same, letting go of all the text read before each call: each call
// gets only the text from the reader's offset on, as a text of its own.
std::string dumpFedInWindows(std::string_view cText, const std::vector<std::size_t>& aCuts) {
  JsonStreamReader reader;
  for (std::size_t nCut : aCuts) {
    const std::size_t nBase = reader.bytesRead();
    const std::string cWindow(cText.substr(nBase, nCut - nBase));
    reader.advance(cWindow, nBase);
  }
  const std::size_t nBase = reader.bytesRead();
  const std::string cRest(cText.substr(nBase));
  return treeDump(reader.finish(cRest, nBase));
}

// The reply rule on a text read in pieces of random sizes (1 byte to 3 MB).
std::string dumpReadInPieces(std::string_view cText, std::mt19937_64& rng,
                             std::size_t* pBytesAskedFor = nullptr) {
  std::size_t nAt = 0;
  const Value uReply = replyValueOfPieces([&](std::span<char> aInto) {
    const std::size_t nMost = std::uniform_int_distribution<std::size_t>(1, 3 << 20)(rng);
    const std::size_t nGiven = std::min({aInto.size(), nMost, cText.size() - nAt});
    std::memcpy(aInto.data(), cText.data() + nAt, nGiven);
    nAt += nGiven;
    return nGiven;
  });
  if (pBytesAskedFor) *pBytesAskedFor = nAt;
  return treeDump(uReply);
}

// The same through the download buffer, which moves as it grows.
std::string dumpFedThroughBuffer(std::string_view cText, std::size_t nPiece,
                                 JsonStreamReader& reader) {
  TextBuffer buffer;
  for (std::size_t nAt = 0; nAt < cText.size(); nAt += nPiece) {
    buffer.append(cText.substr(nAt, nPiece));
    reader.advance(buffer.view());
  }
  return treeDump(reader.finish(buffer.view()));
}

// The reply rule through the reader on a thread of its own, told the text
// so far at aCuts (ascending), each time as a text of its own that is gone
// before the next, as a transfer's buffer may move or go.
std::string dumpReadOnItsThread(std::string_view cText, const std::vector<std::size_t>& aCuts) {
  ReplyReaderThread reader;
  for (std::size_t nCut : aCuts)
    EXPECT_TRUE(reader.append(std::string(cText.substr(0, nCut))));
  EXPECT_TRUE(reader.append(std::string(cText)));
  EXPECT_EQ(reader.bytesTaken(), cText.size());
  return treeDump(reader.finish(cText));
}

// Equal dumps, or the first line where they part (a whole dump can run to
// megabytes).
::testing::AssertionResult sameTree(const std::string& cFed, const std::string& cWhole) {
  if (cFed == cWhole) return ::testing::AssertionSuccess();
  std::size_t nAt = 0;
  while (nAt < cFed.size() && nAt < cWhole.size() && cFed[nAt] == cWhole[nAt])
    ++nAt;
  const std::size_t nLine = cWhole.rfind('\n', nAt) + 1;  // 0 on the first line
  return ::testing::AssertionFailure()
         << "fed in pieces: " << cFed.substr(nLine, cFed.find('\n', nAt) - nLine)
         << "\nwhole text:    " << cWhole.substr(nLine, cWhole.find('\n', nAt) - nLine);
}

std::vector<std::size_t> randomCuts(std::size_t nSize, std::size_t nCount, std::mt19937_64& rng) {
  std::vector<std::size_t> aCuts;
  for (std::size_t i = 0; i < nCount && nSize > 0; ++i)
    aCuts.push_back(std::uniform_int_distribution<std::size_t>(0, nSize)(rng));
  std::sort(aCuts.begin(), aCuts.end());
  return aCuts;
}

std::vector<std::size_t> everyByte(std::size_t nSize) {
  std::vector<std::size_t> aCuts(nSize + 1);
  for (std::size_t i = 0; i <= nSize; ++i)
    aCuts[i] = i;
  return aCuts;
}

// Texts where a cut could fall inside a token: commas and escaped quotes
// inside strings, runs of backslashes, surrogate escapes, numbers, literals
// and plain keys that follow a remembered key list, failures and the text
// after a complete document. Each is also shifted by up to a block of
// blanks, so that every byte of it meets every position in the cut finder's
// blocks.
TEST(JsonStreamReader, everyCutOfTrickyTextsGivesTheWholeTextsTree) {
  const std::vector<std::string> aTexts = {
      R"({"a":"x,y","b\"":"\\","c":"\\\"",",":[1,2.5e-3,-0,1e400,true,false,null,"\u00f1,\ud83d\ude00"]})",
      R"([{"id":1,"name":"Jos\u00e9","tags":["a,b","c"]},{"id":2,"name":"Zo\u00eb","tags":[]},)"
      R"({"id":3,"name":"\\\\\\","tags":[","]},{"id":4,"nam":"x"},{"id":5,"name":"y","tags":{}}])",
      R"({"k":1,"k":[1,2,3],"k":{"x":1,"x":2},"z":"\\\\\\\\\",\\\\"})",
      R"([1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31])",
      R"([1 , 2 ,	3
 ,4,"five" ,  [6 ,7] , {"eight" : 8 , "nine":9}])",
      R"({"a":[1,2],"b":{"c":[{"d":1},{"d":2},{"d":3,"e":"\u0041,"}]},"f":"g")",  // cut short
      R"({"a":1,"b":2,,"c":3,"d":4,"e":5,"f":6,"g":7,"h":8,"i":9,"j":10,"k":11})",
      R"({"a":1,"b":tru,"c":3,"d":4,"e":5,"f":6,"g":7,"h":8,"i":9,"j":10,"k":11})",
      R"({"a":1,"b":"bad	tab","c":3,"d":4,"e":5,"f":6,"g":7,"h":8,"i":9,"j":10})",
      R"({"a":1,"b":2e+1,"c":3,"d":4,"e":5,"f":6,"g":7,"h":8,"i":9,"j":10,"k":11})",
      R"([[],[],{},[[[[[1,2],[3,4]]]]],[{"a":[{"b":[{"c":1},{"c":2}]},{"b":[]}]}],5]xyz,[1,2])",
      R"({}{"a":1,"b":2,"c":3,"d":4,"e":5,"f":6,"g":7,"h":8,"i":9,"j":10,"k":11})",
      R"("a top-level string, with commas, \"quoted\", and \\ backslashes",1,2,3,4,5,6,7,8)",
      R"(12345678901234567890123456789,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20)",
      R"(,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,)",
      R"(["\ud83d","\ude00\ud83d","\ud83d\u0041","\u12","\x",1,2,3,4,5,6,7,8,9,10,11,12,13,14])",
      std::string("[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,\"\xEF\xBB\xBF\xC3\xB1\",") +
          std::string(200, ' ') + "20]",
      std::string(130, '[') + "1,2" + std::string(130, ']'),
      "",
      std::string(150, ' '),
  };
  for (const std::string& cBase : aTexts)
    for (std::size_t nShift = 0; nShift <= 65; ++nShift) {
      const std::string cText = std::string(nShift, ' ') + cBase;
      const std::string cExpected = treeDump(readJson(cText));
      ASSERT_TRUE(sameTree(dumpFedAt(cText, everyByte(cText.size())), cExpected))
          << "fed a byte at a time: " << cText;
      ASSERT_TRUE(sameTree(dumpFedInWindows(cText, everyByte(cText.size())), cExpected))
          << "fed a byte at a time, the text read let go of: " << cText;
      JsonStreamReader reader;
      for (std::size_t nPiece : {7u, 64u, 65u})
        ASSERT_TRUE(sameTree(dumpFedThroughBuffer(cText, nPiece, reader), cExpected))
            << "fed " << nPiece << " bytes at a time: " << cText;
    }
}

// Every family of the differential test's generated replies, intact and
// damaged (cut short, bytes replaced, text inserted), fed at random cuts.
TEST(JsonStreamReader, generatedRepliesCutAtRandomGiveTheWholeTextsTree) {
  const std::uint64_t nSeed = runSeed();
  std::mt19937_64 rng(nSeed);
  for (std::uint64_t nIndex = 0; nIndex < 1500; ++nIndex) {
    const test::GeneratedReply reply = test::generateReply(nSeed, nIndex);
    const std::string cExpected = treeDump(readJson(reply.cText));
    const std::size_t nCuts = std::uniform_int_distribution<std::size_t>(1, 40)(rng);
    const std::vector<std::size_t> aCuts = randomCuts(reply.cText.size(), nCuts, rng);
    ASSERT_TRUE(sameTree(dumpFedAt(reply.cText, aCuts), cExpected))
        << "WSCHECK_DIFF_SEED=" << nSeed << " reply " << nIndex << " (" << reply.cKind
        << (reply.lDamaged ? ", damaged" : "") << ")";
    ASSERT_TRUE(sameTree(dumpFedInWindows(reply.cText, aCuts), cExpected))
        << "the text read let go of: WSCHECK_DIFF_SEED=" << nSeed << " reply " << nIndex;
    const std::string cReplyRule = treeDump(replyValue(reply.cText));
    ASSERT_TRUE(sameTree(dumpReadInPieces(reply.cText, rng), cReplyRule))
        << "read in pieces: WSCHECK_DIFF_SEED=" << nSeed << " reply " << nIndex;
    ASSERT_TRUE(sameTree(dumpReadOnItsThread(reply.cText, aCuts), cReplyRule))
        << "read on its own thread: WSCHECK_DIFF_SEED=" << nSeed << " reply " << nIndex;
  }
}

// The reader on its own thread with more bytes than it lets wait: a flood
// of empty containers, nesting past the depth bound, a reply followed by
// megabytes of other bytes, a string longer than the reader holds unread,
// fed faster than it reads, in pieces of a byte to a megabyte. It holds
// the feeder back and still gives the reply rule's Value; dropped at any
// point, it ends without a reply and without waiting.
TEST(ReplyReaderThread, feedsFasterThanItReadsGiveTheReplyRulesValue_andDroppingItEndsIt) {
  std::string cDeep;
  for (int i = 0; i < 3000; ++i)
    cDeep += "[1,";
  const std::string cRecords =
      test::arrayOfCopies(R"({"id":1,"nombre":"José Niño","total":-12.50})", 120'000);
  const std::vector<std::string> aReplies = {
      test::arrayOfCopies("[]", 2'000'000),
      cDeep,
      cRecords,
      cRecords + "," + std::string(3 * ReplyReaderThread::kMaxWaitingBytes, 'x'),
      "[\"" + std::string(ReplyReaderThread::kMaxUnreadBytes + (4 << 20), 'a') + "\",1,2]",
      "",
  };
  std::mt19937_64 rng(runSeed());
  for (const std::string& cReply : aReplies) {
    std::vector<std::size_t> aCuts;
    for (std::size_t nAt = 0; nAt < cReply.size();) {
      nAt = std::min(cReply.size(),
                     nAt + std::uniform_int_distribution<std::size_t>(1, 1 << 20)(rng));
      aCuts.push_back(nAt);
    }
    EXPECT_TRUE(sameTree(dumpReadOnItsThread(cReply, aCuts), treeDump(replyValue(cReply))))
        << cReply.substr(0, 80);
  }
  for (std::size_t nFed : {std::size_t{0}, std::size_t{1000}, cRecords.size() / 2}) {
    ReplyReaderThread dropped;
    EXPECT_TRUE(dropped.append(std::string_view(cRecords).substr(0, nFed)));
  }
}

// Replies built to make reading slow or large read the same in pieces: keys
// that share one probe run of the fast hash, a flood of empty containers,
// nesting past the depth bound with commas at every level.
TEST(JsonStreamReader, hostileRepliesInPiecesGiveTheWholeTextsTree) {
  std::string cDeep;
  for (int i = 0; i < 3000; ++i)
    cDeep += "[1,";
  const std::vector<std::string> aReplies = {
      test::objectOfKeys(test::collidingKeys(20'000)),
      test::arrayOfCopies("[]", 200'000),
      test::arrayOfCopies("{\"a\":{},\"b\":[[]]}", 20'000),
      cDeep,
      "{\"a\":1,\"b\":" + std::string(1500, '[') + std::string(1500, ']') + ",\"c\":2}",
  };
  std::mt19937_64 rng(runSeed());
  for (const std::string& cReply : aReplies) {
    const std::string cExpected = treeDump(readJson(cReply));
    JsonStreamReader reader;
    EXPECT_TRUE(sameTree(dumpFedThroughBuffer(cReply, 4096, reader), cExpected))
        << cReply.substr(0, 80);
    EXPECT_TRUE(sameTree(dumpFedAt(cReply, randomCuts(cReply.size(), 30, rng)), cExpected))
        << cReply.substr(0, 80);
  }
}

// A text read in pieces is read only until the reader has seen its first
// value end, as the whole text is decoded only that far: a reply followed
// by a comma and any amount of other bytes costs a piece of them at most.
// (Bytes without a comma are read to their end, and give the same value.)
TEST(JsonStreamReader, aReplyReadInPiecesEndsWithItsFirstValue) {
  std::mt19937_64 rng(runSeed());
  const std::string cReply = test::arrayOfCopies("{\"a\":[1,\"\u00f1\"]}", 1000);
  for (const std::string& cAfter : {"," + std::string(8 << 20, 'x'), std::string(8 << 20, 'x')}) {
    const std::string cText = cReply + cAfter;
    std::size_t nAskedFor = 0;
    EXPECT_TRUE(sameTree(dumpReadInPieces(cText, rng, &nAskedFor), treeDump(replyValue(cText))));
    if (cAfter.front() == ',') {
      EXPECT_LE(nAskedFor, cReply.size() + (3u << 20));
    }
  }
}

#ifndef _WIN32
std::string invoiceReply(const char* cMegabytes) {
  const test::ChildResult generated =
      test::runChild("/usr/bin/python3", {WSCHECK_INVOICE_GENERATOR, cMegabytes, "--seed", "11"},
                     {}, std::filesystem::temp_directory_path());
  EXPECT_EQ(generated.nExitCode, 0) << generated.cErr;
  return generated.cOut;
}

// The service's own shape (a map whose main key holds a long list of
// invoices with accented names, \u escapes and surrogate pairs), from 1 kB
// to 3 MB, in the pieces a transfer brings. Reading keeps up: when all but
// the last piece has come, all but about that piece has been read, so the
// decoding left for the end of the transfer is a piece's worth.
TEST(JsonStreamReader, invoiceRepliesReadAsTheyArriveAndEndAsTheWholeText) {
  std::mt19937_64 rng(runSeed());
  for (const char* cSize : {"0.001", "0.02", "3"}) {
    const std::string cReply = invoiceReply(cSize);
    ASSERT_GT(cReply.size(), 900u);
    const std::string cExpected = treeDump(readJson(cReply));
    EXPECT_TRUE(sameTree(dumpFedAt(cReply, randomCuts(cReply.size(), 25, rng)), cExpected))
        << cSize << " MB";
    EXPECT_TRUE(sameTree(dumpReadInPieces(cReply, rng), treeDump(replyValue(cReply))))
        << cSize << " MB, read in pieces";

    constexpr std::size_t kPiece = 16 * 1024;
    TextBuffer buffer;
    JsonStreamReader reader;
    for (std::size_t nAt = 0; nAt + kPiece < cReply.size(); nAt += kPiece) {
      buffer.append(std::string_view(cReply).substr(nAt, kPiece));
      reader.advance(buffer.view());
      // An invoice is under 2 kB: the last complete one ends that close.
      EXPECT_GE(reader.bytesRead() + 2048 + JsonCutFinder::kBlock, buffer.size());
    }
    buffer.append(std::string_view(cReply).substr(buffer.size()));
    EXPECT_TRUE(sameTree(treeDump(reader.finish(buffer.view())), cExpected)) << cSize << " MB";
  }
}
#endif  // the reply generator is a Python script of the build machine, not of Windows

}  // namespace
}  // namespace ws
