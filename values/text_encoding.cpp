/*
 * Converts byte strings between UTF-8, UTF-16 and two single-byte code pages, and measures text in
 * characters. The code-page functions pair a lookup for one character with a shared loop for whole
 * strings. Reading UTF-8 rests on utf8CharLength, which judges one character at a time; walkUtf8
 * repeats it over a text, and that verdict decides whether displayText, characterCutLength and
 * characterCount take the bytes as UTF-8 or as one character per byte. Nothing is kept between
 * calls; the only shared data are constant tables.
 */
#include "values/text_encoding.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace ws {

namespace {

// Indexed by the byte minus 0x80, so entry 0 belongs to byte 0x80 and entry 127 to 0xFF. The order
// serves both directions: cp437FromUtf16 turns the position it finds here back into a byte.
constexpr std::array<char16_t, 128> kCp437High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Indexed by the byte minus 0x80. An entry equal to its own byte, such as 0x0081 at index 1,
// stands for a byte the code page leaves undefined; having it here lets ansiFromUtf16 return that
// byte instead of '?'.
constexpr std::array<char16_t, 32> kAnsi80to9F = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Linear search for the first match; -1 when the unit is absent. Callers add 0x80 to the position
// to get the byte.
template <std::size_t N>
int findUnit(const std::array<char16_t, N>& table, char16_t cUnit) {
  for (std::size_t i = 0; i < N; ++i)
    if (table[i] == cUnit) return static_cast<int>(i);
  return -1;
}

// Byte strings map to UTF-16 and back one character at a time.
template <class Convert>
std::u16string widen(std::string_view cBytes, Convert convert) {
  std::u16string text;
  // Each byte becomes exactly one unit, so this is the only allocation.
  text.reserve(cBytes.size());
  for (char c : cBytes)
    text.push_back(convert(static_cast<unsigned char>(c)));
  return text;
}

// The counterpart of widen: one byte per UTF-16 unit. A surrogate pair is therefore two separate
// units, and since neither half is in a table, each becomes '?'.
template <class Convert>
std::string narrow(std::u16string_view cText, Convert convert) {
  std::string bytes;
  bytes.reserve(cText.size());
  for (char16_t u : cText)
    bytes.push_back(static_cast<char>(convert(u)));
  return bytes;
}

}  // namespace

char16_t utf16FromCp437(unsigned char cByte) noexcept {
  return cByte < 0x80 ? cByte : kCp437High[cByte - 0x80];
}

unsigned char cp437FromUtf16(char16_t cUnit) noexcept {
  if (cUnit < 0x80) return static_cast<unsigned char>(cUnit);
  const int pos = findUnit(kCp437High, cUnit);
  if (pos >= 0) return static_cast<unsigned char>(0x80 + pos);
  // A unit from 0x80 to 0xFF without an entry keeps its value and does not round-trip: 0x00C0
  // gives byte 0xC0, which utf16FromCp437 reads as 0x2514.
  return cUnit < 256 ? static_cast<unsigned char>(cUnit) : '?';
}

std::u16string utf16FromCp437(std::string_view cBytes) {
  return widen(cBytes, [](unsigned char c) { return utf16FromCp437(c); });
}

std::string cp437FromUtf16(std::u16string_view cText) {
  return narrow(cText, [](char16_t u) { return cp437FromUtf16(u); });
}

char16_t utf16FromAnsi(unsigned char cByte) noexcept {
  return (cByte >= 0x80 && cByte < 0xA0) ? kAnsi80to9F[cByte - 0x80] : cByte;
}

unsigned char ansiFromUtf16(char16_t cUnit) noexcept {
  // Outside 0x80 to 0x9F the code page and the first 256 code units agree, so only the remaining
  // units need the search. 0x20AC is found at position 0 and gives 0x80; 0x0082 is not in the
  // table and gives '?'.
  if (cUnit < 0x80 || (cUnit >= 0xA0 && cUnit < 0x100)) return static_cast<unsigned char>(cUnit);
  const int pos = findUnit(kAnsi80to9F, cUnit);
  return pos >= 0 ? static_cast<unsigned char>(0x80 + pos) : '?';
}

std::u16string utf16FromAnsi(std::string_view cBytes) {
  return widen(cBytes, [](unsigned char c) { return utf16FromAnsi(c); });
}

std::string ansiFromUtf16(std::u16string_view cText) {
  return narrow(cText, [](char16_t u) { return ansiFromUtf16(u); });
}

