/*
 * Checks the printed form of a table by way of a real PDF: a snapshot taken from a grid, or built
 * by hand, is printed, pdftotext turns the PDF back into text and pdftoppm into pictures, and both
 * are compared with the snapshot. The tests cover a small map on one page, a table too wide for
 * one page and a list of 900,000 rows. Where page counts matter, the expected layout is computed
 * on a second printer with the same resolution mode as the printing one, so that its figures hold
 * for the PDF too.
 */
#include "browser/table_report.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <fstream>
#include <sstream>

#include "json/json_reader.h"
#include "tests/support/grid_fixture.h"
#include "tests/support/tool_output.h"
#include "values/value_map.h"

#ifndef WSCHECK_BENCH_DATA
// Has to stay a string literal, because a file name is joined to it by literal concatenation. The
// relative path is resolved from the working directory.
#define WSCHECK_BENCH_DATA "bench/data"
#endif

namespace ws {
namespace {

using test::toolOutput;

// A report printed to PDF as the print preview's printer prints it (pages
// nFrom to nTo, or all), and the text read back from that PDF.
struct Printed {
  QString cPdf;
  QString cText;
};

// With nFrom at 0 the printer gets no page range and the whole report is printed.
Printed printToPdf(const TableSnapshot& snapshot, const QString& cFolder, const QString& cName,
                   int nFrom = 0, int nTo = 0) {
  Printed printed{cFolder + "/" + cName + ".pdf", {}};
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(printed.cPdf);
  if (nFrom > 0) printer.setFromTo(nFrom, nTo);
  TableReport(snapshot).print(printer);
  // The final dash sends the text to standard output, and -layout keeps the cells of a row side by
  // side. pdftotext ends each page with a form feed, which the page count of the wide table relies
  // on.
  printed.cText = toolOutput("pdftotext", {"-layout", printed.cPdf, "-"});
  return printed;
}

// Pages of a printed report as PNG pictures: in REPORT_IMAGES when it names
// a folder (the pictures of docs/images come from there), else in cFolder.
QStringList renderPages(const Printed& printed, const QString& cFolder, const QString& cName,
                        int nPages) {
  const QString cOut =
      qEnvironmentVariableIsSet("REPORT_IMAGES") ? qEnvironmentVariable("REPORT_IMAGES") : cFolder;
  // The -l limit counts pages of the PDF file, not the report's page numbers, so a PDF that holds
  // just the last report page is drawn with nPages 1.
  toolOutput("pdftoppm", {"-r", "60", "-png", "-l", QString::number(nPages), printed.cPdf,
                          cOut + "/report-" + cName});
  QStringList aFiles;
  // pdftoppm adds the page number to the prefix it is given, so the pictures are found by pattern.
  for (const QString& cFile : QDir(cOut).entryList({"report-" + cName + "*.png"}, QDir::Files))
    aFiles << cOut + "/" + cFile;
  return aFiles;
}

// Splitting at runs of whitespace lets a text be found even when the page wraps or pads it: "José
// Núñez" gives two words, each looked up alone.
std::vector<QString> wordsOf(const QString& cText) {
  std::vector<QString> aWords;
  for (const QString& cWord : cText.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
    aWords.push_back(cWord);
  return aWords;
}

// Every word of every header and cell text is in the printed text whole:
// nothing was cut to "..." where it fits.
void expectWhole(const TableSnapshot& snapshot, const QString& cPrinted) {
  for (const auto& cHeader : snapshot.aHeaders) {
    for (const QString& cWord : wordsOf(TableReport::printedText(cHeader))) {
      EXPECT_TRUE(cPrinted.contains(cWord)) << "header " << cWord.toStdString();
    }
  }
  for (const auto& aRow : snapshot.aRows) {
    for (const auto& cell : aRow) {
      for (const QString& cWord : wordsOf(TableReport::printedText(cell.cText))) {
        EXPECT_TRUE(cPrinted.contains(cWord)) << "cell " << cWord.toStdString();
      }
    }
  }
  // U+2026 is the one-character ellipsis. A snapshot passed in here must not hold one in its own
  // data, or this fails without any cut.
  EXPECT_FALSE(cPrinted.contains(QChar(0x2026))) << cPrinted.toStdString();
}

// A file that cannot be opened gives an empty string and no error, and performancesReply uses that
// to choose between the shared file and its own records.
std::string fileText(const std::string& cPath) {
  std::ifstream in(cPath, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The catalog's "performances" list: from the benchmark data folder when it
// holds citm_catalog.json (bench/data does not: the file is third-party),
// otherwise records of the same nine keys and kinds of value (ids, nulls,
// nested price and seat lists, times), written here, so that a checkout
// alone runs the test.
std::string performancesReply() {
  const std::string cShared = fileText(WSCHECK_BENCH_DATA "/citm_catalog.json");
  if (!cShared.empty()) return cShared;
  std::string cText = R"({"performances":[)";
  for (int i = 0; i < 243; ++i) {
    const std::string cId = std::to_string(339887544 + i);
    if (i) cText += ',';
    // The remainders vary the records: eventId repeats after 40 of them, logo is text in records
    // 0, 3, 6 and so on, name in 0, 5, 10 and so on. The LL factor makes the product 64-bit, since
    // in the last record 242 * 86400000 is 20908800000, too large for a 32-bit int.
    cText += R"({"eventId":)" + std::to_string(138586341 + i % 40) + R"(,"id":)" + cId +
             R"(,"logo":)" + (i % 3 ? "null" : R"("/images/UE0AAAAACEKo6QAAAAZDSVRN")") +
             R"(,"name":)" + (i % 5 ? "null" : R"("Concert de Nouvel An")") +
             R"(,"prices":[{"amount":90250,"audienceSubCategoryId":337100890,"seatCategoryId":)" +
             cId + R"(},{"amount":66500,"audienceSubCategoryId":337100890,"seatCategoryId":)" +
             cId + R"(}],"seatCategories":[{"areas":[{"areaId":205705999,"blockIds":[]},)" +
             R"({"areaId":205705998,"blockIds":[]}],"seatCategoryId":)" + cId +
             R"(}],"seatMapImage":null,"start":)" + std::to_string(1372701600000 + i * 86400000LL) +
             R"(,"venueCode":"PLEYEL_PLEYEL"})";
  }
  return cText + "]}";
}

TEST(TableReport, aSmallMapWithDecimalsPrintsEveryValueAndHeaderWhole) {
  QTemporaryDir folder;
  // Decimals, a bold header wider than its values, accented UTF-8 text, a
  // \u escape, a nested list.
  test::GridFixture grid(readJson(
      std::string_view(R"({"importe": 1.5, "total": 12.25, "pagado": true, "descuento": 0.10,)"
                       R"( "cliente": "José Núñez", "ciudad": "Córdoba", "nota": "caf\u00e9",)"
                       R"( "lineas": [1, 2.75], "importe_neto": 1234567.89})")));
  const TableSnapshot snapshot = snapshotOf(grid.brw(), "SIN CURL");
  const Printed printed = printToPdf(snapshot, folder.path(), "small-map");
  expectWhole(snapshot, printed.cText);
  for (const char* cText : {"12.25", "1.5", "importe", "pagado", "Value", "Page : 1/1"})
    EXPECT_TRUE(printed.cText.contains(QString::fromUtf8(cText))) << cText;
  EXPECT_EQ(renderPages(printed, folder.path(), "small-map", 1).size(), 1);
}

TEST(TableReport, aTableWiderThanThePageGoesOnFurtherPages_withEveryColumnReadable) {
  QTemporaryDir folder;
  const Value hCatalog = readJson(performancesReply());
  ASSERT_TRUE(hCatalog.isMap());
  const Value* aPerformances = hCatalog.mapRef().find("performances");
  ASSERT_TRUE(aPerformances && aPerformances->isArray());
  test::GridFixture grid(*aPerformances);
  const TableSnapshot snapshot = snapshotOf(grid.brw(), "performances");
  ASSERT_EQ(snapshot.aHeaders.size(), 9u);

  QPrinter printer(QPrinter::HighResolution);
  // The layout works from a page whose origin is 0,0, so just the size of the printable area is
  // kept.
  const QRect page(QPoint(0, 0), printer.pageRect(QPrinter::DevicePixel).size().toSize());
  const TableReport report(snapshot);
  const auto layout = report.layout(page, &printer);
  ASSERT_GT(layout.aGroups.size(), 1u) << "the columns do not fit one page";
  // Passing the printer makes the metrics come out in its device pixels, the unit of the column
  // widths; screen metrics could not be compared with them.
  const QFontMetricsF header(TableReport::headerFont(TableReport::defaultFont()), &printer);
  for (std::size_t nCol = 0; nCol < snapshot.aHeaders.size(); ++nCol) {
    EXPECT_GE(layout.aColumnWidths[nCol],
              header.horizontalAdvance(QString::fromStdString(snapshot.aHeaders[nCol])))
        << snapshot.aHeaders[nCol];
    EXPECT_LE(layout.aColumnLefts[nCol] + layout.aColumnWidths[nCol], page.width());
  }

  const Printed printed = printToPdf(snapshot, folder.path(), "performances");
  // Rounds up, so a part-filled band still counts: 243 rows at 50 to a page would give (243 + 49)
  // / 50 = 5. Each band of rows is printed once for each column group, so with 2 groups that makes
  // 10 pages.
  const int nBands =
      (static_cast<int>(snapshot.aRows.size()) + layout.nRowsPerPage - 1) / layout.nRowsPerPage;
  EXPECT_EQ(layout.nPages, nBands * static_cast<int>(layout.aGroups.size()));
  EXPECT_EQ(printed.cText.count(QChar('\f')), layout.nPages);
  // Every text that a page can hold is printed whole; only the nested
  // values, longer than a page, end in an ellipsis.
  const QFontMetricsF data(TableReport::defaultFont(), &printer);
  for (std::size_t nCol = 0; nCol < snapshot.aHeaders.size(); ++nCol) {
    EXPECT_TRUE(printed.cText.contains(QString::fromStdString(snapshot.aHeaders[nCol])))
        << snapshot.aHeaders[nCol];
    for (const auto& aRow : snapshot.aRows) {
      const QString cText = TableReport::printedText(aRow[nCol].cText);
      // A text as wide as nine tenths of the page or more may be cut, so it is left out of the
      // check.
      if (data.horizontalAdvance(cText) >= page.width() * 0.9) continue;
      for (const QString& cWord : wordsOf(cText)) {
        ASSERT_TRUE(printed.cText.contains(cWord)) << cWord.toStdString();
      }
    }
  }
  EXPECT_EQ(
      renderPages(printed, folder.path(), "performances", static_cast<int>(layout.aGroups.size()))
          .size(),
      static_cast<qsizetype>(layout.aGroups.size()));
}

TEST(TableReport, nineHundredThousandShortNumbersPrintWholeOnTheFirstAndLastPages) {
  QTemporaryDir folder;
  TableSnapshot snapshot;
  snapshot.cTitle = "A";
  snapshot.aHeaders = {"A"};
  snapshot.aAligns = {1};
  snapshot.aRows.assign(900'000, {TableCell{Value::floating(1.5, 1), "1.5"}});

  QPrinter printer(QPrinter::HighResolution);
  const QRect page(QPoint(0, 0), printer.pageRect(QPrinter::DevicePixel).size().toSize());
  const auto layout = TableReport(snapshot).layout(page, &printer);
  const int nLast = layout.nPages;
  ASSERT_EQ(nLast, (900'000 + layout.nRowsPerPage - 1) / layout.nRowsPerPage);

  for (int nPage : {1, nLast}) {
    const Printed printed =
        printToPdf(snapshot, folder.path(), QStringLiteral("rows-%1").arg(nPage), nPage, nPage);
    // The last page holds what the full pages leave over. With 70 rows to a page there would be
    // 12858 pages, and the last would show 900000 - 12857 * 70 = 10 rows.
    const int nRows =
        nPage < nLast ? layout.nRowsPerPage : 900'000 - (nLast - 1) * layout.nRowsPerPage;
    // Requiring whitespace or an end of the text on both sides keeps a cut or joined number from
    // counting. Each match uses up that whitespace, so neighbouring values need two such
    // characters between them, as a line break and an indent give.
    EXPECT_EQ(printed.cText.count(QRegularExpression("(^|\\s)1\\.5(\\s|$)")), nRows) << nPage;
    EXPECT_FALSE(printed.cText.contains("..."));
    EXPECT_FALSE(printed.cText.contains(QChar(0x2026)));
    // The PDF holds a single page, yet its footer must carry the page's number in the whole report
    // and the full page total.
    EXPECT_TRUE(printed.cText.contains(TableReport::footerText(nPage, nLast))) << nPage;
    EXPECT_EQ(renderPages(printed, folder.path(), QStringLiteral("rows-%1").arg(nPage), 1).size(),
              1);
  }
}

}  // namespace
}  // namespace ws
