#include <gtest/gtest.h>

#include <QPrinter>
#include <QTemporaryDir>
#include <map>

#include "app/recupera_info.h"
#include "app/recupera_info_curl.h"
#include "browser/table_report.h"
#include "browser/table_snapshot.h"
#include "browser/xlsx_export.h"
#include "grid/grid_frame.h"
#include "json/json_writer.h"
#include "tests/app/query_fixture.h"
#include "tests/support/tool_output.h"

// Accented text from the wire, raw and escaped, through both queries to what
// the windows, the printed report and the workbook show.

namespace ws {
namespace {

// Raw UTF-8 beside \u escapes: n with tilde, A acute, the euro sign, a
// character beyond the Basic Multilingual Plane as a surrogate pair, and a
// lone surrogate.
const std::string kAccentedReply =
    "{\"cliente\":\"Jos\xC3\xA9 \xC3\x91\xC3\xBA\xC3\xB1"
    "ez\","
    R"("contacto":"Ana \u00c1lvarez",)"
    R"("lugar":"Pe\u00f1alara",)"
    R"("importe":"12,50 \u20ac",)"
    R"("icono":"\ud83d\ude00 ok",)"
    R"("roto":"a\ud800b",)"
    R"("datos":{"nombre":"Jos\u00e9 \u00d1\u00fa\u00f1ez","sierra":"Pe)"
    "\xC3\xB1"
    R"(alara \u20ac"}})";

// Key and shown value of every row, as the user reads them.
const std::map<QString, QString> kShown = {
    {"cliente", QString::fromUtf8("Jos\xC3\xA9 \xC3\x91\xC3\xBA\xC3\xB1"
                                  "ez")},
    {"contacto", QString::fromUtf8("Ana \xC3\x81lvarez")},
    {"lugar", QString::fromUtf8("Pe\xC3\xB1"
                                "alara")},
    {"importe", QString::fromUtf8("12,50 \xE2\x82\xAC")},
    {"icono", QString::fromUtf8("\xF0\x9F\x98\x80 ok")},
    {"roto", QString::fromUtf8("a\xEF\xBF\xBD"
                               "b")},
    {"datos", QString::fromUtf8("{ \"nombre\" => \"Jos\xC3\xA9 \xC3\x91\xC3\xBA\xC3\xB1"
                                "ez\", "
                                "\"sierra\" => \"Pe\xC3\xB1"
                                "alara \xE2\x82\xAC\" }")},
};

// Everything one browser showed of the reply.
struct Shown {
  std::string cTree;                     // the decoded reply, written back as JSON
  std::map<QString, QString> hCells;     // key -> value, as the grid draws them
  QString cPrinted;                      // the printed report, read back from its PDF
  std::map<QString, QString> hWorkbook;  // key -> value, as a spreadsheet reader reads them
};

std::map<QString, QString> pairsOfLines(const QStringList& aLines) {
  std::map<QString, QString> pairs;
  for (const QString& cLine : aLines) {
    const qsizetype nBar = cLine.indexOf(u'|');
    if (nBar > 0) pairs[cLine.left(nBar)] = cLine.mid(nBar + 1);
  }
  return pairs;
}

std::map<QString, QString> readWorkbook(const std::string& cPath) {
  static const char* kScript = R"(
import sys, openpyxl
sheet = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
for row in sheet.iter_rows(min_row=2):
    sys.stdout.buffer.write(f"{row[0].value}|{row[1].value}\n".encode("utf-8"))
)";
  return pairsOfLines(
      test::toolOutput("/usr/bin/python3", {"-c", kScript, QString::fromStdString(cPath)})
          .split(u'\n'));
}

test::Step record(Shown& shown, const QString& cFolder) {
  return [&shown, cFolder](QWidget& window) {
    QApplication::processEvents();
    TXBrowse& oBrw = test::brwOf(window);
    shown.cTree = writeJson(oBrw.dataRef());
    const GridGeometry geo(oBrw);
    const GridFrame frame = buildFrame(oBrw, geo, true, 1, static_cast<int>(oBrw.nLen));
    for (const RowFrame& row : frame.aRows)
      if (row.aCells.size() >= 2) shown.hCells[row.aCells[0].cText] = row.aCells[1].cText;

    const TableSnapshot snapshot = snapshotOf(oBrw, "acentos");
    const QString cPdf = cFolder + "/report.pdf";
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(cPdf);
    TableReport(snapshot).print(printer);
    shown.cPrinted = test::toolOutput("pdftotext", {"-layout", cPdf, "-"});

    const std::string cBook = (cFolder + "/book.xlsx").toStdString();
    EXPECT_EQ(writeXlsx(snapshot, cBook), "");
    shown.hWorkbook = readWorkbook(cBook);
    test::pressKey(Qt::Key_Escape)(window);
  };
}

using AccentedReply = QueryOverService;

TEST_F(AccentedReply, bothQueriesDecodeTheSameTree_andEveryViewShowsTheSameText) {
  QTemporaryDir folder;
  std::vector<Shown> aShown;
  for (const auto& query : {std::function<void()>([] { RECUPERAINFO(); }),
                            std::function<void()>([] { RECUPERAINFOCURL(); })}) {
    service.queueReply({200, "application/json", kAccentedReply, ReplyFault::None});
    Shown shown;
    const test::Step answer = [&](QWidget& window) {
      if (qobject_cast<QMessageBox*>(&window))
        test::pressKey(Qt::Key_Return)(window);
      else
        record(shown, folder.path())(window);
    };
    test::driveModals(query, std::vector<test::Step>(4, answer));
    aShown.push_back(std::move(shown));
  }
  ASSERT_EQ(aShown.size(), 2u);
  EXPECT_FALSE(aShown[0].cTree.empty());
  EXPECT_EQ(aShown[0].cTree, aShown[1].cTree) << "both stacks decode the same tree";
  for (const Shown& shown : aShown) {
    EXPECT_EQ(shown.hCells, kShown) << "the grid's cells";
    EXPECT_EQ(shown.hWorkbook, kShown) << "the exported workbook";
    for (const auto& [cKey, cValue] : kShown) {
      // The report's font may have no picture of a character outside the
      // Basic Multilingual Plane, so that row is checked by its other text.
      const QString cPrinted = cKey == "icono" ? QStringLiteral(" ok") : cValue;
      EXPECT_TRUE(shown.cPrinted.contains(cPrinted))
          << cKey.toStdString() << ": " << cPrinted.toStdString() << "\n"
          << shown.cPrinted.toStdString();
    }
  }
}

}  // namespace
}  // namespace ws
