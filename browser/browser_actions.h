#pragma once

#include <string>
#include <utility>

#include "values/value.h"

namespace ws {

class TXBrowse;

// What the data browser's buttons and hooks do with its grid.

// Opens the record editor on the current row (or a blank one when lNew);
// fields of columns that cannot take a value are read-only, and saving
// stores the changed editable fields (a new row is appended to an array).
void editRecordAction(TXBrowse& oBrw, const std::string& cTitle, bool lNew);
// Asks "Delete Record?" (No is the default); on Yes the grid deletes the
// current row, which the map layout does not do.
void deleteRecordAction(TXBrowse& oBrw);
// A report of the visible columns of all rows, in a print preview first.
void printAction(TXBrowse& oBrw, const std::string& cTitle);
// Exports the visible columns of all rows to a workbook and opens it.
void excelAction(TXBrowse& oBrw, const std::string& cTitle);

// The grid and its current column as a script sees them: oBrw holds
// aArrayData, nArrayAt, nLen, nRowSel, nColSel and aHeaders; oCol holds
// cHeader, nArrayCol, nCreationOrder and Value (the current cell's value).
std::pair<Value, Value> scriptValuesOf(TXBrowse& oBrw);

}  // namespace ws
