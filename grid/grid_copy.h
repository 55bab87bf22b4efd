#pragma once

#include <string>

#include "values/value.h"

namespace ws {

// The text a cell gives to the clipboard for a spreadsheet to read: strings
// trimmed with line breaks as " ; " and tabs as blanks, numbers with the
// given decimal separator, logicals as formulas, nothing for empty values,
// dates before 1900, arrays and maps. A text that starts with a double quote
// gets a blank in front.
std::string clipboardText(const Value& uValue, char cDecimalSeparator);

// The decimal separator of the user's locale when it is one ASCII character,
// else ".".
char clipboardDecimalSeparator();

}  // namespace ws