// The lead byte fixes the length n and the smallest code point that needs that length; the bytes
// after it are then checked and decoded, and the result is tested against the limits. Only the
// first character is examined, so later bytes may be anything.
std::size_t utf8CharLength(std::string_view cBytes) noexcept {
  if (cBytes.empty()) return 0;
  const auto c0 = static_cast<unsigned char>(cBytes[0]);
  if (c0 < 0x80) return 1;
  std::size_t n = 0;
  char32_t nMin = 0;
  if (c0 >= 0xC2 && c0 <= 0xDF) {
    n = 2;
    nMin = 0x80;
  } else if (c0 >= 0xE0 && c0 <= 0xEF) {
    n = 3;
    nMin = 0x800;
  } else if (c0 >= 0xF0 && c0 <= 0xF4) {
    n = 4;
    nMin = 0x10000;
  } else {
    return 0;  // a continuation byte, an overlong 2-byte lead, or a 5- to 8-byte lead
  }
  if (cBytes.size() < n) return 0;
  // Shifting 0x7F right by n leaves the payload bits of the lead byte: 0x1F for two bytes, 0x0F
  // for three, 0x07 for four.
  char32_t nCode = c0 & (0x7Fu >> n);
  for (std::size_t j = 1; j < n; ++j) {
    const auto cc = static_cast<unsigned char>(cBytes[j]);
    if ((cc & 0xC0) != 0x80) return 0;
    nCode = (nCode << 6) | (cc & 0x3Fu);
  }
  // The minimum catches overlong forms the lead byte alone does not reveal: E0 80 80 decodes to 0,
  // below 0x800. The other tests drop F4 sequences past U+10FFFF and the surrogates.
  if (nCode < nMin || nCode > 0x10FFFF || (nCode >= 0xD800 && nCode <= 0xDFFF)) return 0;
  return n;
}

namespace {

// The index of the first byte of 0x80 or above at or after i, or the size;
// eight bytes a step while they are ASCII.
std::size_t nextHighByte(std::string_view cBytes, std::size_t i) noexcept {
  constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
  // Needs i to be no greater than the size, or the unsigned subtraction would wrap. walkUtf8 keeps
  // to this because utf8CharLength never reports more bytes than are left.
  while (cBytes.size() - i >= sizeof(std::uint64_t)) {
    std::uint64_t nWord;
    std::memcpy(&nWord, cBytes.data() + i, sizeof nWord);
    // The word only tells that some byte in it is high; the loop below finds which one.
    if (nWord & kHighBits) break;
    i += sizeof nWord;
  }
  while (i < cBytes.size() && static_cast<unsigned char>(cBytes[i]) < 0x80)
    ++i;
  return i;
}

// Walks the text; false at the first byte that starts no well-formed
// character. lHigh tells whether any character was outside ASCII.
bool walkUtf8(std::string_view cBytes, bool& lHigh) noexcept {
  lHigh = false;
  std::size_t i = nextHighByte(cBytes, 0);
  while (i < cBytes.size()) {
    const std::size_t n = utf8CharLength(cBytes.substr(i));
    if (n == 0) return false;
    lHigh = true;
    i = nextHighByte(cBytes, i + n);
  }
  return true;
}

}  // namespace

bool isDisplayUtf8(std::string_view cBytes) noexcept {
  bool lHigh = false;
  return walkUtf8(cBytes, lHigh) && lHigh;
}

bool isWellFormedUtf8(std::string_view cBytes) noexcept {
  bool lHigh = false;
  return walkUtf8(cBytes, lHigh);
}

std::u16string displayText(std::string_view cBytes) {
  // Pure ASCII takes the ANSI branch, which gives the same characters.
  return isDisplayUtf8(cBytes) ? utf16FromUtf8(cBytes) : utf16FromAnsi(cBytes);
}

std::u16string displayText(std::string_view cBytes, std::size_t nMaxChars) {
  const std::string_view cKept = cBytes.substr(0, characterCutLength(cBytes, nMaxChars));
  // The whole text is judged, not the kept part: a bad byte after the cut still makes the kept
  // bytes ANSI, which is also how characterCutLength counted them.
  return isDisplayUtf8(cBytes) ? utf16FromUtf8(cKept) : utf16FromAnsi(cKept);
}

