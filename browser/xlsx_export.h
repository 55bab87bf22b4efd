#pragma once

#include <string>

#include "browser/table_snapshot.h"

namespace ws {

// Writes a snapshot as an .xlsx workbook: a bold header row, then one row per
// grid row. Texts are always written as strings (a text starting with "=" is
// never a formula), numbers as numbers (whole numbers beyond 2^53 as text, to
// keep their digits), logicals as booleans, dates as dates, nested values as
// the text the grid shows. Gives an error text, empty on success.
std::string writeXlsx(const TableSnapshot& snapshot, const std::string& cPath);

// Where the data browser saves workbooks: the user's documents folder, or
// the home folder when there is none.
std::string workbookFolder();

// Writes the snapshot to cFolder as "<title>.xlsx", or "<title> (n).xlsx"
// when that name is taken (the title with only letters, digits, blanks, "-"
// and "_" kept).
struct SpreadsheetExport {
  std::string cPath;   // the workbook written, when it was
  std::string cError;  // empty on success
};
SpreadsheetExport saveWorkbook(const TableSnapshot& snapshot, const std::string& cFolder);

// What the user is told when the desktop opened nothing for the workbook.
std::string notOpenedNotice(const std::string& cPath, const std::string& cReason);

}  // namespace ws
