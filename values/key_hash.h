#pragma once

#include <cstdint>
#include <string_view>

namespace ws {

// Hashes of map keys for the hash tables that index keys a reply chose.
// Keyed with a secret drawn once per process, so that a service cannot pick
// keys that all land in one probe run and turn each look-up into a walk over
// every key: SipHash, made for exactly this.
std::uint64_t keyedHash(std::string_view cKey) noexcept;
// The same with ASCII letters folded to one case first, for maps that
// compare keys ignoring case.
std::uint64_t keyedHashFolded(std::string_view cKey) noexcept;

}  // namespace ws
