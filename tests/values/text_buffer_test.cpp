#include "values/text_buffer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace ws {
namespace {

// Text in pieces of every size, accented letters included, arrives whole and
// in order, and the buffer is empty once it has handed the text over.
TEST(TextBuffer, piecesOfAnySizeArriveWholeAndInOrder) {
  std::mt19937 random(7);
  const std::string cAlphabet = "abc \"{}:,0123456789\xC3\xA9\xC3\xB1\xE2\x82\xAC";
  for (const std::size_t nTotal : {0u, 1u, 15u, 16u, 4096u, 70000u, 3u << 20}) {
    std::string cExpected;
    TextBuffer buffer;
    while (cExpected.size() < nTotal) {
      std::string cPiece(std::min<std::size_t>(random() % 20000 + 1, nTotal - cExpected.size()),
                         ' ');
      for (char& c : cPiece)
        c = cAlphabet[random() % cAlphabet.size()];
      buffer.append(cPiece);
      cExpected += cPiece;
      ASSERT_EQ(buffer.view(), cExpected);
    }
    const Value uText = buffer.takeValue();
    EXPECT_TRUE(uText.isString());
    EXPECT_EQ(uText.str(), cExpected) << nTotal;
    EXPECT_TRUE(buffer.empty());
    EXPECT_EQ(buffer.capacity(), 0u);
  }
}

// Growth by append: half again while small, past 1 MiB straight to a block
// of its own mapping, and never more room than the growth limit unless one
// append needs it.
TEST(TextBuffer, growthStopsAtItsLimit) {
  struct Case {
    std::size_t nLimit;
    std::size_t nWritten;
    std::size_t nCapacity;
  };
  const std::size_t nMapping = TextBuffer::kOwnMappingBytes;
  const Case cases[] = {
      {std::size_t(-1), 100000, 131072},
      {std::size_t(-1), 2u << 20, nMapping},
      {std::size_t(-1), nMapping + 1, nMapping + nMapping / 2},
      {3u << 20, 3u << 20, 3u << 20},
      {40u << 20, 40u << 20, 40u << 20},
      {100000, 150000, 150000},
  };
  const std::string cPiece(16384, '\xC3');
  for (const Case& c : cases) {
    TextBuffer buffer;
    buffer.limitGrowth(c.nLimit);
    for (std::size_t nLeft = c.nWritten; nLeft > 0;) {
      const std::size_t nTake = std::min(nLeft, cPiece.size());
      buffer.append(std::string_view(cPiece).substr(0, nTake));
      nLeft -= nTake;
    }
    EXPECT_EQ(buffer.size(), c.nWritten);
    EXPECT_EQ(buffer.capacity(), c.nCapacity) << c.nLimit << " " << c.nWritten;
  }
}

// Around the size where a text leaves the small block pools and around the
// short strings kept inside a Value; the sanitizer run checks each is freed
// the way it was made, through copies that outlive the original.
TEST(TextBuffer, handsOverTextsOfEverySizeClass) {
  for (const std::size_t nSize : {0u, 1u, 15u, 16u, 239u, 240u, 241u, 242u, 4096u, 200000u}) {
    TextBuffer buffer;
    buffer.append(std::string(nSize, 'q'));
    Value uCopy;
    {
      const Value uText = buffer.takeValue();
      uCopy = uText;
    }
    EXPECT_EQ(uCopy.str(), std::string(nSize, 'q')) << nSize;
  }
}

// A large text that fills its room becomes the Value in place: the bytes the
// reply reader sees are the bytes the download wrote.
TEST(TextBuffer, aLargeTextKeepsItsBlock) {
  const std::size_t nSize = 5u << 20;
  TextBuffer buffer;
  buffer.reserve(nSize);
  buffer.append(std::string(nSize, 'x'));
  const char* pBefore = buffer.view().data();
  const Value uText = buffer.takeValue();
  EXPECT_EQ(uText.str().data(), pBefore);
  EXPECT_EQ(uText.str().size(), nSize);
}

TEST(TextBuffer, dropPrefixKeepsTheRest) {
  struct Case {
    std::string cText;
    std::size_t nDrop;
    std::string cLeft;
  };
  const std::string cLong = "\xEF\xBB\xBF" + std::string(300, 'z');
  const Case cases[] = {
      {"abc", 0, "abc"},
      {"abc", 1, "bc"},
      {"abc", 3, ""},
      {"abc", 9, ""},
      {cLong, 3, std::string(300, 'z')},
  };
  for (const Case& c : cases) {
    TextBuffer buffer;
    buffer.append(c.cText);
    buffer.dropPrefix(c.nDrop);
    EXPECT_EQ(buffer.view(), c.cLeft);
    EXPECT_EQ(buffer.takeValue().str(), c.cLeft);
  }
}

TEST(TextBuffer, aSizeNoMemoryCanHoldFailsAsOutOfMemoryAndKeepsTheText) {
  TextBuffer buffer;
  buffer.append("kept");
  EXPECT_THROW(buffer.reserve(static_cast<std::size_t>(-1) - 8), std::bad_alloc);
  EXPECT_EQ(buffer.view(), "kept");
}

}  // namespace
}  // namespace ws
