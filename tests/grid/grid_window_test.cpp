/*
 * Checks the grid as a window: how it follows its owner's size, how its factory is replaced, how
 * columns scroll, how a pressed header looks and what a failed data source does. Some tests build
 * a TXBrowse on a plain owner widget; the others use the fixture, send keys or mouse events and
 * then read the state, geometry or pixels again.
 */
#include <gtest/gtest.h>

#include "tests/grid/grid_test_data.h"
#include "tests/support/grid_fixture.h"

namespace ws {
namespace {

using test::GridFixture;

TEST(GridWindow, marginsMakeTheGridFollowItsOwner) {
  QWidget owner;
  owner.resize(600, 400);
  TXBrowse* oBrw = TXBrowse::New(&owner);
  ASSERT_NE(oBrw->widget(), nullptr);
  EXPECT_EQ(oBrw->widget()->parentWidget(), &owner);
  oBrw->SetArray(test::numberedMap(30));
  oBrw->widget()->setGeometry(20, 52, 300, 200);
  owner.show();
  oBrw->nRightMargin = 20;
  oBrw->nBottomMargin = 40;
  owner.resize(800, 500);
  QApplication::processEvents();
  // The position stays and the margins set the far edges: 800 - 20 - 20 = 760 wide and 500 - 52 -
  // 40 = 408 high.
  EXPECT_EQ(oBrw->widget()->geometry(), QRect(20, 52, 760, 408));
  EXPECT_EQ(oBrw->nWidth, 760);
  EXPECT_EQ(oBrw->nHeight, 408);
  EXPECT_TRUE(oBrw->lAdjusted) << "adjusted when first shown";
}

TEST(GridWindow, gridClassCanBeReplaced) {
  QWidget owner;
  TXBrowse* oDefault = TXBROWS()(&owner);
  EXPECT_NE(oDefault->widget(), nullptr);
  int nMade = 0;
  registerGridClass([&](QWidget* oWnd) {
    ++nMade;
    return TXBrowse::New(oWnd);
  });
  TXBROWS()(&owner);
  // The factory refers to the local nMade, so it must not stay registered after the test.
  registerGridClass({});
  EXPECT_EQ(nMade, 1);
}

TEST(GridWindow, columnsScrollSoTheCurrentOneIsWhollyVisible) {
  Value row = Value::array();
  for (int i = 0; i < 12; ++i)
    row.items().push_back(test::str("a fairly wide cell text"));
  GridFixture f(Value::array({row}), QSize(300, 200));
  // The scrolling checks mean something only if the columns are wider than the client area.
  ASSERT_GT(f.brw().totalColumnWidth(), f.brw().clientWidth());
  f.key(Qt::Key_Right);
  f.key(Qt::Key_Right);
  const GridGeometry g = f.geo();
  const ColumnSpan* current = g.spanAtVisual(f.brw().nColSel);
  ASSERT_NE(current, nullptr);
  EXPECT_LE(current->right(), g.clientWidth());
  // nColOffset counts from 1, so a value above 1 means that columns have scrolled out on the left.
  EXPECT_GT(f.brw().nColOffset, 1);
  f.key(Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(f.brw().nColSel, 12);
  EXPECT_EQ(f.geo().columns().back().nPos, 12);
  f.key(Qt::Key_Left, Qt::ControlModifier);
  EXPECT_EQ(f.brw().nColOffset, 1);
  EXPECT_EQ(f.geo().columns().front().nPos, 1);
}

TEST(GridWindow, pressedHeaderDrawsThePressedGradient) {
  GridFixture f(test::numberedMap(3));
  const ColumnSpan key = f.geo().columns()[0];
  QTest::mousePress(f.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(key.nLeft + 5, 8));
  const QRgb pressed = f.pixels().pixel(key.nLeft + 1, 2);
  // Unpressed, this spot is about rgb(219, 230, 244) in the painter tests; pressed, red rises and
  // blue falls.
  EXPECT_GT(qRed(pressed), 250);
  EXPECT_LT(qBlue(pressed), 235) << "the warm pressed band, not the blue one";
  QTest::mouseRelease(f.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(key.nLeft + 5, 8));
  EXPECT_LT(qRed(f.pixels().pixel(key.nLeft + 1, 2)), 225);
}

TEST(GridWindow, closedSourceDrawsNoRows) {
  GridFixture f(test::numberedMap(5));
  f.brw().bKeyNo = [](std::optional<TXBrowse::Position>) -> TXBrowse::Position {
    throw std::runtime_error("source gone");
  };
  // The exception does not reach the test: KeyNo() ends normally and leaves lClosed set.
  f.brw().KeyNo();
  ASSERT_TRUE(f.brw().lClosed);
  f.viewport()->update();
  const QImage image = f.pixels();
  const GridGeometry g = f.geo();
  EXPECT_EQ(GridFixture::at(image, g.columns()[0].nLeft + 2, g.rowTop(1) + 3), systemColor(5));
  f.key(Qt::Key_Down);
  // Keys no longer move a closed grid.
  EXPECT_EQ(f.brw().nArrayAt, 1);
}

}  // namespace
}  // namespace ws
