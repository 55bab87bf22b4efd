#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace ws {

// Byte-level scans of JSON text shared by the reader and its cut finder.

inline bool isJsonSpace(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

inline int hexDigit(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  const char lower = static_cast<char>(c | 0x20);
  if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
  return -1;
}

// The code unit of the four hex digits at p, or -1.
inline int hexUnit(const char* p, const char* pEnd) noexcept {
  if (pEnd - p < 4) return -1;
  int unit = 0;
  for (int i = 0; i < 4; ++i) {
    const int digit = hexDigit(p[i]);
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

// The offset of the first byte in the eight at p that ends a plain run of
// string bytes (a quotation mark, a backslash or a control byte), or 8.
inline unsigned plainRunIn8(const char* p) noexcept {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHighs = 0x8080808080808080ull;
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  const std::uint64_t quote = v ^ (kOnes * '"');
  const std::uint64_t slash = v ^ (kOnes * '\\');
  // A byte is flagged when it is zero (after the xor) or below 0x20; only
  // the lowest flag is exact, which is the one wanted.
  const std::uint64_t flags =
      (((quote - kOnes) & ~quote) | ((slash - kOnes) & ~slash) | ((v - kOnes * 0x20) & ~v)) &
      kHighs;
  return flags ? static_cast<unsigned>(__builtin_ctzll(flags)) / 8 : 8;
}

// Finds where a JSON text that arrives in pieces can be read up to: just past
// the last comma that stands outside every string. Such a comma ends a
// complete element or entry, so a reader stopped there has cut no token;
// where the text is not JSON the reader fails before it. Tracks strings and
// escapes across pieces and looks at each byte once.
class JsonCutFinder {
 public:
  // Bytes are looked at in blocks of this many; the rest of a piece waits
  // for the next one.
  static constexpr std::size_t kBlock = 64;

  // cWindow is the text so far from offset nBase on (the text before it has
  // been let go of; nBase is never past what an earlier call looked at): it
  // begins with the rest of the last call's text, wherever it lives now.
  // Gives the offset, in the whole text, just past the last comma outside
  // strings, 0 while there is none.
  std::size_t cutIn(std::string_view cWindow, std::size_t nBase = 0) noexcept;

 private:
  std::size_t nScanned = 0;
  std::size_t nCut = 0;
  bool lInString = false;
  bool lNextEscaped = false;  // the last block ended on an escaping backslash
};

}  // namespace ws
