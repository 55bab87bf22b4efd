/*
 * Converts text between code page 437, ANSI, UTF-8 and UTF-16. For the two single-byte encodings,
 * a byte indexes a table on the way to UTF-16, and the way back searches the same table.
 * displayText chooses by content: bytes built like UTF-8 are decoded as such, others as ANSI. The
 * conversions do not report errors but put a replacement character in the result.
 */
#include "core/text_encoding.h"

#include <array>
#include <cstdint>

namespace ws {

namespace {

// Entry i belongs to byte 0x80 + i. Both directions rely on this order.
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

// Bytes such as 0x81 and 0x8D stand for themselves here, so that every byte survives the trip to
// UTF-16 and back.
constexpr std::array<char16_t, 32> kAnsi80to9F = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

template <std::size_t N>
int findUnit(const std::array<char16_t, N>& table, char16_t cUnit) {
  for (std::size_t i = 0; i < N; ++i)
    if (table[i] == cUnit) return static_cast<int>(i);
  return -1;
}

// For a UTF-8 lead byte this is the length of its sequence: 0xE2 is 11100010 and gives 3. A
// continuation byte gives 1, an ASCII byte 0.
int leadingOnes(unsigned char c) {
  int n = 0;
  while (n < 8 && (c & (0x80 >> n)))
    ++n;
  return n;
}

// Byte strings map to UTF-16 and back one character at a time.
template <class Convert>
std::u16string widen(std::string_view cBytes, Convert convert) {
  std::u16string text;
  text.reserve(cBytes.size());
  for (char c : cBytes)
    text.push_back(convert(static_cast<unsigned char>(c)));
  return text;
}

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
  // A unit below 256 that the table lacks keeps its number as the byte: U+00C1 becomes 0xC1, which
  // utf16FromCp437 reads back as U+2534.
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
  // Units 0x80 to 0x9F are left to the table, because most of those bytes mean another character
  // in ANSI; U+0080 is not in it and gives "?".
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

// Checks only that each lead byte is followed by its continuation bytes. C3 A9 passes, while E9
// followed by "t" fails and is shown as ANSI. Pure ASCII gives false, which changes nothing for
// displayText, since both decoders agree on it.
bool isDisplayUtf8(std::string_view cBytes) noexcept {
  bool lHigh = false;
  for (std::size_t i = 0; i < cBytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(cBytes[i]);
    if (c < 0x80) continue;
    lHigh = true;
    const int k = leadingOnes(c);
    if (k < 2) return false;  // a continuation byte where a character should start
    for (int j = 1; j < k; ++j) {
      if (++i >= cBytes.size()) return false;
      if ((static_cast<unsigned char>(cBytes[i]) & 0xC0) != 0x80) return false;
    }
  }
  return lHigh;
}

std::u16string displayText(std::string_view cBytes) {
  return isDisplayUtf8(cBytes) ? utf16FromUtf8(cBytes) : utf16FromAnsi(cBytes);
}

std::u16string utf16FromUtf8(std::string_view cBytes) {
  std::u16string text;
  text.reserve(cBytes.size());
  std::size_t i = 0;
  while (i < cBytes.size()) {
    const auto c = static_cast<unsigned char>(cBytes[i]);
    const int k = c < 0x80 ? 1 : leadingOnes(c);
    // The length test comes before the continuation bytes are read, so a sequence cut off by the
    // end of the text never reads past it.
    if (k == 1 || (k >= 2 && k <= 4 && i + k <= cBytes.size())) {
      // The mask drops the length bits of the lead byte. E2 82 AC starts with 0x2, grows to 0x82
      // and ends as 0x20AC.
      std::uint32_t code = k == 1 ? c : (c & (0x7F >> k));
      bool ok = true;
      for (int j = 1; j < k && ok; ++j) {
        const auto cc = static_cast<unsigned char>(cBytes[i + j]);
        ok = (cc & 0xC0) == 0x80;
        code = (code << 6) | (cc & 0x3F);
      }
      if (ok) {
        if (code >= 0x10000 && code <= 0x10FFFF) {
          // Beyond 16 bits a surrogate pair is needed: U+1F600 leaves 0xF600, whose upper bits
          // give 0xD83D and lower ten bits 0xDE00.
          code -= 0x10000;
          text.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
          text.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
          text.push_back(code <= 0xFFFF ? static_cast<char16_t>(code) : u'\uFFFD');
        }
        i += static_cast<std::size_t>(k);
        continue;
      }
    }
    text.push_back(u'\uFFFD');
    // Skips a single byte, so that a good character right after a broken lead byte is kept: C3 41
    // gives U+FFFD and "A".
    ++i;
  }
  return text;
}

std::string utf8FromUtf16(std::u16string_view cText) {
  std::string bytes;
  bytes.reserve(cText.size());
  for (std::size_t i = 0; i < cText.size(); ++i) {
    std::uint32_t code = cText[i];
    if (code >= 0xD800 && code < 0xDC00 && i + 1 < cText.size() && cText[i + 1] >= 0xDC00 &&
        cText[i + 1] < 0xE000) {
      // Joins a surrogate pair and steps over its second half: D83D DE00 becomes 0x1F600.
      code = 0x10000 + ((code - 0xD800) << 10) + (cText[++i] - 0xDC00);
    } else if (code >= 0xD800 && code < 0xE000) {
      // Half a pair on its own has no valid UTF-8 form, so it becomes the replacement character.
      code = 0xFFFD;
    }
    if (code < 0x80) {
      bytes.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      bytes.push_back(static_cast<char>(0xC0 | (code >> 6)));
      bytes.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      // Three bytes carry 4, 6 and 6 bits: 0x20AC gives E2 82 AC.
      bytes.push_back(static_cast<char>(0xE0 | (code >> 12)));
      bytes.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      bytes.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      bytes.push_back(static_cast<char>(0xF0 | (code >> 18)));
      bytes.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
      bytes.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      bytes.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }
  return bytes;
}

}  // namespace ws
