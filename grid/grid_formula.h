#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "values/value.h"

namespace ws {

class TXBrowse;

// The cell at spreadsheet column nCreationOrder and row nRow, both from 1
// (column letters name columns in creation order), or nothing when there is
// no such cell.
using CellLookup = std::function<std::optional<Value>(int nCreationOrder, int nRow)>;

// True for a text whose first non-blank character is "=".
bool isFormulaText(std::string_view cText);

// Works out a cell formula: numbers, cell references such as B3, parentheses,
// unary minus and plus, + - * / and SUM(A1:B4). Referenced cells holding
// formulas are worked out in turn. Anything else - unknown names, text
// operands, division by zero, references nested too deep or too much work -
// gives nothing. The formula text comes from outside, so nothing in it can
// run general code.
std::optional<double> evaluateFormula(std::string_view cFormula, const CellLookup& lookup);

// The text of a formula cell of the grid: the result, or the formula's own
// text when it cannot be worked out.
std::string formulaCellText(TXBrowse& oBrw, std::string_view cFormula);

}  // namespace ws
