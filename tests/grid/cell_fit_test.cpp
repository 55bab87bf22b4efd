// What a cell shows is what the data holds: numbers whole wherever they are,
// a fill mark when the user narrows a number column, an ellipsis on a cut
// text, and a cut text shown from its start.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <string>

#include "json/json_reader.h"
#include "tests/grid/grid_test_data.h"
#include "tests/support/grid_fixture.h"

namespace ws {
namespace {

using test::GridFixture;

constexpr int kInvoices = 300;
constexpr const char* kAmounts[] = {"0.1", "99.99", "100000.25", "7.0", "17397.96"};
// Raw UTF-8 and \u escapes, as the service writes customer names.
constexpr const char* kCustomers[] = {"Distribuciones Ca\\u00f1ada del Norte S.L.",
                                      "Ay\xC5\x9F"
                                      "e \xC3\x98vergaard O'Brien",
                                      "Jos\xC3\xA9 \xC3\x91\xC3\xBA\xC3\xB1"
                                      "ez",
                                      "J\\u00fcrgen M\\u00fcller GmbH",
                                      "\xC3\x89lodie Lef\xC3\xA8vre"};

std::string amountOf(int nId) {
  return kAmounts[(nId - 1) % 5];
}

// The invoice list of a reply: 300 records of id, customer and amount.
Value invoiceRows() {
  std::string json = "[";
  for (int nId = 1; nId <= kInvoices; ++nId) {
    if (nId > 1) json += ',';
    json += R"({"id":)" + std::to_string(nId) + R"(,"cliente":")" + kCustomers[(nId - 1) % 5] +
            R"(","importe":)" + amountOf(nId) + "}";
  }
  return readJson(json + "]");
}

// The grid as a data browser window lays it out: fitted, the widest text
// column stretched into the spare width.
struct InvoiceGrid : GridFixture {
  explicit InvoiceGrid(const Value& rows, QSize size = QSize(640, 260)) : GridFixture(rows, size) {
    brw().nStretchCol = -2;
    brw().ColStretch();
    brw().Refresh();
  }
  int visualColumnOf(const std::string& cHeader) {
    for (int n = 1; n <= brw().displayCount(); ++n)
      if (brw().colAtVisual(n)->cHeader == cHeader) return n;
    return 0;
  }
  ColorPair colorsAt(int nRow, int nVisualCol) {
    if (nRow != brw().nRowSel) return {0, systemColor(5)};
    return nVisualCol == brw().nColSel ? ColorPair{test::kWhite, test::kNavy}
                                       : ColorPair{0, test::kLightGrey};
  }
  // Every screen row's cell of a column against its expected text, which
  // must fit the cell's box: a text drawn cut in the same box would look the
  // same as the cell.
  void expectColumnShows(const std::string& cHeader, int nFirstId,
                         const std::function<QString(int)>& textOf, int nAlign) {
    const int nCol = visualColumnOf(cHeader);
    ASSERT_GT(nCol, 0) << cHeader;
    const QFontMetrics metrics(toQFont(brw().oFont));
    const int nBox = geo().cellTextBox(*geo().spanAtVisual(nCol), 1).width();
    for (int nRow = 1; nRow <= brw().RowCount(); ++nRow) {
      const int nId = nFirstId + nRow - 1;
      const QString text = textOf(nId);
      EXPECT_LE(metrics.horizontalAdvance(text), nBox) << cHeader << " of invoice " << nId;
      const DrawnCell cell = drawnCell(nRow, nCol, text, nAlign, colorsAt(nRow, nCol));
      EXPECT_EQ(cell.drawn, cell.expected) << cHeader << " of invoice " << nId;
    }
  }
};

QString idText(int nId) {
  return QString::number(nId);
}
QString amountText(int nId) {
  return QString::fromStdString(amountOf(nId));
}

TEST(CellFit, numberColumnsShowEveryNumberWholeAtTheTopAndAfterEnd) {
  InvoiceGrid g(invoiceRows());
  g.expectColumnShows("id", 1, idText, AlignRight);
  g.expectColumnShows("importe", 1, amountText, AlignRight);

  g.key(Qt::Key_End);
  const int nFirstId = kInvoices - g.brw().RowCount() + 1;
  g.expectColumnShows("id", nFirstId, idText, AlignRight);
  g.expectColumnShows("importe", nFirstId, amountText, AlignRight);

  // A wider window gives its spare width to the text column; the numbers
  // keep theirs.
  const int nAmountWidth = *g.brw().aCols[2]->nWidth;
  g.widget->resize(900, 260);
  g.brw().ColStretch();
  EXPECT_EQ(*g.brw().aCols[2]->nWidth, nAmountWidth);
  g.expectColumnShows("importe", nFirstId, amountText, AlignRight);
}

