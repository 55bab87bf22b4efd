// The viewer of saved replies on a real-sized reply: drill into the invoice
// list, find a customer by typing part of an accented name, sort by amount.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "browser/xbrowse.h"
#include "tests/support/xbrowse_window_fixture.h"
#include "values/value_map.h"

namespace ws {
namespace {

using namespace test;

constexpr const char* kWanted =
    "Jos\xC3\xA9 \xC3\x91\xC3\xBA\xC3\xB1"
    "ez";  // José Ñúñez

// A 100 MB reply from the service's generator, with one customer renamed
// two thirds of the way down the list. Gives the renamed invoice's position.
std::size_t writeReply(const QString& cPath) {
  QProcess generator;
  generator.start("python3", {WSCHECK_INVOICE_GENERATOR, "100", "-o", cPath});
  EXPECT_TRUE(generator.waitForFinished(100000));
  QFile file(cPath);
  EXPECT_TRUE(file.open(QIODevice::ReadWrite));
  QByteArray bytes = file.readAll();
  const QByteArray key = "\"customerName\":\"";
  std::size_t nInvoice = 0;
  qsizetype at = bytes.indexOf(key);
  for (qsizetype from = bytes.size() * 2 / 3; at >= 0 && at < from; at = bytes.indexOf(key, at + 1))
    ++nInvoice;
  const qsizetype nStart = at + key.size();
  qsizetype nEnd = nStart;
  while (bytes[nEnd] != '"')
    nEnd += bytes[nEnd] == '\\' ? 2 : 1;
  bytes.replace(nStart, nEnd - nStart, kWanted);
  file.resize(0);
  file.seek(0);
  file.write(bytes);
  return nInvoice;
}

int visualColumn(TXBrowse& oBrw, const std::string& cHeader) {
  for (int n = 1; n <= oBrw.displayCount(); ++n)
    if (oBrw.colAtVisual(n)->cHeader == cHeader) return n;
  return 0;
}

// Moves the current cell to a column with the arrow keys, which scroll the
// grid until it is on screen.
void goToColumn(GridWidget& grid, int nVisualCol) {
  TXBrowse& oBrw = grid.browse();
  while (oBrw.nColSel < nVisualCol)
    QTest::keyClick(&grid, Qt::Key_Right);
  while (oBrw.nColSel > nVisualCol)
    QTest::keyClick(&grid, Qt::Key_Left);
}

std::string customerAt(TXBrowse& oBrw) {
  const Value& row = oBrw.aArrayData.items()[static_cast<std::size_t>(oBrw.nArrayAt - 1)];
  return std::string(row.mapRef().find("customerName")->str());
}

TEST(SavedReplySearch, findsAnAccentedCustomerAndSortsByAmountInA100MbReply) {
  QTemporaryDir folder;
  const QString cPath = folder.filePath("invoices.json");
  const std::size_t nWanted = writeReply(cPath);

  struct Seen {
    TXBrowse::Position nFoundAt = 0;
    std::string cFound;
    std::string cContaining;
    std::string cSortOrder;
    bool lAscending = false;
    std::string cAfterSort;
  } seen;
  Step drillIntoInvoices = [](QWidget& window) {
    TXBrowse& oBrw = brwOf(window);
    ASSERT_TRUE(oBrw.lSeekSelectedCol) << "the top window searches too";
    doubleClickCell(6, 2)(window);  // "invoices"
  };
  Step searchAndSort = [&](QWidget& window) {
    TXBrowse& oBrw = brwOf(window);
    GridWidget& grid = gridOf(window);
    const int nName = visualColumn(oBrw, "customerName");
    ASSERT_GT(nName, 0);
    goToColumn(grid, nName);
    // Typed as a user types it: "José Ñ" starts only the wanted name.
    const QString cTyped = QString::fromUtf8("Jos\xC3\xA9 \xC3\x91");
    for (const QChar c : cTyped)
      QTest::sendKeyEvent(QTest::Click, &grid,
                          c.unicode() < 0x80 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown,
                          QString(c), Qt::NoModifier);
    seen.nFoundAt = oBrw.nArrayAt;
    seen.cFound = customerAt(oBrw);

    // "Containing": a part from the middle of the name finds it too.
    for (int i = 0; i < cTyped.size(); ++i)
      QTest::keyClick(&grid, Qt::Key_Backspace);
    window.findChild<QComboBox*>(QStringLiteral("seekMatch"))->setCurrentIndex(1);
    for (const QChar c : QString::fromUtf8("\xC3\x91\xC3\xBA"))
      QTest::sendKeyEvent(QTest::Click, &grid, Qt::Key_unknown, QString(c), Qt::NoModifier);
    seen.cContaining = customerAt(oBrw);

    // A click on the amount's header sorts by value, not by text.
    const int nAmount = visualColumn(oBrw, "totalAmount");
    ASSERT_GT(nAmount, 0);
    goToColumn(grid, nAmount);
    const GridGeometry geo(oBrw);
    const ColumnSpan* span = geo.spanAtVisual(nAmount);
    ASSERT_NE(span, nullptr);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(span->nLeft + span->nWidth / 2, geo.headerHeight() / 2));
    seen.cSortOrder = oBrw.colAtVisual(nAmount)->cOrder;
    const auto& rows = oBrw.aArrayData.items();
    seen.lAscending = true;
    for (std::size_t i = 1; i < rows.size(); ++i)
      if (rows[i - 1].mapRef().find("totalAmount")->asDouble() >
          rows[i].mapRef().find("totalAmount")->asDouble())
        seen.lAscending = false;
    seen.cAfterSort = customerAt(oBrw);
    QTest::keyClick(&grid, Qt::Key_Escape);
  };
  bool lShown = false;
  driveModals([&] { lShown = xbrowseFile(cPath.toStdString()); },
              {drillIntoInvoices, searchAndSort});
  ASSERT_TRUE(lShown);
  EXPECT_EQ(seen.nFoundAt, static_cast<TXBrowse::Position>(nWanted) + 1);
  EXPECT_EQ(seen.cFound, kWanted);
  EXPECT_EQ(seen.cContaining, kWanted);
  EXPECT_EQ(seen.cSortOrder, "A");
  EXPECT_TRUE(seen.lAscending);
  EXPECT_EQ(seen.cAfterSort, kWanted) << "the current invoice stays current";
}

}  // namespace
}  // namespace ws
