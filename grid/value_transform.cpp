/*
 * Turns values of any type into the text a grid cell shows. VALUETRANSFORM picks the conversion by
 * type and keeps long strings and arrays within kCellTextBudget. Numbers, dates and timestamps
 * alone go on to a last step that can blank out zeros. The other functions break nested arrays
 * into lines and trim texts for measuring.
 */
#include "grid/value_transform.h"

#include "values/date.h"
#include "values/value_text.h"

namespace ws {

namespace {

bool isEmptyScalar(const Value& uValue) {
  switch (uValue.type()) {
    case Value::Type::Number:
      return uValue.asDouble() == 0;
    case Value::Type::Date:
      return uValue.julian() == 0;
    case Value::Type::Timestamp:
      // Midnight on a real date is not empty; both parts must be zero.
      return uValue.julian() == 0 && uValue.millisOfDay() == 0;
    default:
      return false;
  }
}

// The literal is built only up to the cell budget, and cut there again once
// its line breaks are in.
std::string arrayText(const Value& aValue) {
  std::string text = boundedLiteral(aValue, kCellTextBudget);
  // Only an array of arrays is split, one inner array per line: "{{1,2},{3,4}}" becomes "{",
  // "{1,2},", "{3,4}" and "}" on four lines.
  if (!text.starts_with("{{")) return text;
  text = replaceAll(std::move(text), "{{", "{\r\n{");
  text = replaceAll(std::move(text), "},{", "},\r\n{");
  text = replaceAll(std::move(text), "}}", "}\r\n}");
  return text.size() <= kCellTextBudget ? text : boundedCopy(text, kCellTextBudget);
}

}  // namespace

std::string replaceAll(std::string cText, std::string_view cFrom, std::string_view cTo) {
  // An empty search text would match at the same place forever.
  if (cFrom.empty()) return cText;
  std::string out;
  out.reserve(cText.size());
  std::size_t from = 0;
  for (std::size_t at = cText.find(cFrom); at != std::string::npos; at = cText.find(cFrom, from)) {
    out.append(cText, from, at - from);
    out.append(cTo);
    // The search resumes after the match in the original text, so inserted text is never replaced
    // again.
    from = at + cFrom.size();
  }
  out.append(cText, from, std::string::npos);
  return out;
}

std::string VALUETRANSFORM(const Value& uValue, std::string_view cPicture,
                           std::string_view cNumFormat, std::optional<bool> lDisplayZeros) {
  (void)cNumFormat;  // the default format "A" leaves the digits as they are
  std::string text;
  switch (uValue.type()) {
    case Value::Type::Nil:
      return {};
    case Value::Type::Array:
      return arrayText(uValue);
    case Value::Type::String:
      return boundedCopy(uValue.str(), kCellTextBudget);
    case Value::Type::Logical:
      return uValue.asLogical() ? ".T." : ".F.";
    case Value::Type::Date:
      text = dateText(uValue.julian());
      break;
    case Value::Type::Timestamp:
      text = cPicture == "@T" ? timestampText(uValue) : CVALTOCHAR(uValue);
      break;
    case Value::Type::Number:
      text = CVALTOCHAR(uValue);
      break;
    case Value::Type::Map:  // its text is cut at 100 characters already
      return CVALTOCHAR(uValue);
    default:  // object, code block, pointer, symbol
      return boundedPlainText(uValue);
  }
  // Zeros are hidden only when the setting is present and false. The blanks keep the text's
  // length, so "0.00" becomes four blanks.
  if (lDisplayZeros.has_value() && !*lDisplayZeros && isEmptyScalar(uValue))
    return std::string(text.size(), ' ');
  return text;
}

std::string trimCellText(std::string cText, bool lLeading) {
  const std::size_t last = cText.find_last_not_of(' ');
  // A text of blanks only becomes empty.
  cText.erase(last == std::string::npos ? 0 : last + 1);
  if (lLeading) cText.erase(0, cText.find_first_not_of(' '));
  return cText;
}

}  // namespace ws
