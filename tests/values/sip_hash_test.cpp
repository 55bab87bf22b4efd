// SipHash-2-4 against the reference vectors of its authors (key 00..0f,
// messages 00, 00 01, ...): both implementations, libsodium's on Linux and
// the plain one of the Windows build, must give these.
#include "values/sip_hash.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace ws {
namespace {

TEST(SipHash, matchesTheReferenceVectorsAcrossTheWordBoundaries) {
  SipHashKey aKey;
  for (std::size_t i = 0; i < aKey.size(); ++i)
    aKey[i] = static_cast<unsigned char>(i);
  std::array<unsigned char, 64> aMessage;
  for (std::size_t i = 0; i < aMessage.size(); ++i)
    aMessage[i] = static_cast<unsigned char>(i);
  struct Case {
    std::size_t nLength;
    std::uint64_t nHash;
  };
  // Empty, a tail alone, exactly one word, a word and a tail, two words.
  const Case aCases[] = {{0, 0x726fdb47dd0e0e31ull},  {1, 0x74f839c593dc67fdull},
                         {7, 0xab0200f58b01d137ull},  {8, 0x93f5f5799a932462ull},
                         {15, 0xa129ca6149be45e5ull}, {16, 0x3f2acc7f57c29bdbull},
                         {63, 0x958a324ceb064572ull}};
  for (const Case& c : aCases)
    EXPECT_EQ(sipHash24(aMessage.data(), c.nLength, aKey), c.nHash) << c.nLength << " bytes";
}

}  // namespace
}  // namespace ws
