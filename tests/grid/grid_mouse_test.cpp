/*
 * Sends synthetic mouse events to a grid's viewport and checks the browse state, the widget state
 * or the painted pixels that follow. Points come from the current geometry, so a test that has
 * resized something asks for the geometry again before it aims the next press. Drags are split
 * into press, move and release so that a test can look at the grid halfway or advance the clock in
 * between. That clock decides how fast a drag was, while a flick that has started runs on the real
 * event loop and needs a real wait.
 */
#include <gtest/gtest.h>

#include <QMenu>

#include "grid/grid_input.h"
#include "tests/grid/grid_test_data.h"
#include "tests/support/grid_fixture.h"

namespace ws {
namespace {

using test::GridFixture;

// Mouse steps on the grid's viewport, with a clock the test moves.
struct MouseGrid : GridFixture {
  explicit MouseGrid(const Value& data) : GridFixture(data) {
    // The lambda holds this pointer and reads nNow at each call, so the fixture has to stay where
    // it was built while the widget can still ask for the time.
    widget->setClock([this] { return nNow; });
  }
  void press(QPoint p) { QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, p); }
  void move(QPoint p) { QTest::mouseMove(viewport(), p); }
  void release(QPoint p) { QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, p); }
  int headerY() { return geo().headerHeight() / 2; }
  qint64 nNow = 1000;
};

TEST(GridMouse, clickMakesTheCellCurrentAndTellsWhatChanged) {
  MouseGrid g(test::numberedMap(10));
  std::vector<bool> changes;
  g.brw().bChange = [&](TXBrowse&, bool lRow) { changes.push_back(lRow); };
  QTest::mouseClick(g.viewport(), Qt::LeftButton, Qt::NoModifier, g.cellPoint(4, 2));
  EXPECT_EQ(g.brw().nArrayAt, 4);
  EXPECT_EQ(g.brw().nRowSel, 4);
  EXPECT_EQ(g.brw().nColSel, 2);
  QTest::mouseClick(g.viewport(), Qt::LeftButton, Qt::NoModifier, g.cellPoint(4, 1));
  // The first click goes from row 1 to row 4 and reports true; the second stays in row 4 and
  // changes only the column, so it reports false. The right click comes after this check and is
  // not part of the list.
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));
  QTest::mouseClick(g.viewport(), Qt::RightButton, Qt::NoModifier, g.cellPoint(6, 2));
  EXPECT_EQ(g.brw().nArrayAt, 6) << "a right click selects as a left click does";
}

TEST(GridMouse, columnResizeKeepsAtLeastTenPixelsAndIgnoresTinyMoves) {
  MouseGrid g(test::mapOf({{"a key", test::str("some value text")}}));
  // A copy, so the coordinates below keep referring to the column as it was before any resize.
  const ColumnSpan key = g.geo().columns()[0];
  const int nWidth = key.nWidth;

  g.press(QPoint(key.right(), g.headerY()));
  g.release(QPoint(key.right() + 2, g.headerY()));
  EXPECT_EQ(*g.brw().aCols[0]->nWidth, nWidth) << "within 2 pixels nothing changes";

  // Sampling 5 pixels above the bottom shows that the bar runs down the client area and is not
  // confined to the header.
  const int nRowsBottom = g.geo().clientHeight() - 5;
  g.press(QPoint(key.right(), g.geo().rowTop(1) + 4));  // column lines are shown: anywhere
  g.move(QPoint(key.nLeft + 40, g.headerY()));
  const QImage dragging = g.pixels();
  EXPECT_EQ(GridFixture::at(dragging, key.nLeft + 40, nRowsBottom), rgb(0, 0, 0)) << "inverted bar";
  EXPECT_EQ(GridFixture::at(dragging, key.nLeft + 43, nRowsBottom), systemColor(5));
  g.move(QPoint(key.nLeft + 5, g.headerY()));  // too close to the left edge: the bar stays
  EXPECT_EQ(GridFixture::at(g.pixels(), key.nLeft + 40, nRowsBottom), rgb(0, 0, 0));
  // The release lies 15 pixels left of the column's own start, which would make the width
  // negative; the result is the minimum of 10.
  g.release(QPoint(key.nLeft - 15, g.headerY()));
  EXPECT_EQ(*g.brw().aCols[0]->nWidth, 10);

  // The column is now 10 pixels wide, so its right edge has to be read afresh. The new width is
  // the distance from the left edge to the release point: 70.
  g.press(QPoint(g.geo().columns()[0].right(), g.headerY()));
  g.release(QPoint(key.nLeft + 70, g.headerY()));
  EXPECT_EQ(*g.brw().aCols[0]->nWidth, 70);
}

