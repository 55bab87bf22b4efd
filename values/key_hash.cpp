/*
 * Hashes keys with SipHash under one random key shared by the whole process. Both public functions
 * end in sipHash, the folded one after putting the letters in upper case, so hashes are comparable
 * only within one run.
 */
#include "values/key_hash.h"

#include <array>
#include <cstring>
#include <random>
#include <string>

#include "values/ascii_case.h"
#include "values/sip_hash.h"

namespace ws {

namespace {

const SipHashKey& processKey() {
  // A static local is set once, even with several threads. The key must not change afterwards, or
  // entries already placed by their hash would no longer be found.
  static const SipHashKey key = [] {
    SipHashKey fresh;
    std::random_device source;  // the kernel's random source
    for (std::size_t i = 0; i < fresh.size(); i += sizeof(unsigned)) {
      const unsigned nDraw = source();
      std::memcpy(fresh.data() + i, &nDraw, sizeof nDraw);
    }
    return fresh;
  }();
  return key;
}

std::uint64_t sipHash(const unsigned char* pBytes, std::size_t nSize) noexcept {
  return sipHash24(pBytes, nSize, processKey());
}

}  // namespace

std::uint64_t keyedHash(std::string_view cKey) noexcept {
  return sipHash(reinterpret_cast<const unsigned char*>(cKey.data()), cKey.size());
}

std::uint64_t keyedHashFolded(std::string_view cKey) noexcept {
  // Keys are short: folding goes through a buffer on the stack.
  constexpr std::size_t kOnStack = 64;
  unsigned char aFolded[kOnStack];
  std::string cLong;
  unsigned char* pFolded = aFolded;
  if (cKey.size() > kOnStack) {
    cLong.resize(cKey.size());
    pFolded = reinterpret_cast<unsigned char*>(cLong.data());
  }
  // This must fold exactly as equalIgnoringAsciiCase does, or two keys that match would hash
  // differently.
  for (std::size_t i = 0; i < cKey.size(); ++i)
    pFolded[i] = static_cast<unsigned char>(asciiUpper(cKey[i]));
  return sipHash(pFolded, cKey.size());
}

}  // namespace ws
