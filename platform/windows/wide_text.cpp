/*
 * Converts between UTF-8 and UTF-16 in two calls each way: the first measures the result, the
 * second fills a string of that size.
 */
#include "platform/windows/wide_text.h"

#include <windows.h>

namespace ws {

std::wstring wideFromUtf8(std::string_view cText) {
  // Empty text returns early because the Windows call treats a length of 0 as an error.
  if (cText.empty()) return {};
  const int nLength = static_cast<int>(cText.size());
  const int nWide = MultiByteToWideChar(CP_UTF8, 0, cText.data(), nLength, nullptr, 0);
  std::wstring cWide(static_cast<std::size_t>(nWide), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, cText.data(), nLength, cWide.data(), nWide);
  return cWide;
}

std::string utf8FromWide(std::wstring_view cText) {
  if (cText.empty()) return {};
  // Passing the length means the view needs no closing NUL, and none is counted in the result.
  const int nLength = static_cast<int>(cText.size());
  const int nBytes =
      WideCharToMultiByte(CP_UTF8, 0, cText.data(), nLength, nullptr, 0, nullptr, nullptr);
  std::string cUtf8(static_cast<std::size_t>(nBytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, cText.data(), nLength, cUtf8.data(), nBytes, nullptr, nullptr);
  return cUtf8;
}

}  // namespace ws
