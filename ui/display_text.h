#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace ws {

// Where the data browser's byte strings meet Qt's strings.

// A byte string as the windows show it (UTF-8 when it is display UTF-8,
// otherwise the ANSI code page).
QString qtDisplayText(std::string_view cBytes);
// At most the first nMaxChars characters of it, none split.
QString qtDisplayText(std::string_view cBytes, std::size_t nMaxChars);

// Text a user typed or a script made, as the program's bytes: UTF-8, which the
// windows show again as the same characters.
std::string utf8Bytes(const QString& cText);

// A text without its leading and trailing blanks.
std::string trimmedBlanks(std::string_view cText);

}  // namespace ws
