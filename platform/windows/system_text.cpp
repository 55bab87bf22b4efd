/*
 * Asks Windows for the message of a status code and trims the line end and spaces behind it.
 */
#include "platform/windows/system_text.h"

#include <windows.h>

#include "platform/windows/wide_text.h"

namespace ws {

std::string systemMessageText(unsigned long nStatus) {
  wchar_t* pText = nullptr;
  // With ALLOCATE_BUFFER the system stores a pointer to its own buffer in pText, hence the cast
  // and the LocalFree below. IGNORE_INSERTS leaves marks such as %1 as they are, since no
  // arguments are given for them.
  const DWORD nLength = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(nStatus), 0, reinterpret_cast<wchar_t*>(&pText), 0, nullptr);
  std::string cText = nLength ? utf8FromWide({pText, nLength}) : std::string();
  if (pText) LocalFree(pText);
  while (!cText.empty() && (cText.back() == '\n' || cText.back() == '\r' || cText.back() == ' '))
    cText.pop_back();
  return cText;
}

}  // namespace ws
