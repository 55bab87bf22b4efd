/*
 * Computes the keyed hash in plain C++: the key seeds four state words, the input is absorbed in
 * eight-byte words, and closing rounds mix the state before it is folded into one number.
 */
#include <bit>

#include "values/sip_hash.h"

namespace ws {

namespace {

// Shifts make the result independent of the host's byte order and of pBytes' alignment.
std::uint64_t littleEndian64(const unsigned char* pBytes) noexcept {
  std::uint64_t nWord = 0;
  for (int i = 7; i >= 0; --i)
    nWord = (nWord << 8) | pBytes[i];
  return nWord;
}

struct SipState {
  std::uint64_t v0, v1, v2, v3;

  void round() noexcept {
    v0 += v1;
    v1 = std::rotl(v1, 13) ^ v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16) ^ v2;
    v0 += v3;
    v3 = std::rotl(v3, 21) ^ v0;
    v2 += v1;
    v1 = std::rotl(v1, 17) ^ v2;
    v2 = std::rotl(v2, 32);
  }

  void absorb(std::uint64_t nWord) noexcept {
    v3 ^= nWord;
    round();
    round();
    v0 ^= nWord;
  }
};

}  // namespace

std::uint64_t sipHash24(const unsigned char* pBytes, std::size_t nSize,
                        const SipHashKey& aKey) noexcept {
  const std::uint64_t k0 = littleEndian64(aKey.data());
  const std::uint64_t k1 = littleEndian64(aKey.data() + 8);
  SipState state{k0 ^ 0x736f6d6570736575ull, k1 ^ 0x646f72616e646f6dull, k0 ^ 0x6c7967656e657261ull,
                 k1 ^ 0x7465646279746573ull};
  const std::size_t nWhole = nSize - nSize % 8;
  for (std::size_t i = 0; i < nWhole; i += 8)
    state.absorb(littleEndian64(pBytes + i));
  // The last word carries the length's low byte on top of the tail bytes.
  std::uint64_t nLast = static_cast<std::uint64_t>(nSize & 0xff) << 56;
  // At most seven bytes remain, so the highest shift is 48 and the length byte at bit 56 stays
  // untouched.
  for (std::size_t i = nWhole; i < nSize; ++i)
    nLast |= static_cast<std::uint64_t>(pBytes[i]) << (8 * (i - nWhole));
  // Absorbed even when no tail is left, so empty input still gets one word.
  state.absorb(nLast);
  state.v2 ^= 0xff;
  for (int i = 0; i < 4; ++i)
    state.round();
  return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

}  // namespace ws
