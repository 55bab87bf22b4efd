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

}  // namespace ws
