#include "json/json_text_scan.h"

#include <bit>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace ws {

namespace {

static_assert(std::endian::native == std::endian::little,
              "the byte masks number a word's bytes from its low end");

#ifndef __SSE2__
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
#endif

// One bit per byte of a 64-byte block for each byte the cut finder looks for.
struct BlockMasks {
  std::uint64_t nQuotes = 0;
  std::uint64_t nBackslashes = 0;
  std::uint64_t nCommas = 0;
};

#ifdef __SSE2__
// Sixteen bytes a compare: the finder then costs a small part of reading.
BlockMasks blockMasks(const char* pBlock) noexcept {
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i comma = _mm_set1_epi8(',');
  BlockMasks masks;
  for (unsigned nPart = 0; nPart < 4; ++nPart) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pBlock + 16 * nPart));
    const auto bitsOf = [&](__m128i wanted) {
      return static_cast<std::uint64_t>(
                 static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted))))
             << (16 * nPart);
    };
    masks.nQuotes |= bitsOf(quote);
    masks.nBackslashes |= bitsOf(backslash);
    masks.nCommas |= bitsOf(comma);
  }
  return masks;
}
#else
BlockMasks blockMasks(const char* pBlock) noexcept {
  BlockMasks masks;
  for (unsigned w = 0; w < 8; ++w) {
    std::uint64_t nWord;
    std::memcpy(&nWord, pBlock + 8 * w, 8);
    masks.nQuotes |= bytesEqual(nWord, '"') << (8 * w);
    masks.nBackslashes |= bytesEqual(nWord, '\\') << (8 * w);
    masks.nCommas |= bytesEqual(nWord, ',') << (8 * w);
  }
  return masks;
}
#endif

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

std::size_t JsonCutFinder::cutIn(std::string_view cWindow, std::size_t nBase) noexcept {
  while (nBase + cWindow.size() - nScanned >= kBlock) {
    const BlockMasks masks = blockMasks(cWindow.data() + (nScanned - nBase));
    // A backslash that is not itself escaped escapes the byte after it.
    std::uint64_t nEscaped = lNextEscaped ? 1 : 0;
    lNextEscaped = false;
    for (std::uint64_t nLeft = masks.nBackslashes; nLeft; nLeft &= nLeft - 1) {
      const unsigned nAt = static_cast<unsigned>(std::countr_zero(nLeft));
      if ((nEscaped >> nAt) & 1) continue;
      if (nAt == kBlock - 1)
        lNextEscaped = true;
      else
        nEscaped |= std::uint64_t{2} << nAt;
    }
    // Bit i set: byte i lies in a string (its opening quote included, its
    // closing quote not).
    std::uint64_t nInString = prefixXor(masks.nQuotes & ~nEscaped);
    if (lInString) nInString = ~nInString;
    if (const std::uint64_t nOutside = masks.nCommas & ~nInString)
      nCut = nScanned + kBlock - static_cast<std::size_t>(std::countl_zero(nOutside));
    lInString = (nInString >> (kBlock - 1)) & 1;
    nScanned += kBlock;
  }
  return nCut;
}

}  // namespace ws
