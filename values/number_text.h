#pragma once

#include <string>

#include "values/value.h"

namespace ws {

// A number in its own display form: right-aligned in its display width (plus
// a point and the decimals when it carries decimals), rounded half away from
// zero to its decimal count. Digits that do not fit widen the text; a value
// that is not finite fills the field with '*'.
std::string numberText(const Value& nValue);

// The same text with leading and trailing blanks removed.
std::string numberTextTrimmed(const Value& nValue);

// A floating value rounded half away from zero to nDecimals decimals, as text.
std::string fixedText(double nValue, int nDecimals);

// What the trimmed display form of a number is made of: its digits, a minus
// sign and a decimal point. Widths are measured from this, so a column can be
// sized for its widest number without formatting any of them.
struct NumberShape {
  int nDigits = 0;  // characters other than the sign and the point
  bool lSign = false;
  bool lPoint = false;

  // The shape of a column holding both: enough room for either.
  void widen(const NumberShape& other);
  bool operator==(const NumberShape&) const = default;
};

// The shape of numberTextTrimmed(nValue), worked out from the value alone.
NumberShape numberShape(const Value& nValue);

// A quick, conservative test: true only when nValue's shape is surely within
// shape, so that widening by it would change nothing. Scanning a column of a
// million numbers mostly ends here.
bool numberFitsShape(const Value& nValue, const NumberShape& shape);

}  // namespace ws
