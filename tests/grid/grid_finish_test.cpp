// What the grid shows after the changes a user makes: every pixel painted,
// the screen filled after a sort or a search, a user's column width kept,
// and pointers and floating headers that say what a press will do.
#include <gtest/gtest.h>

#include <cstring>

#include "json/json_reader.h"
#include "tests/grid/grid_test_data.h"
#include "tests/support/grid_fixture.h"

namespace ws {
namespace {

using test::GridFixture;

// Splits a click into press, move and release, so that a test can look at the grid in the middle
// of a drag. Points are in viewport pixels.
struct MouseGrid : GridFixture {
  using GridFixture::GridFixture;
  void press(QPoint p) { QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, p); }
  void move(QPoint p) { QTest::mouseMove(viewport(), p); }
  void release(QPoint p) { QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, p); }
  int headerY() { return geo().headerHeight() / 2; }
  // Moves the pointer first, because the shape depends on where it is, and leaves it at p
  // afterwards.
  Qt::CursorShape cursorAt(QPoint p) {
    move(p);
    return viewport()->cursor().shape();
  }
  // The first entry on screen.
  TXBrowse::Position topEntry() { return brw().nArrayAt - brw().nRowSel + 1; }
  // Whether screen row nRow shows text or the current cell: dark pixels,
  // which neither the row colours nor the grid lines have.
  bool rowHasInk(const QImage& image, int nRow) {
    // The first and last pixel lines of the row and the selector strip at the left are left out,
    // so that only the cells are looked at.
    const GridGeometry g = geo();
    for (int y = g.rowTop(nRow) + 1; y < g.rowTop(nRow) + g.rowHeight() - 1; ++y)
      for (int x = g.recSelWidth() + 1; x < g.clientWidth(); ++x)
        if (qGray(image.pixel(x, y)) < 100) return true;
    return false;
  }
  // One image serves for every row. Rows count from 1, so a screen filled from the top compares
  // equal to oneTo of the number of entries shown.
  std::vector<int> inkedRows() {
    const QImage image = pixels();
    std::vector<int> aRows;
    for (int nRow = 1; nRow <= geo().rowCount(); ++nRow)
      if (rowHasInk(image, nRow)) aRows.push_back(nRow);
    return aRows;
  }
};

// Makes one array element from each character: "fedcba" gives six rows, f first, which makes the
// order after a sort easy to read.
Value letters(const char* cLetters) {
  std::vector<Value> aRows;
  for (const char* p = cLetters; *p; ++p)
    aRows.push_back(Value::string(std::string(1, *p)));
  return Value::array(std::move(aRows));
}

// Gives 1 to n in order, and an empty list when n is 0.
std::vector<int> oneTo(int n) {
  std::vector<int> a;
  for (int i = 1; i <= n; ++i)
    a.push_back(i);
  return a;
}

TEST(GridFinish, cellsFillEveryPixelUpToTheRightEdgeWhenColumnsRunPastIt) {
  GridFixture g(test::mapOf({{"clave", test::str("corto")},
                             {"descripci\xC3\xB3n", Value::string(std::string(300, 'x'))},
                             {"total", Value::floating(12.5, 2)}}));
  const GridGeometry geo = g.geo();
  ASSERT_GT(geo.columns().back().right(), geo.clientWidth()) << "the Value column runs past";
  const QImage image = g.pixels();
  // Row 1 is current (light grey, navy current cell); rows 2 and 3 are plain.
  for (int nRow = 1; nRow <= 3; ++nRow) {
    const int y = geo.rowTop(nRow) + 1;  // above the text box
    // The colour 20 pixels inside the edge is the reference. The last four pixel columns must
    // match it in each row, so a strip left unpainted at the edge shows up.
    const Rgb expected = GridFixture::at(image, geo.clientWidth() - 20, y);
    for (int x = geo.clientWidth() - 4; x < geo.clientWidth(); ++x)
      EXPECT_EQ(GridFixture::at(image, x, y), expected) << "row " << nRow << " x " << x;
  }
  // The loop above compares the row only with itself; this ties a plain row to its real background
  // colour.
  EXPECT_EQ(GridFixture::at(image, geo.clientWidth() - 1, geo.rowTop(2) + 1), systemColor(5));
}

