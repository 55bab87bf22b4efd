#include "testing/hostile_replies.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "json/json_writer.h"

namespace ws::test {

namespace {

// The word mixing of Value::stringHash, and its inverse: a multiplication by
// an odd constant and a shift-xor, both one-to-one on 64-bit words.
constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;

constexpr std::uint64_t inverseOf(std::uint64_t nOdd) {
  std::uint64_t nInverse = nOdd;  // Newton's iteration doubles the good bits
  for (int i = 0; i < 6; ++i)
    nInverse *= 2 - nOdd * nInverse;
  return nInverse;
}

std::uint64_t mixWord(std::uint64_t h, std::uint64_t nWord) {
  h ^= nWord;
  h *= kMultiplier;
  return h ^ (h >> 29);
}

std::uint64_t unmixToXor(std::uint64_t nMixed) {
  const std::uint64_t nProduct = nMixed ^ (nMixed >> 29) ^ (nMixed >> 58);
  return nProduct * inverseOf(kMultiplier);
}

}  // namespace

std::vector<std::string> collidingKeys(std::size_t nKeys) {
  // A 15-byte string is stored inline: its tag byte and first seven bytes
  // make the first word the hash mixes, the last eight bytes the second.
  constexpr unsigned char kTagOfFifteenBytes = 0x20 + 15;
  std::vector<std::string> aKeys;
  aKeys.reserve(nKeys);
  for (std::size_t i = 0; i < nKeys; ++i) {
    char aHead[24];
    std::snprintf(aHead, sizeof aHead, "%07zu", i % 10'000'000);
    std::uint64_t nFirst = kTagOfFifteenBytes;
    for (int b = 0; b < 7; ++b)
      nFirst |= std::uint64_t{static_cast<unsigned char>(aHead[b])} << (8 * (b + 1));
    const std::uint64_t nWanted = (std::uint64_t{i} + 1) << 24;  // low 24 bits zero
    const std::uint64_t nSecond = unmixToXor(nWanted) ^ mixWord(0, nFirst);
    std::string cKey(aHead, 7);
    cKey.resize(15);
    std::memcpy(cKey.data() + 7, &nSecond, 8);
    aKeys.push_back(std::move(cKey));
  }
  return aKeys;
}

std::string objectOfKeys(const std::vector<std::string>& aKeys) {
  std::string cText = "{";
  for (const std::string& cKey : aKeys) {
    if (cText.size() > 1) cText += ',';
    appendJsonString(cText, cKey);
    cText += ":0";
  }
  return cText + '}';
}

std::string arrayOfCopies(std::string_view cElement, std::size_t nCount) {
  std::string cText = "[";
  cText.reserve(nCount * (cElement.size() + 1) + 2);
  for (std::size_t i = 0; i < nCount; ++i) {
    if (i) cText += ',';
    cText += cElement;
  }
  return cText + ']';
}

}  // namespace ws::test
