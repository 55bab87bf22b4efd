/*
 * Paints the grid into an image and checks single pixels, the extent of dark text, or a whole cell
 * against an expected drawing. Sample points are computed from the grid's geometry, so the tests
 * do not depend on fixed font or column sizes. Solid colours are compared exactly and header
 * gradients with a small tolerance. An image is a snapshot: after a change of focus the grid has
 * to be painted again before the next check.
 */
#include <gtest/gtest.h>

#include <QPainter>

#include "tests/grid/grid_test_data.h"
#include "tests/support/grid_fixture.h"

namespace ws {
namespace {

using test::GridFixture;
using test::kLightGrey;
using test::kLineGrey;
using test::kNavy;
using test::kWhite;

// Compares red, green and blue separately and allows a difference of 3 in each, since a gradient's
// value at a given pixel depends on rounding: 219 against 222 passes, 219 against 223 does not.
// The casts to int keep the subtraction from wrapping when b is the larger.
bool near(Rgb a, Rgb b) {
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 3)
      return false;
  return true;
}

// Leftmost and rightmost x of dark (text) pixels in a box, or -1.
std::pair<int, int> inkSpan(const QImage& image, const QRect& box) {
  // Columns are scanned from left to right, so the first hit is the minimum and the latest hit the
  // maximum. Both stay -1 when the box holds no dark pixel, which the tests use to show that
  // nothing was drawn. The box has to lie inside the image.
  int nFirst = -1;
  int nLast = -1;
  for (int x = box.left(); x <= box.right(); ++x)
    for (int y = box.top(); y <= box.bottom(); ++y)
      if (qGray(image.pixel(x, y)) < 128) {
        if (nFirst < 0) nFirst = x;
        nLast = x;
      }
  return {nFirst, nLast};
}

TEST(GridPainter, currentCellAndRowColoursFollowTheFocus) {
  GridFixture f(test::numberedMap(5));
  ASSERT_TRUE(f.widget->hasFocus());
  const QPoint keyCell = f.cellPoint(1, 1);
  const QPoint valueCell = f.cellPoint(1, 2);
  const QPoint otherRow = f.cellPoint(2, 1) + QPoint(0, 0);
  // Sample the left edge of cells, where no text is drawn.
  auto edge = [&](QPoint p, int nCol) {
    // One pixel inside the cell's left border and a little above the cell point. The span is used
    // without a null check, so the column has to be on screen.
    return QPoint(f.geo().spanAtVisual(nCol)->nLeft + 1, p.y() - 3);
  };
  QImage image = f.pixels();
  // With the focus, the current cell is navy, the rest of its row light grey and other rows keep
  // the background.
  EXPECT_EQ(GridFixture::at(image, edge(keyCell, 1).x(), edge(keyCell, 1).y()), kNavy);
  EXPECT_EQ(GridFixture::at(image, edge(valueCell, 2).x(), edge(valueCell, 2).y()), kLightGrey);
  EXPECT_EQ(GridFixture::at(image, edge(otherRow, 1).x(), edge(otherRow, 1).y()), systemColor(5));

  f.widget->clearFocus();
  image = f.pixels();
  // Without the focus the current cell and the rest of its row share one colour.
  EXPECT_EQ(GridFixture::at(image, edge(keyCell, 1).x(), edge(keyCell, 1).y()), systemColor(3));
  EXPECT_EQ(GridFixture::at(image, edge(valueCell, 2).x(), edge(valueCell, 2).y()), systemColor(3));

  f.focus();
  image = f.pixels();
  EXPECT_EQ(GridFixture::at(image, edge(keyCell, 1).x(), edge(keyCell, 1).y()), kNavy);
}

TEST(GridPainter, gridLinesLieAtTheComputedPositionsAndRunToTheBottom) {
  GridFixture f(test::numberedMap(3));
  const GridGeometry g = f.geo();
  const QImage image = f.pixels();
  const int nDataBottom = g.clientHeight() - 1;
  for (const ColumnSpan& span : g.columns()) {
    // Row 5 lies past the three entries, so this also checks that column lines go on through the
    // empty area.
    for (int y : {g.rowTop(1) + 3, g.rowTop(3) + 3, g.rowTop(5) + 3, nDataBottom})
      EXPECT_EQ(GridFixture::at(image, span.right(), y), kLineGrey) << span.nPos << " y " << y;
  }
  for (int nRow = 1; nRow <= 3; ++nRow) {
    // A row's line takes the last pixel of its height.
    const int y = g.rowTop(nRow) + g.rowHeight() - 1;
    for (int x : {g.columns()[0].nLeft + 2, g.columns()[1].nLeft + 2, g.clientWidth() - 3})
      EXPECT_EQ(GridFixture::at(image, x, y), kLineGrey) << "row " << nRow << " x " << x;
  }
  // No row lines below the last entry, no line inside a cell.
  EXPECT_EQ(GridFixture::at(image, g.columns()[0].nLeft + 2, g.rowTop(5) + g.rowHeight() - 1),
            systemColor(5));
  EXPECT_EQ(GridFixture::at(image, g.columns()[1].nLeft + 2, g.rowTop(2) + 2), systemColor(5));
}

TEST(GridPainter, numbersAndNumericColumnsDrawRightAligned) {
  // First value text: the column is left-aligned, yet its number cell is drawn on the right.
  GridFixture text(test::mapOf({{"t", test::str("abc")}, {"n", test::num(7)}}));
  const GridGeometry g = text.geo();
  const ColumnSpan& value = g.columns()[1];
  QImage image = text.pixels();
  const QRect box1 = g.cellTextBox(value, 1);
  const QRect box2 = g.cellTextBox(value, 2);
  const int nDigit = gridTextWidth(text.brw().oFont, "7");
  EXPECT_LT(inkSpan(image, box1).first, box1.left() + 3) << "text starts at the left";
  // The ink may start at most one digit's width and a pixel left of the box's right edge, which a
  // left-aligned digit would miss in a wide column.
  EXPECT_GE(inkSpan(image, box2).first, box2.right() - nDigit - 1) << "number sits on the right";

  // First value numeric: the whole column, text included, is right-aligned.
  GridFixture numeric(test::mapOf({{"n", test::num(7)}, {"t", test::str("abc")}}));
  const GridGeometry gn = numeric.geo();
  image = numeric.pixels();
  // Row 2 holds the text "abc"; the 7 in row 1 is what makes the whole column numeric.
  const QRect textBox = gn.cellTextBox(gn.columns()[1], 2);
  const auto [nFirst, nLast] = inkSpan(image, textBox);
  EXPECT_GE(nFirst, textBox.right() - gridTextWidth(numeric.brw().oFont, "abc") - 1);
  EXPECT_GE(nLast, textBox.right() - 2);
  const ColumnSpan& header = gn.columns()[1];
  // Two pixels are left out at the top and the bottom so that the header's border lines are not
  // taken for text.
  const QRect headerBox(header.nLeft, 2, header.nWidth, gn.headerHeight() - 4);
  EXPECT_GE(inkSpan(image, headerBox).second, header.right() - 5) << "header right-aligned";
  EXPECT_GE(inkSpan(image, headerBox).first,
            header.right() - 4 - gridTextWidth(numeric.brw().oFont, "Value"));
}

TEST(GridPainter, headerGradientMarkerArrowAndWholeRowsOnly) {
  // Forty entries are more than fit into 200 pixels, which leaves a partial row at the bottom.
  GridFixture f(test::numberedMap(40), QSize(420, 200));
  const GridGeometry g = f.geo();
  const QImage image = f.pixels();
  const int x = g.columns()[0].nLeft + 1;
  EXPECT_TRUE(near(GridFixture::at(image, x, 2), rgb(219, 230, 244))) << "top of the first band";
  EXPECT_TRUE(near(GridFixture::at(image, x, g.headerHeight() - 2), rgb(231, 242, 255)))
      << "end of the second band";
  EXPECT_EQ(GridFixture::at(image, 0, g.headerHeight() - 1), systemColor(16));

  // Returns the first dark x in the marker cell of a row, or -1 when the row has no arrow. The box
  // is kept clear of the cell's borders.
  auto arrowInk = [&](int nRow) {
    return inkSpan(image, QRect(2, g.rowTop(nRow) + 1, g.recSelWidth() - 5, g.rowHeight() - 3))
        .first;
  };
  EXPECT_GE(arrowInk(1), 0);
  // The box ends at recSelWidth() - 4, so at least its last 3 pixel columns are blank. That tells
  // an arrow from a line running across the whole cell.
  EXPECT_LT(
      inkSpan(image, QRect(2, g.rowTop(1) + 1, g.recSelWidth() - 5, g.rowHeight() - 3)).second,
      g.recSelWidth() - 6);
  EXPECT_EQ(arrowInk(2), -1);

  // The strip under the last whole row stays background.
  const int nStrip = g.rowTop(g.rowCount() + 1);
  // Without a strip the loop below would check nothing and still pass.
  ASSERT_LT(nStrip, g.clientHeight());
  for (int y = nStrip; y < g.clientHeight(); ++y)
    EXPECT_EQ(GridFixture::at(image, g.columns()[0].nLeft + 3, y), systemColor(5)) << y;
}

TEST(GridPainter, emptyMapDrawsHeaderMarkerAndBackgroundOnly) {
  // An empty map still has its columns, so columns()[0] can be read.
  GridFixture f(Value::map());
  const GridGeometry g = f.geo();
  const QImage image = f.pixels();
  EXPECT_TRUE(near(GridFixture::at(image, g.columns()[0].nLeft + 1, 2), rgb(219, 230, 244)));
  // The box starts right of the marker column and below the header, so any row text would show up
  // in it.
  EXPECT_EQ(inkSpan(image, QRect(g.recSelWidth(), g.headerHeight() + 1,
                                 g.clientWidth() - g.recSelWidth() - 2,
                                 g.clientHeight() - g.headerHeight() - 2))
                .first,
            -1);
  // The marker column is coloured at row 1 although there is no entry for it.
  EXPECT_EQ(GridFixture::at(image, 10, g.rowTop(1) + 3), rgb(231, 242, 255)) << "marker colour";
}

}  // namespace
}  // namespace ws

