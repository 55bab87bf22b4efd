#pragma once

#include "values/value.h"

namespace ws {

class TXBrowse;
class TXBrwColumn;

// Order of two cells when sorting an array column: same-type strings, dates,
// logicals and numbers by value (strings ignoring case unless lCaseSensitive),
// anything else by the rank of the type letters U L N P D C H O, arrays first.
// Negative, zero or positive.
int compareCells(const Value& a, const Value& b, bool lCaseSensitive);

// Sorts the grid's array rows by oCol's sort index, keeping the current
// element current.
void sortRows(TXBrowse& oBrw, const TXBrwColumn& oCol, bool lDescending);

}  // namespace ws
