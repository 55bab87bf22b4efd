#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ws::test {

// One generated reply and the family it was drawn from.
struct GeneratedReply {
  std::string cText;
  std::string_view cKind;  // "invoices", "records", "many-shapes", "wide", ...
  bool lDamaged = false;   // cut short, a byte replaced or text inserted
};

// Random replies of many shapes for differential and fuzz tests: invoice
// lists with accented text and \u escapes, records drawn from many key sets
// (more than 2048 in one reply at times), keys repeated with containers as
// their values, objects over 64 keys, nested objects that share first keys,
// numbers of every form the reader knows, nesting past the depth bound, and
// damaged copies of all of these. The same seed and index always give the
// same reply, so a failing case replays alone.
GeneratedReply generateReply(std::uint64_t nSeed, std::uint64_t nIndex);

}  // namespace ws::test
