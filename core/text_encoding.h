#pragma once

#include <string>
#include <string_view>

namespace ws {

// The program's text encoding is one byte a character, the bytes 0x80 to 0xFF
// following code page 437. These conversions are the only places where its
// byte strings meet UTF-16, UTF-8 and the ANSI code page (Windows-1252).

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

// True when the bytes are well-formed UTF-8 holding at least one byte of 0x80
// or above: every byte from 0xC0 up with k leading one bits is followed by
// exactly k-1 bytes 10xxxxxx, no 10xxxxxx byte stands elsewhere, nothing is cut
// short. Overlong forms and code point ranges are not checked. The empty text
// and pure ASCII are not UTF-8 by this rule.
bool isDisplayUtf8(std::string_view cBytes) noexcept;

// The text a window shows for a byte string: decoded as UTF-8 when
// isDisplayUtf8, otherwise in the ANSI code page.
std::u16string displayText(std::string_view cBytes);

// UTF-8 <-> UTF-16 for well-formed input; ill-formed sequences become U+FFFD.
std::u16string utf16FromUtf8(std::string_view cBytes);
std::string utf8FromUtf16(std::u16string_view cText);

}  // namespace ws