std::u16string utf16FromUtf8(std::string_view cBytes) {
  std::u16string text;
  text.reserve(cBytes.size());
  std::size_t i = 0;
  while (i < cBytes.size()) {
    const std::size_t n = utf8CharLength(cBytes.substr(i));
    if (n == 0) {
      text.push_back(u'\uFFFD');
      // Skips a single byte, so decoding resumes at the next possible lead. A sequence cut short
      // after two bytes gives two U+FFFD, one for each byte.
      ++i;
      continue;
    }
    const auto c0 = static_cast<unsigned char>(cBytes[i]);
    // A single byte is taken whole, because the mask for n = 1 would be 0x3F and would lose bit 6
    // of the letters.
    std::uint32_t code = n == 1 ? c0 : (c0 & (0x7Fu >> n));
    for (std::size_t j = 1; j < n; ++j)
      code = (code << 6) | (static_cast<unsigned char>(cBytes[i + j]) & 0x3Fu);
    if (code >= 0x10000) {
      // A surrogate pair carries the 20 bits left after subtracting 0x10000. U+1F600 leaves
      // 0xF600, whose upper ten bits 0x3D give 0xD83D and lower ten 0x200 give 0xDE00.
      code -= 0x10000;
      text.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      text.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      text.push_back(static_cast<char16_t>(code));
    }
    i += n;
  }
  return text;
}

// Picks the shortest form, as utf8CharLength demands when reading back. U+20AC falls in the
// three-byte range and gives E2 82 AC.
void appendUtf8(std::string& cOut, char32_t nCode) {
  if ((nCode >= 0xD800 && nCode <= 0xDFFF) || nCode > 0x10FFFF) nCode = 0xFFFD;
  if (nCode < 0x80) {
    cOut.push_back(static_cast<char>(nCode));
  } else if (nCode < 0x800) {
    cOut.push_back(static_cast<char>(0xC0 | (nCode >> 6)));
    cOut.push_back(static_cast<char>(0x80 | (nCode & 0x3F)));
  } else if (nCode < 0x10000) {
    cOut.push_back(static_cast<char>(0xE0 | (nCode >> 12)));
    cOut.push_back(static_cast<char>(0x80 | ((nCode >> 6) & 0x3F)));
    cOut.push_back(static_cast<char>(0x80 | (nCode & 0x3F)));
  } else {
    cOut.push_back(static_cast<char>(0xF0 | (nCode >> 18)));
    cOut.push_back(static_cast<char>(0x80 | ((nCode >> 12) & 0x3F)));
    cOut.push_back(static_cast<char>(0x80 | ((nCode >> 6) & 0x3F)));
    cOut.push_back(static_cast<char>(0x80 | (nCode & 0x3F)));
  }
}

std::string utf8FromUtf16(std::u16string_view cText) {
  std::string bytes;
  bytes.reserve(cText.size());
  for (std::size_t i = 0; i < cText.size(); ++i) {
    char32_t code = cText[i];
    // A high surrogate is joined only with a low one right after it, and ++i then consumes both
    // units. A lone half stays as it is and appendUtf8 replaces it with U+FFFD.
    if (code >= 0xD800 && code < 0xDC00 && i + 1 < cText.size() && cText[i + 1] >= 0xDC00 &&
        cText[i + 1] < 0xE000)
      code = 0x10000 + ((code - 0xD800) << 10) + (cText[++i] - 0xDC00);
    appendUtf8(bytes, code);
  }
  return bytes;
}

std::size_t characterCutLength(std::string_view cBytes, std::size_t nChars) noexcept {
  // Past this test the whole text is well-formed, so utf8CharLength cannot return 0 below and the
  // loop always moves on.
  if (!isDisplayUtf8(cBytes)) return std::min(cBytes.size(), nChars);
  std::size_t i = 0;
  for (std::size_t nCount = 0; nCount < nChars && i < cBytes.size(); ++nCount)
    i += utf8CharLength(cBytes.substr(i));
  return i;
}

std::size_t characterCount(std::string_view cBytes) noexcept {
  if (!isDisplayUtf8(cBytes)) return cBytes.size();
  std::size_t nCount = 0;
  // Counts code points, not UTF-16 units: a four-byte character counts once although displayText
  // gives two units for it.
  for (std::size_t i = 0; i < cBytes.size(); i += utf8CharLength(cBytes.substr(i)))
    ++nCount;
  return nCount;
}

// Tries suffixes of four, three and two bytes and accepts one that is exactly one character. For
// 61 E2 82 AC the four-byte suffix starts with a one-byte character and fails, the three-byte one
// matches, and 1 is returned. The text before the suffix is not checked.
std::size_t withoutLastCharacter(std::string_view cBytes) noexcept {
  if (cBytes.empty()) return 0;
  for (std::size_t n = std::min<std::size_t>(4, cBytes.size()); n >= 2; --n)
    if (utf8CharLength(cBytes.substr(cBytes.size() - n)) == n) return cBytes.size() - n;
  return cBytes.size() - 1;
}

}  // namespace ws
