/*
 * Converts between byte strings and QString by way of UTF-16, leaving the choice of encoding to
 * the text_encoding functions.
 */
#include "ui/display_text.h"

#include "values/text_encoding.h"

namespace ws {

QString qtDisplayText(std::string_view cBytes) {
  const std::u16string cText = displayText(cBytes);
  return QString::fromUtf16(cText.data(), static_cast<qsizetype>(cText.size()));
}

QString qtDisplayText(std::string_view cBytes, std::size_t nMaxChars) {
  const std::u16string cText = displayText(cBytes, nMaxChars);
  return QString::fromUtf16(cText.data(), static_cast<qsizetype>(cText.size()));
}

// The view borrows cText's own buffer, and its length counts UTF-16 units, so a surrogate pair is
// two.
std::string utf8Bytes(const QString& cText) {
  return utf8FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(cText.utf16()),
                                           static_cast<std::size_t>(cText.size())));
}

// Strips spaces alone; tabs and line breaks stay.
std::string trimmedBlanks(std::string_view cText) {
  const auto nFirst = cText.find_first_not_of(' ');
  if (nFirst == std::string_view::npos) return {};
  return std::string(cText.substr(nFirst, cText.find_last_not_of(' ') - nFirst + 1));
}

}  // namespace ws
