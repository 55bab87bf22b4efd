#pragma once

#include <string>
#include <string_view>

namespace ws {

// The program's texts (from the wire, the settings file and the keyboard) are
// UTF-8 byte strings. These conversions are the only places where its byte
// strings meet UTF-16, the ANSI code page (Windows-1252) and code page 437.

// The code-page-437 character of a byte, as a UTF-16 code unit.
char16_t utf16FromCp437(unsigned char cByte) noexcept;
// The byte for a UTF-16 code unit: the code page's own byte when it has the
// character, the code unit's value when that is below 256, otherwise '?'.
unsigned char cp437FromUtf16(char16_t cUnit) noexcept;
std::u16string utf16FromCp437(std::string_view cBytes);
std::string cp437FromUtf16(std::u16string_view cText);

// The ANSI code page, Windows-1252; bytes it leaves undefined keep their value.
char16_t utf16FromAnsi(unsigned char cByte) noexcept;
unsigned char ansiFromUtf16(char16_t cUnit) noexcept;  // '?' when it has no byte
std::u16string utf16FromAnsi(std::string_view cBytes);
std::string ansiFromUtf16(std::u16string_view cText);

// The byte length of the well-formed UTF-8 character at the start of cBytes,
// or 0 when none starts there: an overlong form, a surrogate, a code point
// past U+10FFFF, a 5- to 8-byte lead, a stray continuation byte or a cut-short
// sequence is not well-formed.
std::size_t utf8CharLength(std::string_view cBytes) noexcept;

// True when the bytes are well-formed UTF-8 holding at least one byte of 0x80
// or above (utf8CharLength finds a character at every step). The empty text
// and pure ASCII are not UTF-8 by this rule.
bool isDisplayUtf8(std::string_view cBytes) noexcept;

// True when every byte belongs to a well-formed UTF-8 character (pure ASCII
// and the empty text included).
bool isWellFormedUtf8(std::string_view cBytes) noexcept;

// The one rule for the text a window, a report or a workbook shows for a
// byte string: decoded as UTF-8 when isDisplayUtf8, otherwise in the ANSI
// code page.
std::u16string displayText(std::string_view cBytes);
// The same for at most the first nMaxChars characters of the text, read by the
// rule the whole text gets; no character is split.
std::u16string displayText(std::string_view cBytes, std::size_t nMaxChars);

// UTF-8 <-> UTF-16; ill-formed sequences and lone surrogates become U+FFFD.
std::u16string utf16FromUtf8(std::string_view cBytes);
std::string utf8FromUtf16(std::u16string_view cText);

// Appends the UTF-8 form of a code point; a surrogate or a value past
// U+10FFFF appends U+FFFD.
void appendUtf8(std::string& cOut, char32_t nCode);

// The byte length of the first nChars characters of a text, counted the way
// displayText reads it (UTF-8 characters, or bytes when the text is not
// UTF-8), so that a cut never splits a character.
std::size_t characterCutLength(std::string_view cBytes, std::size_t nChars) noexcept;
// The number of characters displayText shows for the bytes' characters.
std::size_t characterCount(std::string_view cBytes) noexcept;
// The byte length of the text without its last character (UTF-8 when that
// character is well-formed UTF-8, otherwise one byte).
std::size_t withoutLastCharacter(std::string_view cBytes) noexcept;

}  // namespace ws
