#pragma once

#include <string>

#include "ui/table_snapshot.h"

namespace ws {

// Writes a snapshot as an .xlsx workbook: a bold header row, then one row per
// grid row. Texts are always written as strings (a text starting with "=" is
// never a formula), numbers as numbers (whole numbers beyond 2^53 as text, to
// keep their digits), logicals as booleans, dates as dates, nested values as
// the text the grid shows. Gives an error text, empty on success.
std::string writeXlsx(const TableSnapshot& snapshot, const std::string& cPath);

// Writes the snapshot to a new private folder under the temporary folder,
// named after its title, and asks the desktop to open it with its
// spreadsheet program (never through a shell).
struct SpreadsheetExport {
  std::string cPath;   // the workbook written, when it was
  std::string cError;  // empty on success
};
SpreadsheetExport exportToSpreadsheet(const TableSnapshot& snapshot);

}  // namespace ws