TEST(GridFinish, aSortKeepsTheScreenFilledFromTheFirstEntry_orWithNoBlankRowsBelow) {
  struct Case {
    const char* cWhat;
    const char* cData;
    int nDownBefore;  // moves before the first header click
    int nClicks;      // 1 ascending, 2 ascending then descending
    const char* cCurrent;
  };
  // In the second case two moves down make c current. The first click sorts ascending and leaves
  // it third, the second gives f e d c b a and puts it fourth. In the last case z goes from entry
  // 1 to entry 26, which does not fit on the screen.
  const Case cases[] = {
      {"first entry goes last, all fit", "fedcba", 0, 1, "f"},
      {"third entry goes fourth, descending", "abcdef", 2, 2, "c"},
      {"more entries than fit", "zyxwvutsrqponmlkjihgfedcba", 0, 1, "z"},
  };
  for (const Case& c : cases) {
    MouseGrid g(letters(c.cData));
    const int nRows = g.geo().rowCount();
    const int nLen = static_cast<int>(std::strlen(c.cData));
    for (int i = 0; i < c.nDownBefore; ++i)
      g.key(Qt::Key_Down);
    const ColumnSpan a = g.geo().columns()[0];
    for (int i = 0; i < c.nClicks; ++i) {
      // Press and release at the same point inside the header make a click, which sorts; a press
      // on the column's edge would size it instead.
      g.press(QPoint(a.nLeft + 5, g.headerY()));
      g.release(QPoint(a.nLeft + 5, g.headerY()));
    }
    EXPECT_EQ(g.brw().selectedCol()->StrData(), c.cCurrent) << c.cWhat;
    if (nLen <= nRows) {
      // The current entry must take the screen row that keeps entry 1 at the top. For f, now entry
      // 6, that is row 6: 6 - 6 + 1 = 1.
      EXPECT_EQ(g.topEntry(), 1) << c.cWhat;
      EXPECT_EQ(g.inkedRows(), oneTo(nLen)) << c.cWhat;
    } else {
      // With more entries than rows, the last entry must sit on the bottom row, since z is now the
      // last one.
      EXPECT_EQ(g.topEntry() + nRows - 1, g.brw().nLen) << c.cWhat << ": no blank rows below";
      EXPECT_EQ(g.inkedRows(), oneTo(nRows)) << c.cWhat;
    }
  }
}

TEST(GridFinish, aSuccessfulSearchKeepsTheScreenFilled) {
  MouseGrid g(letters("fedcba"));
  const ColumnSpan a = g.geo().columns()[0];
  g.press(QPoint(a.nLeft + 5, g.headerY()));
  g.release(QPoint(a.nLeft + 5, g.headerY()));
  // The sort left f, the last entry, current. Starting from row 1 makes the search move down over
  // entries that are already on screen.
  g.key(Qt::Key_PageUp, Qt::ControlModifier);  // the first entry
  ASSERT_EQ(g.brw().nRowSel, 1);
  QTest::keyClicks(g.widget.get(), "e");
  EXPECT_EQ(g.brw().selectedCol()->StrData(), "e");
  // Sorted, e is the fifth of six entries. It must be found on row 5 with entry 1 still on top,
  // not scrolled up to the first row.
  EXPECT_EQ(g.brw().nRowSel, 5);
  EXPECT_EQ(g.topEntry(), 1);
  EXPECT_EQ(g.inkedRows(), oneTo(6));
}

