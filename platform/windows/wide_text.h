#pragma once

#include <string>
#include <string_view>

namespace ws {

// Windows' wide-character interfaces take and give UTF-16; the program's
// texts are UTF-8. Ill-formed input turns into replacement characters.
std::wstring wideFromUtf8(std::string_view cText);
std::string utf8FromWide(std::wstring_view cText);

}  // namespace ws
