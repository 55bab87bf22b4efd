#pragma once

#include <string>

#include "values/value.h"

namespace ws {

class TXBrowse;

// The map layout: one row per key, the columns "Key" and "Value".
void bindMap(TXBrowse& oBrw, const Value& hData, bool lAddCols);
// The array layout: columns per key when the rows are maps, else per element.
void bindArray(TXBrowse& oBrw, const Value& aData, bool lSortable, bool lAddCols);
// The spreadsheet name of column n (from 1): A ... Z, AA, AB, ...
std::string columnLetters(int nColumn);
// Column number of spreadsheet letters ("A" 1, "AA" 27); 0 when not letters.
int columnNumber(std::string_view cLetters);

}  // namespace ws
