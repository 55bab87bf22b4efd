#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ws {

using SipHashKey = std::array<unsigned char, 16>;

// SipHash-2-4 of the bytes under the key, its eight output bytes read as a
// little-endian number. Linux takes it from libsodium; the Windows build,
// which has no libsodium, from a plain implementation of the same function
// (sip_hash_portable.cpp); the reference vectors hold both to one answer.
std::uint64_t sipHash24(const unsigned char* pBytes, std::size_t nSize,
                        const SipHashKey& aKey) noexcept;

}  // namespace ws
