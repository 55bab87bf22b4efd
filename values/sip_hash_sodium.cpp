/*
 * Hashes through libsodium and assembles the output bytes by shifts, whatever the host's byte
 * order.
 */
#include <sodium/crypto_shorthash_siphash24.h>

#include <cstring>

#include "values/sip_hash.h"

namespace ws {

// The library call gets only a key pointer, so the size is checked here.
static_assert(crypto_shorthash_siphash24_KEYBYTES == sizeof(SipHashKey));

std::uint64_t sipHash24(const unsigned char* pBytes, std::size_t nSize,
                        const SipHashKey& aKey) noexcept {
  unsigned char aOut[crypto_shorthash_siphash24_BYTES];
  crypto_shorthash_siphash24(aOut, pBytes, nSize, aKey.data());
  std::uint64_t nHash = 0;
  for (int i = 7; i >= 0; --i)
    nHash = (nHash << 8) | aOut[i];
  return nHash;
}

}  // namespace ws