TEST(GridMouse, rowResizeChangesEveryRowWithinItsLimits) {
  MouseGrid g(test::numberedMap(10));
  const GridGeometry geo = g.geo();
  // The last pixel line of row 2 is where a row can be grabbed for resizing.
  const int nLine = geo.rowTop(2) + geo.rowHeight() - 1;
  g.press(QPoint(geo.columns()[0].nLeft + 5, nLine));
  g.release(QPoint(geo.columns()[0].nLeft + 5, geo.rowTop(2) + 30));
  EXPECT_EQ(*g.brw().nRowHeight, 30);
  // With a height of 30 the grab line is 29 below the top of row 2, and that top has moved down
  // because row 1 grew too.
  const int nLine2 = g.geo().rowTop(2) + 29;
  g.press(QPoint(geo.columns()[0].nLeft + 5, nLine2));
  g.release(QPoint(geo.columns()[0].nLeft + 5, g.geo().rowTop(2) + 5));
  // The drag asked for 5 pixels; 20 is the lower limit.
  EXPECT_EQ(*g.brw().nRowHeight, 20);
}

TEST(GridMouse, headerDragMovesAColumnAndAMapHeaderDoesNotSort) {
  MouseGrid g(test::numberedMap(3));
  const ColumnSpan key = g.geo().columns()[0];
  const ColumnSpan value = g.geo().columns()[1];
  g.press(QPoint(key.nLeft + 5, g.headerY()));
  // Moving 3 pixels inside the same header counts as a click, not as a column drag, so the display
  // order stays. On a map that click also leaves cOrder empty.
  g.release(QPoint(key.nLeft + 8, g.headerY()));
  EXPECT_EQ(g.brw().aCols[0]->cOrder, "");
  EXPECT_EQ(g.brw().aDisplay, (std::vector<int>{1, 2}));

  g.press(QPoint(key.nLeft + 5, g.headerY()));
  g.move(QPoint(value.nLeft + 5, g.headerY()));
  g.release(QPoint(value.nLeft + 5, g.headerY()));
  // aDisplay lists column numbers, counted from 1, in the order they are shown: column 2 now comes
  // first.
  EXPECT_EQ(g.brw().aDisplay, (std::vector<int>{2, 1}));
  EXPECT_EQ(g.brw().colAtVisual(1)->cHeader, "Value");
}

TEST(GridMouse, flickSpeedRule) {
  struct Case {
    int nRows;
    qint64 nMillis;
    int nVelocity;
    int nFlickRows;
  };
  // The expected numbers fit velocity = rows * 4000 / milliseconds, without the sign, and flick
  // rows = velocity / 8, rounded down and at most 40. So 13 rows in 1000 ms give 52 and 6 rows,
  // while 10 rows in 100 ms give 400, where 400 / 8 = 50 is held to 40. With 0 ms there is nothing
  // to divide by: the velocity is the row count and no flick follows.
  const Case cases[] = {
      {1, 1000, 4, 0},   {-1, 1000, 4, 0}, {10, 100, 400, 40},
      {-4, 200, 80, 10}, {2, 0, 2, 0},     {13, 1000, 52, 6},
  };
  for (const Case& c : cases) {
    const FlickPlan plan = flickPlan(c.nRows, c.nMillis, 50, 40);
    EXPECT_EQ(plan.nVelocity, c.nVelocity) << c.nRows << " in " << c.nMillis;
    EXPECT_EQ(plan.nRows, c.nFlickRows) << c.nRows << " in " << c.nMillis;
    if (plan.lFlick()) {
      // The direction has the opposite sign of the dragged rows: 10 rows give -1, -4 rows give 1.
      EXPECT_EQ(plan.nDirection, c.nRows > 0 ? -1 : 1);
    }
  }
  EXPECT_EQ(flickDelay(1, 40, 4, 40), 4);
  EXPECT_EQ(flickDelay(10, 10, 4, 40), 120);
}

TEST(GridMouse, dragScrollFollowsThePointerAndSlowDragsDoNotFlick) {
  MouseGrid g(test::numberedMap(60));
  const GridGeometry geo = g.geo();
  const int x = geo.columns()[0].nLeft + 5;
  const int nMid = geo.rowTop(5) + geo.rowHeight() / 2;
  g.press(QPoint(x, nMid));
  ASSERT_EQ(g.brw().nArrayAt, 5);
  g.move(QPoint(x, nMid - 2 * geo.rowHeight()));  // two rows up: later entries come into view
  EXPECT_EQ(g.brw().nArrayAt, 5) << "the grabbed entry stays current";
  // Entry 5 was grabbed on screen row 5 and went up two rows with the pointer.
  EXPECT_EQ(g.brw().nRowSel, 3);
  // Two rows in 1000 ms make a velocity of 8, too slow to flick.
  g.nNow += 1000;
  g.release(QPoint(x, nMid - 2 * geo.rowHeight()));
  EXPECT_FALSE(g.widget->flickRunning());

  // One row in one second: v = 4, no continued scrolling.
  const TXBrowse::Position nAt = g.brw().nArrayAt;
  const int nRow = g.brw().nRowSel;
  g.press(QPoint(x, geo.rowTop(nRow) + geo.rowHeight() / 2));
  g.move(QPoint(x, geo.rowTop(nRow) + geo.rowHeight() / 2 + geo.rowHeight()));
  g.nNow += 1000;
  g.release(QPoint(x, geo.rowTop(nRow) + geo.rowHeight() / 2 + geo.rowHeight()));
  EXPECT_FALSE(g.widget->flickRunning());
  // Real time passes here, so a flick timer running by mistake would have the chance to move the
  // current entry.
  QTest::qWait(50);
  EXPECT_EQ(g.brw().nArrayAt, nAt);
}

