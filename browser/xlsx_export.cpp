/*
 * Turns a table snapshot into an .xlsx workbook on disk through libxlsxwriter. saveWorkbook picks
 * a free file name and hands the path to writeXlsx, which checks the sheet limits, lets a
 * SheetWriter fill the header and the cells, sets the column widths and closes the workbook, the
 * step that writes the file. Errors travel as text, with an empty string for success, and the
 * first cell that fails stops the writing. SheetWriter and its formats are bound to the open
 * workbook and must not be used after workbook_close.
 */
#include "browser/xlsx_export.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <algorithm>
#include <array>
#include <cmath>

#include "ui/display_text.h"
#include "values/date.h"

namespace ws {

namespace {

constexpr std::int64_t kLargestExactInteger = std::int64_t{1} << 53;
constexpr std::size_t kMaxCellChars = 32767;  // what a worksheet cell holds
constexpr int kMaxColumnWidth = 60;
constexpr int kMaxFormatDecimals = 30;  // the most a number format shows

// A byte string as the UTF-8 a workbook holds, cut to what a cell holds.
std::string cellUtf8(std::string_view cBytes) {
  return utf8Bytes(qtDisplayText(cBytes, kMaxCellChars));
}

lxw_datetime dateTimeOf(const Value& uValue) {
  const CalendarDate day = dateFromJulian(uValue.julian());
  lxw_datetime when{day.nYear, day.nMonth, day.nDay, 0, 0, 0};
  if (uValue.type() == Value::Type::Timestamp) {
    // 45,296,789 milliseconds give hour 12, minute 754 % 60 = 34 and second 56.789. Only the
    // seconds divide by a floating number, so the milliseconds survive as their fraction.
    const int nMillis = uValue.millisOfDay();
    when.hour = nMillis / 3'600'000;
    when.min = nMillis / 60'000 % 60;
    when.sec = (nMillis % 60'000) / 1000.0;
  }
  return when;
}

class SheetWriter {
 public:
  SheetWriter(lxw_workbook* pBook, lxw_worksheet* pSheet) : pBook(pBook), pSheet(pSheet) {
    // The workbook owns the formats it adds and frees them in workbook_close, so this class needs
    // no destructor.
    pBold = workbook_add_format(pBook);
    format_set_bold(pBold);
    pDate = workbook_add_format(pBook);
    format_set_num_format(pDate, "mm/dd/yy");
    pTimestamp = workbook_add_format(pBook);
    format_set_num_format(pTimestamp, "mm/dd/yy hh:mm:ss");
  }

  // A number format that shows as many decimals as the value carries, so that
  // 12.50 stays 12.50 and not 12.5.
  lxw_format* decimalFormat(int nDecimals) {
    nDecimals = std::clamp(nDecimals, 0, kMaxFormatDecimals);
    // A reference to the array slot, so that the format made below is kept there. Cells with the
    // same number of decimals then share one format: 2 gives "0.00", 0 gives "0".
    lxw_format*& pFormat = aDecimalFormats[static_cast<std::size_t>(nDecimals)];
    if (!pFormat) {
      pFormat = workbook_add_format(pBook);
      const std::string cFormat =
          nDecimals == 0 ? std::string("0")
                         : "0." + std::string(static_cast<std::size_t>(nDecimals), '0');
      format_set_num_format(pFormat, cFormat.c_str());
    }
    return pFormat;
  }

  lxw_error header(lxw_col_t nCol, const std::string& cHeader) {
    return worksheet_write_string(pSheet, 0, nCol, cellUtf8(cHeader).c_str(), pBold);
  }

  lxw_error cell(lxw_row_t nRow, lxw_col_t nCol, const TableCell& cell) {
    const Value& uValue = cell.uValue;
    switch (uValue.type()) {
      case Value::Type::Nil:
        return LXW_NO_ERROR;
      case Value::Type::Number:
        // Both limits themselves still go out as numbers: 9007199254740992 is written as a number,
        // 9007199254740993 as text, because the nearest double would change its last digit.
        if (uValue.isInteger() &&
            (uValue.asInt64() > kLargestExactInteger || uValue.asInt64() < -kLargestExactInteger))
          return worksheet_write_string(pSheet, nRow, nCol,
                                        std::to_string(uValue.asInt64()).c_str(), nullptr);
        // A worksheet has no number for infinity or NaN, so these leave the switch and are written
        // as the grid's text.
        if (!std::isfinite(uValue.asDouble())) break;
        return worksheet_write_number(
            pSheet, nRow, nCol, uValue.asDouble(),
            uValue.isInteger() ? nullptr : decimalFormat(uValue.decimals()));
      case Value::Type::Logical:
        return worksheet_write_boolean(pSheet, nRow, nCol, uValue.asLogical(), nullptr);
      case Value::Type::Date:
      case Value::Type::Timestamp: {
        // Day number 0 stands for an empty date here: the cell stays blank, as for Nil, and
        // dateTimeOf never sees it.
        if (uValue.julian() == 0) return LXW_NO_ERROR;
        lxw_datetime when = dateTimeOf(uValue);
        return worksheet_write_datetime(pSheet, nRow, nCol, &when,
                                        uValue.type() == Value::Type::Date ? pDate : pTimestamp);
      }
      case Value::Type::String:
        return worksheet_write_string(pSheet, nRow, nCol, cellUtf8(uValue.str()).c_str(), nullptr);
      default:
        break;
    }
    // Reached by numbers that are not finite and by value types without a case of their own.
    return worksheet_write_string(pSheet, nRow, nCol, cellUtf8(cell.cText).c_str(), nullptr);
  }

 private:
  lxw_workbook* pBook;
  lxw_worksheet* pSheet;
  std::array<lxw_format*, kMaxFormatDecimals + 1> aDecimalFormats{};
  lxw_format* pBold = nullptr;
  lxw_format* pDate = nullptr;
  lxw_format* pTimestamp = nullptr;
};

// Each column gets the length of its longest displayed text, header included, plus 2 for a margin,
// but at most kMaxColumnWidth: 10 characters give 12, and 58 or more give 60. Rows are indexed by
// header position, so a row needs at least as many cells as there are headers.
void setColumnWidths(lxw_worksheet* pSheet, const TableSnapshot& snapshot) {
  for (std::size_t nCol = 0; nCol < snapshot.aHeaders.size(); ++nCol) {
    std::size_t nWidest = qtDisplayText(snapshot.aHeaders[nCol]).size();
    for (const auto& aRow : snapshot.aRows)
      nWidest = std::max<std::size_t>(nWidest, qtDisplayText(aRow[nCol].cText).size());
    const double nWidth = static_cast<double>(std::min<std::size_t>(nWidest + 2, kMaxColumnWidth));
    worksheet_set_column(pSheet, static_cast<lxw_col_t>(nCol), static_cast<lxw_col_t>(nCol), nWidth,
                         nullptr);
  }
}

std::string safeFileName(const std::string& cTitle) {
  std::string cName;
  for (const char cChar : cTitle) {
    // Works on bytes with explicit ASCII ranges, so the locale has no say. A character of two
    // UTF-8 bytes becomes two underscores.
    const bool lPlain = (cChar >= 'A' && cChar <= 'Z') || (cChar >= 'a' && cChar <= 'z') ||
                        (cChar >= '0' && cChar <= '9') || cChar == '-' || cChar == '_' ||
                        cChar == ' ';
    cName += lPlain ? cChar : '_';
  }
  // Leading blanks and underscores go, so " /Orders/May" becomes "Orders_May"; a title with
  // nothing else in it gets the fixed name. The cut at 60 bytes cannot split a character, as only
  // ASCII is left.
  const auto nFirst = cName.find_first_not_of(" _");
  if (nFirst == std::string::npos) return "XBROWSE";
  return cName.substr(nFirst, 60);
}

}  // namespace

std::string writeXlsx(const TableSnapshot& snapshot, const std::string& cPath) {
  // The 1 is the header row. Checking rows and columns first also keeps the casts to lxw_row_t and
  // lxw_col_t below in range.
  if (snapshot.aRows.size() + 1 > LXW_ROW_MAX)
    return "The table has more rows than a worksheet holds.";
  if (snapshot.aHeaders.size() > LXW_COL_MAX)
    return "The table has more columns than a worksheet holds.";
  lxw_workbook_options options{};
  options.constant_memory = LXW_FALSE;
  lxw_workbook* pBook = workbook_new_opt(cPath.c_str(), &options);
  if (!pBook) return "Cannot create the workbook \"" + cPath + "\".";
  // properties.title only points at these bytes, so they must live until workbook_set_properties
  // has copied them.
  std::string cTitle = cellUtf8(snapshot.cTitle);
  lxw_doc_properties properties{};
  properties.title = cTitle.data();
  workbook_set_properties(pBook, &properties);
  lxw_worksheet* pSheet = workbook_add_worksheet(pBook, nullptr);
  SheetWriter writer(pBook, pSheet);
  lxw_error nError = LXW_NO_ERROR;
  for (std::size_t nCol = 0; nCol < snapshot.aHeaders.size() && !nError; ++nCol)
    nError = writer.header(static_cast<lxw_col_t>(nCol), snapshot.aHeaders[nCol]);
  for (std::size_t nRow = 0; nRow < snapshot.aRows.size() && !nError; ++nRow) {
    const auto& aRow = snapshot.aRows[nRow];
    for (std::size_t nCol = 0; nCol < aRow.size() && !nError; ++nCol)
      nError =
          writer.cell(static_cast<lxw_row_t>(nRow + 1), static_cast<lxw_col_t>(nCol), aRow[nCol]);
  }
  setColumnWidths(pSheet, snapshot);
  // Runs after a failed cell too, since closing is what frees the workbook. The cell's error came
  // first and is the one reported.
  const lxw_error nClose = workbook_close(pBook);
  if (nError) return std::string("Cannot write the workbook: ") + lxw_strerror(nError) + ".";
  if (nClose) return std::string("Cannot save the workbook: ") + lxw_strerror(nClose) + ".";
  return {};
}

std::string workbookFolder() {
  QString cFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (cFolder.isEmpty() || !QDir().mkpath(cFolder)) cFolder = QDir::homePath();
  return utf8Bytes(cFolder);
}

SpreadsheetExport saveWorkbook(const TableSnapshot& snapshot, const std::string& cFolder) {
  const QDir folder(QString::fromStdString(cFolder));
  if (!folder.exists()) return {{}, "The folder \"" + cFolder + "\" does not exist."};
  // A free name: an earlier workbook of the same title is never replaced.
  const QString cBase = QString::fromStdString(safeFileName(snapshot.cTitle));
  QString cName = cBase + QStringLiteral(".xlsx");
  // With "Orders.xlsx" taken, this tries "Orders (2).xlsx", then "Orders (3).xlsx". safeFileName
  // has replaced any "%" in the base, so the second arg cannot mistake part of the title for a
  // placeholder.
  for (int nCopy = 2; folder.exists(cName); ++nCopy)
    cName = QStringLiteral("%1 (%2).xlsx").arg(cBase).arg(nCopy);
  const std::string cPath = utf8Bytes(folder.filePath(cName));
  if (std::string cError = writeXlsx(snapshot, cPath); !cError.empty()) {
    QFile::remove(QString::fromStdString(cPath));  // no half-written workbook stays
    return {{}, cError};
  }
  return {cPath, {}};
}

std::string notOpenedNotice(const std::string& cPath, const std::string& cReason) {
  std::string cNotice = "No program opened the workbook. It was saved as \"" + cPath + "\".";
  if (!cReason.empty()) cNotice += "\r\n" + cReason;
  return cNotice;
}

}  // namespace ws
