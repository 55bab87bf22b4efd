/*
 * Turns one cell value into text for a spreadsheet to paste. clipboardText chooses a form by value
 * type, and non-empty results then pass one last check for a leading double quote. Nothing is
 * stored here: the caller hands in the decimal separator, which clipboardDecimalSeparator can take
 * from Qt's default locale.
 */
#include "grid/grid_copy.h"

#include <QLocale>

#include "values/date.h"
#include "values/value_text.h"

namespace ws {

namespace {

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// A string is copied whole, however long, in one pass: CR LF become " ; "
// and TABs blanks, so that the row stays one line of TAB-separated cells.
std::string clipboardString(std::string_view text) {
  text = trimmed(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += " ; ";
      // Steps over the LF of the pair, so "a", CR, LF, "b" gives "a ; b" with no stray LF.
      ++i;
    } else {
      out += c == '\t' ? ' ' : c;
    }
  }
  return out;
}

}  // namespace

char clipboardDecimalSeparator() {
  const QString point = QLocale().decimalPoint();
  return point.size() == 1 && point[0].unicode() < 128 ? static_cast<char>(point[0].unicode())
                                                       : '.';
}

std::string clipboardText(const Value& uValue, char cDecimalSeparator) {
  std::string text;
  switch (uValue.type()) {
    case Value::Type::String:
      text = clipboardString(uValue.str());
      break;
    case Value::Type::Number:
      text = CVALTOCHAR(uValue);
      for (char& c : text)
        if (c == '.') c = cDecimalSeparator;
      break;
    case Value::Type::Logical:
      // A comparison makes the spreadsheet work out its own true or false, whatever word its
      // language uses.
      text = uValue.asLogical() ? "=(1=1)" : "=(1=0)";
      break;
    case Value::Type::Date:
      // Day number 0 is tested first, so it never reaches dateFromJulian.
      if (uValue.julian() == 0 || dateFromJulian(uValue.julian()).nYear < 1900) return {};
      text = dateText(uValue.julian());
      break;
    case Value::Type::Nil:
    case Value::Type::Array:
    case Value::Type::Map:
      return {};
    default:
      text = CVALTOCHAR(uValue);
      break;
  }
  if (text.starts_with('"')) text.insert(text.begin(), ' ');
  return text;
}

}  // namespace ws