TEST(GridMouse, fastDragFlicksOnUntilAClick) {
  MouseGrid g(test::numberedMap(200));
  // Starting at the last entry leaves room for the 3 dragged rows and the 15 flicked ones.
  g.key(Qt::Key_End);
  const GridGeometry geo = g.geo();
  const int x = geo.columns()[0].nLeft + 5;
  const int nTop = geo.rowTop(1) + geo.rowHeight() / 2;
  g.press(QPoint(x, nTop));
  g.move(QPoint(x, nTop + 3 * geo.rowHeight()));  // dragged down: the grid goes on up the data
  g.nNow += 100;                                  // v = 3 / (100 / 4000) = 120: 15 more rows
  // Taken before the release, because the release itself already moves the current row to the top.
  const TXBrowse::Position nBefore = g.brw().nArrayAt;
  g.release(QPoint(x, nTop + 3 * geo.rowHeight()));
  EXPECT_TRUE(g.widget->flickRunning());
  EXPECT_EQ(g.brw().nRowSel, 1) << "the current row goes to the top first";
  QTest::qWait(30);
  // Only the direction is checked, since the number of rows passed in 30 ms depends on the
  // machine.
  EXPECT_LT(g.brw().nArrayAt, nBefore);
  g.press(QPoint(x, nTop));
  EXPECT_FALSE(g.widget->flickRunning()) << "a click ends the flick";
  g.release(QPoint(x, nTop));
}

TEST(GridMouse, doubleClickOpensNestedValuesOrRunsTheHook) {
  MouseGrid g(test::mapOf({{"list", Value::array({test::num(1)})}, {"plain", test::num(2)}}));
  std::vector<std::string> opened;
  int nHook = 0;
  g.brw().bDrillDown = [&](const Value& uValue, const std::string& cTitle) {
    opened.push_back(cTitle + ":" + std::string(1, uValue.typeLetter()));
  };
  g.brw().bLDblClick = [&](int, int, int) { ++nHook; };
  // The hook is already set at this point, and nHook is still 1 after both double clicks: a nested
  // value opens through bDrillDown without running bLDblClick.
  QTest::mouseDClick(g.viewport(), Qt::LeftButton, Qt::NoModifier, g.cellPoint(1, 2));
  EXPECT_EQ(opened, std::vector<std::string>{"Value:A"});
  QTest::mouseDClick(g.viewport(), Qt::LeftButton, Qt::NoModifier, g.cellPoint(2, 2));
  EXPECT_EQ(nHook, 1);
  EXPECT_EQ(opened.size(), 1u);
}

TEST(GridMouse, headerMenuShowsAndHidesColumnsButKeepsTheLastOne) {
  MouseGrid g(test::numberedMap(3));
  QTest::mouseClick(g.viewport(), Qt::RightButton, Qt::NoModifier,
                    QPoint(g.cellPoint(1, 1).x(), g.headerY()));
  auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(shown, nullptr);
  // The popup has to go before the menu is built again below and its actions are triggered
  // directly.
  shown->close();

  QMenu* menu = g.widget->columnMenu();
  const auto actions = menu->actions();
  ASSERT_EQ(actions.size(), 4);  // title, separator, Key, Value
  EXPECT_TRUE(actions[1]->isSeparator());
  EXPECT_EQ(actions[2]->text(), "Key");
  EXPECT_TRUE(actions[2]->isChecked());
  actions[2]->trigger();
  EXPECT_TRUE(g.brw().aCols[0]->lHide);
  EXPECT_EQ(g.brw().aDisplay, std::vector<int>{2});
  actions[3]->trigger();
  EXPECT_EQ(g.brw().aDisplay, std::vector<int>{2}) << "the only displayed column stays";
  actions[2]->trigger();
  EXPECT_EQ(g.brw().aDisplay, (std::vector<int>{1, 2}));
  // The caller owns the menu. The action pointers taken from it are not used after this.
  delete menu;
}

TEST(GridMouse, wheelMovesRowsColumnsOrPages) {
  MouseGrid g(test::numberedMap(60));
  const QPoint over = g.cellPoint(2, 1);
  // Negative steps go towards later entries: 1 + 2 = 3, then one step back gives 2. The pointer's
  // own row plays no part.
  g.wheel(over, -2);
  EXPECT_EQ(g.brw().nArrayAt, 3);
  g.wheel(over, 1);
  EXPECT_EQ(g.brw().nArrayAt, 2);
  g.wheel(over, -1, Qt::ShiftModifier);
  EXPECT_EQ(g.brw().nColSel, 2);
  // With the middle button held, one step is a whole page of RowCount() rows, counted from entry
  // 2.
  g.wheel(over, -1, Qt::NoModifier, Qt::MiddleButton);
  EXPECT_EQ(g.brw().nArrayAt, 2 + g.brw().RowCount());
}

}  // namespace
}  // namespace ws
