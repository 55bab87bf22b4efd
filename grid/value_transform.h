#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "values/value.h"

namespace ws {

// The text a grid cell shows for a Value. cPicture "@T" asks for a timestamp
// as text; cNumFormat defaults to "A" and changes nothing here. With
// lDisplayZeros false an empty number, date or timestamp shows as blanks.
// Arrays of arrays put each inner array on a line of its own. The text holds
// at most kCellTextBudget characters and ends with the cut marker when the
// value's text is longer; only that much of the value is ever visited.
std::string VALUETRANSFORM(const Value& uValue, std::string_view cPicture = {},
                           std::string_view cNumFormat = "A",
                           std::optional<bool> lDisplayZeros = std::nullopt);

// A cell text without its trailing blanks, and without its leading ones too
// when lLeading (a centred cell, a number being measured).
std::string trimCellText(std::string cText, bool lLeading);

// Every occurrence of cFrom in cText replaced by cTo, left to right.
std::string replaceAll(std::string cText, std::string_view cFrom, std::string_view cTo);

}  // namespace ws
