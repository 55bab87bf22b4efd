/*
 * Checks the two ways a table snapshot leaves the program: painted as report pages and written as
 * an .xlsx workbook. The snapshots are built by hand, each cell with a typed value and a separate
 * text. The report tests lay out and paint on a QImage and count dark pixels. The workbook tests
 * write into a temporary folder and read the file back, once as raw XML through unzip and once
 * through Python with openpyxl, so those tools have to be installed where the tests run.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "browser/table_report.h"
#include "browser/xlsx_export.h"
#include "values/date.h"

namespace ws {
namespace {

TableCell cell(Value uValue, std::string cText) {
  return {std::move(uValue), std::move(cText)};
}

// Rows are numbered from 1, and nRows of 0 gives a table that has its headers but no rows.
TableSnapshot numbersTable(int nRows) {
  TableSnapshot snapshot;
  snapshot.cTitle = "SIN CURL";
  snapshot.aHeaders = {"Key", "Value"};
  snapshot.aAligns = {0, 1};
  for (int i = 1; i <= nRows; ++i)
    snapshot.aRows.push_back(
        {cell(Value::string("row" + std::to_string(i)), "row" + std::to_string(i)),
         cell(Value::integer(i), std::to_string(i))});
  return snapshot;
}

TEST(TableReport, rowsFlowOverPagesAndEveryPageCarriesItsFooter) {
  QImage page(600, 800, QImage::Format_RGB32);
  struct Case {
    int nRows;
  };
  int nRowsPerPage = 0;
  for (int nRows : {0, 1, 10, 100, 500}) {
    const TableReport report(numbersTable(nRows));
    const auto layout = report.layout(page.rect(), &page);
    nRowsPerPage = layout.nRowsPerPage;
    EXPECT_GT(layout.nRowsPerPage, 10) << nRows;
    // The division rounds up, and max() keeps one page for a table without rows. With 40 rows to a
    // page, 100 rows would give (100 + 39) / 40 = 3 pages.
    EXPECT_EQ(layout.nPages, std::max(1, (nRows + layout.nRowsPerPage - 1) / layout.nRowsPerPage))
        << nRows;
    EXPECT_EQ(layout.aColumnWidths.size(), 2u);
  }
  // Without this check a page that held all 500 rows would pass the loop with one page every time,
  // and the flow onto further pages would go untested.
  EXPECT_LT(nRowsPerPage, 500) << "500 rows need more than one page";
  EXPECT_EQ(TableReport::footerText(2, 7), "Page : 2/7");
}

TEST(TableReport, aPageShowsTitleRowsAndFooter_andAColumnWiderThanThePageIsCutAtIt) {
  TableSnapshot snapshot = numbersTable(3);
  // Four hundred capital W's cannot fit into 600 pixels at a readable size, so the first column is
  // forced against the page edge.
  snapshot.aRows[0][0].cText = std::string(400, 'W');
  const TableReport report(snapshot);
  QImage page(600, 800, QImage::Format_RGB32);
  // A new QImage has undefined pixels. The white ground is what lets every dark pixel count as
  // ink.
  page.fill(Qt::white);
  const auto layout = report.layout(page.rect(), &page);
  EXPECT_LE(layout.aColumnLefts.back() + layout.aColumnWidths.back(), page.width());
  {
    // The inner block ends the painter before the pixels are read; an image should not be examined
    // while a painter is still active on it.
    QPainter painter(&page);
    report.paintPage(painter, page.rect(), layout, 1);
  }
  // Counts the pixels darker than middle grey over the full width, from row nTop up to but not
  // including nBottom, so strips that touch are not counted twice.
  auto inkIn = [&](int nTop, int nBottom) {
    int nInk = 0;
    for (int y = nTop; y < nBottom; ++y)
      for (int x = 0; x < page.width(); ++x)
        if (qGray(page.pixel(x, y)) < 128) ++nInk;
    return nInk;
  };
  const int nBodyTop = layout.nTitleHeight;
  // Four lines: the header and the three rows of the table.
  const int nRowsEnd = nBodyTop + 4 * layout.nLineHeight;
  EXPECT_GT(inkIn(0, nBodyTop), 20) << "title";
  EXPECT_GT(inkIn(nBodyTop, nRowsEnd), 100) << "header and rows";
  // The strip between the rows and the footer must be blank. It starts one line below the last row
  // as slack and stops where the footer strip begins, so a row painted too often or a misplaced
  // footer shows up here.
  EXPECT_EQ(inkIn(nRowsEnd + layout.nLineHeight, page.height() - layout.nLineHeight - 1), 0);
  EXPECT_GT(inkIn(page.height() - layout.nLineHeight - 1, page.height()), 20) << "footer";
}

// The text of one part of a workbook.
QString workbookPart(const std::string& cPath, const char* cPart) {
  QProcess unzip;
  // An .xlsx file is a ZIP archive, and -p sends the bytes of one part to standard output without
  // file names around them. A part that does not exist gives no output, so callers check that the
  // text is not empty before they draw conclusions from what it lacks.
  unzip.start("unzip", {"-p", QString::fromStdString(cPath), cPart});
  EXPECT_TRUE(unzip.waitForFinished(10000));
  return QString::fromUtf8(unzip.readAllStandardOutput());
}

TEST(XlsxExport, textsAreAlwaysStringsAndEveryOtherKindKeepsItsType) {
  QTemporaryDir folder;
  const std::string cPath = folder.filePath("table.xlsx").toStdString();
  TableSnapshot snapshot;
  snapshot.cTitle = "export";
  snapshot.aHeaders = {"A", "B"};
  snapshot.aAligns = {0, 0};
  // The headers take sheet row 1, so the first entry here is row 2 and its 42 lands in B2. The
  // integer 9007199254740993 is 2^53 + 1, which a double cannot hold exactly; it is expected among
  // the strings so that no digit is lost.
  snapshot.aRows = {
      {cell(Value::string("=1+1"), "=1+1"), cell(Value::integer(42), "42")},
      {cell(Value::string("caf\xC3\xA9"), ""), cell(Value::floating(2.5, 1), "2.5")},
      {cell(Value::logical(true), ".T."), cell(Value::integer(9007199254740993LL), "")},
      {cell(Value::date(julianFromDate(2024, 1, 31)), ""), cell(Value(), "")},
      {cell(Value::array({Value::integer(1)}), "{1}"), cell(Value::string("@SUM(A1)"), "")},
  };
  ASSERT_EQ(writeXlsx(snapshot, cPath), "");
  const QString cSheet = workbookPart(cPath, "xl/worksheets/sheet1.xml");
  const QString cStrings = workbookPart(cPath, "xl/sharedStrings.xml");
  ASSERT_FALSE(cSheet.isEmpty());
  // Formulas are stored in <f> elements. The texts that begin with = or @ must therefore turn up
  // among the shared strings and not here.
  EXPECT_FALSE(cSheet.contains("<f>")) << "no formula anywhere";
  for (const char* cText : {"=1+1", "caf\xC3\xA9", "9007199254740993", "{1}", "@SUM(A1)"})
    EXPECT_TRUE(cStrings.contains(QString::fromUtf8(cText))) << cText;
  EXPECT_TRUE(cSheet.contains(R"(<c r="B2"><v>42</v></c>)")) << cSheet.toStdString();
  // The writer hands out the style numbers, so any number is accepted; what counts is that the
  // cell has a style at all.
  EXPECT_TRUE(cSheet.contains(QRegularExpression(R"(<c r="B3" s="\d+"><v>2.5</v></c>)")))
      << "a number with decimals carries its format";
  EXPECT_TRUE(cSheet.contains(R"(<c r="A4" t="b"><v>1</v></c>)"));
  EXPECT_TRUE(cSheet.contains(R"(<c r="A5" s=")")) << "a date cell with its format";
  EXPECT_FALSE(cSheet.contains(R"(r="B5")")) << "nil leaves the cell empty";
}

// A workbook as a spreadsheet reader sees it: per cell of the first sheet,
// "ref|python type|value|number format", one line each.
QStringList readWithOpenpyxl(const std::string& cPath) {
  // The script is passed with -c, which makes the workbook path sys.argv[1]. Cells without a value
  // print nothing, so a nil cell would simply be missing from the lines.
  static const char* kScript = R"(
import sys, openpyxl
sheet = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
for row in sheet.iter_rows():
    for c in row:
        if c.value is not None:
            print(f"{c.coordinate}|{type(c.value).__name__}|{c.value}|{c.number_format}")
)";
  // The system's interpreter, which the python3-openpyxl package serves.
  const QString cPython =
      QFileInfo::exists("/usr/bin/python3") ? QString("/usr/bin/python3") : QString("python3");
  QProcess python;
  python.start(cPython, {"-c", kScript, QString::fromStdString(cPath)});
  EXPECT_TRUE(python.waitForFinished(30000));
  // If openpyxl cannot be imported the script ends with a non-zero code, and the Python error
  // becomes the message of this failure.
  EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  return QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

TEST(XlsxExport, aSpreadsheetReaderFindsValuesTypesAndDecimalsAsWritten) {
  QTemporaryDir folder;
  TableSnapshot snapshot;
  snapshot.cTitle = "facturas";
  snapshot.aHeaders = {"importe", "cliente"};
  snapshot.aAligns = {1, 0};
  snapshot.aRows = {
      {cell(Value::floating(12.5, 2), "12.50"), cell(Value::string("Jos\xC3\xA9"), "")},
      {cell(Value::floating(1.5, 1), "1.5"), cell(Value::string("=HYPERLINK(1)"), "")},
      {cell(Value::integer(7), "7"), cell(Value::logical(false), ".F.")},
      {cell(Value::floating(3.0, 0), "3"), cell(Value::date(julianFromDate(2024, 1, 31)), "")},
      {cell(Value::floating(0.125, 3), "0.125"), cell(Value::integer(9007199254740993LL), "")},
  };
  const std::string cPath = folder.filePath("facturas.xlsx").toStdString();
  ASSERT_EQ(writeXlsx(snapshot, cPath), "");
  const QStringList aCells = readWithOpenpyxl(cPath);
  // The lines come row by row, A before B. The number of decimals becomes the format: 12.5 with 2
  // decimals has 0.00. The floating 3.0 with 0 decimals is read back as the int 3, since the file
  // does not tell whole floats from integers, but it keeps the format 0 where a true integer has
  // General. A date is read as midnight of its day.
  const QStringList aExpected = {
      "A1|str|importe|General",
      "B1|str|cliente|General",
      "A2|float|12.5|0.00",
      QString::fromUtf8("B2|str|Jos\xC3\xA9|General"),
      "A3|float|1.5|0.0",
      "B3|str|=HYPERLINK(1)|General",
      "A4|int|7|General",
      "B4|bool|False|General",
      "A5|int|3|0",
      "B5|datetime|2024-01-31 00:00:00|mm/dd/yy",
      "A6|float|0.125|0.000",
      "B6|str|9007199254740993|General",
  };
  EXPECT_EQ(aCells, aExpected);
}

TEST(XlsxExport, aWorkbookIsSavedUnderAFreeNameInTheFolderGiven) {
  QTemporaryDir folder;
  TableSnapshot snapshot = numbersTable(2);
  // Slashes and dots both become underscores, so the four characters "/../" give "____" and a
  // title cannot lead out of the folder.
  snapshot.cTitle = "SIN CURL/../x";
  const auto first = saveWorkbook(snapshot, folder.path().toStdString());
  // The same title again: the first file still holds the plain name, so this one must get " (2)"
  // instead of overwriting it.
  const auto second = saveWorkbook(snapshot, folder.path().toStdString());
  ASSERT_EQ(first.cError, "");
  ASSERT_EQ(second.cError, "");
  EXPECT_EQ(QFileInfo(QString::fromStdString(first.cPath)).fileName(), "SIN CURL____x.xlsx");
  EXPECT_EQ(QFileInfo(QString::fromStdString(second.cPath)).fileName(), "SIN CURL____x (2).xlsx");
  EXPECT_EQ(QFileInfo(QString::fromStdString(first.cPath)).path(), folder.path());
  EXPECT_NE(saveWorkbook(snapshot, "/nonexistent-folder").cError, "");
}

TEST(XlsxExport, aFolderThatCannotBeWrittenGivesAClearError) {
  // The returned text is the error message. Only one word of it is checked, which leaves the rest
  // of the wording free.
  const std::string cError = writeXlsx(numbersTable(1), "/nonexistent-folder/table.xlsx");
  EXPECT_NE(cError.find("Cannot"), std::string::npos) << cError;
}

}  // namespace
}  // namespace ws
