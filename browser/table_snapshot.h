#pragma once

#include <string>
#include <vector>

#include "values/value.h"

namespace ws {

class TXBrowse;

// One cell as the grid has it: its Value and the text it shows.
struct TableCell {
  Value uValue;
  std::string cText;
};

// A plain copy of what a grid shows, for the report and the export: the
// visible columns in display order, and every row.
struct TableSnapshot {
  std::string cTitle;
  std::vector<std::string> aHeaders;
  std::vector<int> aAligns;  // 0 left, 1 right, 2 centred
  std::vector<std::vector<TableCell>> aRows;
};

// Every row of the grid's visible columns; the current entry is kept.
TableSnapshot snapshotOf(TXBrowse& oBrw, std::string cTitle);

// One field of a record: the column's header, the current row's cell, and
// whether it may be changed.
struct RecordField {
  std::string cHeader;
  TableCell cell;
  bool lEditable = false;
};

// The fields of the current row (blank cells when bBlank, for a new row).
std::vector<RecordField> recordOf(TXBrowse& oBrw, bool lBlank);

}  // namespace ws