TEST(CellFit, aNarrowedNumberColumnShowsTheFillMarkNeverPartOfTheDigits) {
  InvoiceGrid g(invoiceRows());
  const int nCol = g.visualColumnOf("importe");
  const ColumnSpan span = *g.geo().spanAtVisual(nCol);
  // Dragged by its border to 40 pixels: "100000.25" no longer fits, "0.1" does.
  const int nHeaderY = g.geo().headerHeight() / 2;
  QTest::mousePress(g.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(span.right(), nHeaderY));
  QTest::mouseMove(g.viewport(), QPoint(span.nLeft + 40, nHeaderY));
  QTest::mouseRelease(g.viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(span.nLeft + 40, nHeaderY));
  ASSERT_EQ(*g.brw().colAtVisual(nCol)->nWidth, 40);

  const QFontMetrics metrics(toQFont(g.brw().oFont));
  const int nBox = g.geo().cellTextBox(*g.geo().spanAtVisual(nCol), 1).width();
  const QString fill(nBox / metrics.horizontalAdvance(QChar('#')), QChar('#'));
  g.expectColumnShows(
      "importe", 1,
      [&](int nId) {
        const QString text = amountText(nId);
        return metrics.horizontalAdvance(text) <= nBox ? text : fill;
      },
      AlignRight);
}

TEST(CellFit, aCutTextEndsInAnEllipsis) {
  InvoiceGrid g(invoiceRows());
  const int nCol = g.visualColumnOf("cliente");
  g.brw().nStretchCol.reset();
  g.brw().setColumnWidth(*g.brw().colAtVisual(nCol), 90);
  const QFontMetrics metrics(toQFont(g.brw().oFont));
  const int nBox = g.geo().cellTextBox(*g.geo().spanAtVisual(nCol), 1).width();
  const Value rows = g.brw().aArrayData;
  g.expectColumnShows(
      "cliente", 1,
      [&](int nId) {
        const auto name = rows.items()[static_cast<std::size_t>(nId - 1)].mapRef().find("cliente");
        const QString text = QString::fromUtf8(name->str().data(), name->str().size());
        const QString shown = metrics.elidedText(text, Qt::ElideRight, nBox);
        EXPECT_TRUE(shown == text || shown.endsWith(QChar(0x2026))) << nId;
        return shown;
      },
      AlignLeft);
}

TEST(CellFit, aLongTextInARightAlignedColumnShowsItsStart) {
  // The first value is a number, so the Value column is right-aligned.
  std::string cLong;
  for (int i = 0; cLong.size() < 2000; ++i)
    cLong += "w" + std::to_string(i) + " ";
  cLong += "FINAL";
  InvoiceGrid g(test::mapOf({{"total", test::num(1234)}, {"nota", test::str(cLong.c_str())}}));
  ASSERT_EQ(g.brw().aCols[1]->nDataStrAlign, AlignRight);
  const int nBox = g.geo().cellTextBox(*g.geo().spanAtVisual(2), 2).width();
  const QFontMetrics metrics(toQFont(g.brw().oFont));
  const QString start =
      metrics.elidedText(QString::fromStdString(cLong.substr(0, 400)), Qt::ElideRight, nBox);
  ASSERT_TRUE(start.startsWith("w0 w1 w2"));
  const GridFixture::DrawnCell cell = g.drawnCell(2, 2, start, AlignLeft, g.colorsAt(2, 2));
  EXPECT_EQ(cell.drawn, cell.expected);
  g.widget->resize(300, 260);
  g.brw().ColStretch();
  const int nNarrowBox = g.geo().cellTextBox(*g.geo().spanAtVisual(2), 2).width();
  const QString narrowStart =
      metrics.elidedText(QString::fromStdString(cLong.substr(0, 400)), Qt::ElideRight, nNarrowBox);
  const GridFixture::DrawnCell narrow = g.drawnCell(2, 2, narrowStart, AlignLeft, g.colorsAt(2, 2));
  EXPECT_EQ(narrow.drawn, narrow.expected);
}

}  // namespace
}  // namespace ws

namespace ws {
namespace {

// A list of empty records or empty lists, as a hostile reply sends it, is
// shown without making a block for any of them: binding, painting every
// screen and the window's fitting only read them.
TEST(CellFit, emptyContainersAreShownWithoutBeingMade) {
  for (const char* cElement : {"{}", "[]"}) {
    std::string json = "[{\"id\":1}";
    for (int i = 0; i < 2000; ++i)
      json += std::string(",") + cElement;
    json += cElement[0] == '{' ? ",{\"id\":2}]" : "]";
    const Value rows = readJson(json);
    GridFixture g(rows);
    g.brw().AutoFit(std::nullopt, 100);
    for (int i = 0; i < 5; ++i) {
      g.key(Qt::Key_PageDown);
      g.pixels();
    }
    g.key(Qt::Key_End);
    g.pixels();
    int nMade = 0;
    for (std::size_t i = 1; i + 1 < rows.items().size(); ++i)
      nMade += rows.items()[i].hasNoBlockYet() ? 0 : 1;
    EXPECT_EQ(nMade, 0) << cElement;
  }
}

}  // namespace
}  // namespace ws
