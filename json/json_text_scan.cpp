#include "json/json_text_scan.h"

#include <bit>

namespace ws {

namespace {

static_assert(std::endian::native == std::endian::little,
              "the byte masks number a word's bytes from its low end");

// One bit per byte of the word that equals c, bit i for byte i.
std::uint64_t bytesEqual(std::uint64_t nWord, unsigned char c) noexcept {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  const std::uint64_t nDiff = nWord ^ (kOnes * c);
  // Bit 7 of a byte ends up set exactly when the byte is zero; no carry
  // crosses into the next byte.
  const std::uint64_t nZeroHighs = ~(((nDiff & kLow7) + kLow7) | nDiff | kLow7);
  // Gathers the eight high bits into the top byte, lowest byte first.
  return ((nZeroHighs >> 7) * 0x0102040810204080ull) >> 56;
}

// Bit i tells whether an odd number of the bits 0..i are set.
std::uint64_t prefixXor(std::uint64_t n) noexcept {
  n ^= n << 1;
  n ^= n << 2;
  n ^= n << 4;
  n ^= n << 8;
  n ^= n << 16;
  n ^= n << 32;
  return n;
}

}  // namespace

std::size_t JsonCutFinder::cutIn(std::string_view cSoFar) noexcept {
  while (cSoFar.size() - nScanned >= kBlock) {
    const char* pBlock = cSoFar.data() + nScanned;
    std::uint64_t nQuotes = 0;
    std::uint64_t nBackslashes = 0;
    std::uint64_t nCommas = 0;
    for (unsigned w = 0; w < kBlock / 8; ++w) {
      std::uint64_t nWord;
      std::memcpy(&nWord, pBlock + 8 * w, 8);
      nQuotes |= bytesEqual(nWord, '"') << (8 * w);
      nBackslashes |= bytesEqual(nWord, '\\') << (8 * w);
      nCommas |= bytesEqual(nWord, ',') << (8 * w);
    }
    // A backslash that is not itself escaped escapes the byte after it.
    std::uint64_t nEscaped = lNextEscaped ? 1 : 0;
    lNextEscaped = false;
    for (std::uint64_t nLeft = nBackslashes; nLeft; nLeft &= nLeft - 1) {
      const unsigned nAt = static_cast<unsigned>(std::countr_zero(nLeft));
      if ((nEscaped >> nAt) & 1) continue;
      if (nAt == kBlock - 1)
        lNextEscaped = true;
      else
        nEscaped |= std::uint64_t{2} << nAt;
    }
    // Bit i set: byte i lies in a string (its opening quote included, its
    // closing quote not).
    std::uint64_t nInString = prefixXor(nQuotes & ~nEscaped);
    if (lInString) nInString = ~nInString;
    if (const std::uint64_t nOutside = nCommas & ~nInString)
      nCut = nScanned + kBlock - static_cast<std::size_t>(std::countl_zero(nOutside));
    lInString = (nInString >> (kBlock - 1)) & 1;
    nScanned += kBlock;
  }
  return nCut;
}

}  // namespace ws