namespace ws {
namespace {

TEST(GridPainter, mapValueCellsShowTheirTextForms) {
  struct Case {
    Value value;
    QString text;
    int nAlign;
  };
  // The literal is too long for a cell and is cut to 100 characters: 13 up to and including the
  // opening quote, 81 of the 120 x, and the 6 of " ... }".
  Value longMap = test::mapOf({{"text", test::str(std::string(120, 'x').c_str())}});
  const Case cases[] = {
      {Value::logical(true), ".T.", AlignLeft},
      {Value(), "", AlignLeft},
      {test::num(42), "42", AlignRight},
      {longMap, QString::fromStdString(R"({ "text" => ")" + std::string(81, 'x') + " ... }"),
       AlignLeft},
      {Value::array({Value::array({test::num(1)}), Value::array({test::num(2)})}),
       "{\r\n{1},\r\n{2}\r\n}", AlignLeft},
  };
  for (const Case& c : cases) {
    GridFixture f(test::mapOf({{"k", c.value}}), QSize(900, 160));
    // The value is in the current row, but the key in column 1 is the current cell, hence light
    // grey and not navy.
    const GridFixture::DrawnCell cell = f.drawnCell(1, 2, c.text, c.nAlign, {0, test::kLightGrey});
    EXPECT_EQ(cell.drawn, cell.expected) << c.text.toStdString();
  }
}

TEST(GridPainter, arrayRowsShowBlankForAMissingKeyOrElement) {
  // The second map has no "name". Its cell in column 2 has to be blank, and drawing "one" in row 1
  // proves that column 2 is the one for that key.
  GridFixture maps(Value::array({test::mapOf({{"id", test::num(1)}, {"name", test::str("one")}}),
                                 test::mapOf({{"id", test::num(2)}})}));
  GridFixture::DrawnCell cell = maps.drawnCell(2, 2, "", AlignLeft, {0, systemColor(5)});
  EXPECT_EQ(cell.drawn, cell.expected);
  cell = maps.drawnCell(1, 2, "one", AlignLeft, {0, test::kLightGrey});
  EXPECT_EQ(cell.drawn, cell.expected);

  // The same for inner arrays, where the column is a position: the second array has one element
  // and nothing for column 2.
  GridFixture pairs(
      Value::array({Value::array({test::num(1), test::str("x")}), Value::array({test::num(2)})}));
  cell = pairs.drawnCell(2, 2, "", AlignLeft, {0, systemColor(5)});
  EXPECT_EQ(cell.drawn, cell.expected);
  cell = pairs.drawnCell(1, 2, "x", AlignLeft, {0, test::kLightGrey});
  EXPECT_EQ(cell.drawn, cell.expected);
}

}  // namespace
}  // namespace ws