TEST(GridFinish, aUsersWidthForTheStretchedColumnStays) {
  MouseGrid g(test::mapOf({{"clave", test::str("uno")}, {"valor", test::str("Jos\xC3\xA9")}}));
  g.brw().nStretchCol = -2;
  g.brw().ColStretch();
  const ColumnSpan value = g.geo().columns()[1];
  ASSERT_GE(value.right(), g.geo().clientWidth() - 4) << "Value takes the spare width";

  // Dragging the right edge to 60 pixels from the column's left side sets the width to 60. The
  // drag starts from the stretched width.
  g.press(QPoint(value.right(), g.headerY()));
  g.move(QPoint(value.nLeft + 60, g.headerY()));
  g.release(QPoint(value.nLeft + 60, g.headerY()));
  EXPECT_EQ(*g.brw().aCols[1]->nWidth, 60);
  // The resize offers new spare width, which a column still being stretched would take. Events are
  // processed before the width is read again.
  g.widget->resize(g.widget->width() + 50, g.widget->height());
  QApplication::processEvents();
  EXPECT_EQ(*g.brw().aCols[1]->nWidth, 60) << "a wider window keeps it";

  // The spare width right of the columns is painted as the rows are.
  const QImage image = g.pixels();
  // Row 2 is used because row 1 is current and has other colours.
  const int y = g.geo().rowTop(2) + 1;
  EXPECT_EQ(GridFixture::at(image, g.geo().clientWidth() - 1, y), systemColor(5));
}

TEST(GridFinish, thePointerShowsWhereAPressSizesAColumnOrTheRows) {
  MouseGrid g(test::numberedMap(5));
  const GridGeometry geo = g.geo();
  const ColumnSpan key = geo.columns()[0];
  // The last pixel line of row 2. The line below it belongs to row 3, and both count as the border
  // that sizes the rows.
  const int nLine = geo.rowTop(2) + geo.rowHeight() - 1;
  EXPECT_EQ(g.cursorAt(QPoint(key.nLeft + 5, nLine)), Qt::SizeVerCursor);
  EXPECT_EQ(g.cursorAt(QPoint(key.nLeft + 5, nLine + 1)), Qt::SizeVerCursor);
  EXPECT_EQ(g.cursorAt(QPoint(key.nLeft + 5, geo.rowTop(2) + geo.rowHeight() / 2)),
            Qt::ArrowCursor);
  EXPECT_EQ(g.cursorAt(QPoint(key.right(), g.headerY())), Qt::SizeHorCursor);
  EXPECT_EQ(g.cursorAt(QPoint(key.right(), nLine)), Qt::SizeHorCursor) << "a column edge wins";
  // Below the last entry there is no row line to size.
  EXPECT_EQ(g.cursorAt(QPoint(key.nLeft + 5, geo.rowTop(7) + geo.rowHeight() - 1)),
            Qt::ArrowCursor);
}

TEST(GridFinish, theFloatingHeaderCopyIsDrawnInTheHeaderColours) {
  MouseGrid g(test::mapOf({{"clave", test::str("uno")}, {"valor", test::str("dos")}}));
  const ColumnSpan key = g.geo().columns()[0];
  // The button stays down until the picture is taken, because the copy floats only during the
  // drag.
  g.press(QPoint(key.nLeft + 5, g.headerY()));
  const QPoint pointer(key.right() + 40, g.headerY());
  g.move(pointer);
  const QImage image = g.pixels();
  const HeaderColors colors = g.brw().bClrHeader();
  // The copy keeps the column's width and is centred on the pointer, at the top of the viewport.
  const QRect copy(pointer.x() - key.nWidth / 2, 0, key.nWidth, g.geo().headerHeight());
  // Sampled one pixel inside the frame, where there is background and no text yet; the frame
  // itself is checked on the left edge below.
  EXPECT_EQ(GridFixture::at(image, copy.left() + 1, copy.top() + 1), colors.nBack);
  EXPECT_EQ(GridFixture::at(image, copy.right() - 1, copy.bottom() - 1), colors.nBack);
  EXPECT_EQ(GridFixture::at(image, copy.left(), copy.center().y()), colors.nLineDark);
  // Starts at the lightest grey and keeps the darkest pixel found. The frame is left out of the
  // search, so a dark line cannot pass for text.
  int nDarkest = 255;
  for (int y = copy.top() + 1; y < copy.bottom(); ++y)
    for (int x = copy.left() + 1; x < copy.right(); ++x)
      nDarkest = std::min(nDarkest, qGray(image.pixel(x, y)));
  EXPECT_LT(nDarkest, 80) << "dark text on the light header colour";
  EXPECT_GT(qGray(image.pixel(copy.left() + 1, copy.top() + 1)), 200);
  g.release(pointer);
}

}  // namespace
}  // namespace ws
