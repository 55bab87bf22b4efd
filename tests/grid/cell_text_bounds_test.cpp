// The grid draws the cell of a value of any size as one line cut at its box,
// and redraws only what changes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <string>

#include "tests/grid/big_values.h"
#include "tests/grid/grid_test_data.h"
#include "tests/support/grid_fixture.h"
#include "values/bounded_text.h"
#include "values/value_map.h"

namespace ws {
namespace {

// Dark pixels of a cell's text: the navy current cell draws white text, the
// other cells black.
bool isText(Rgb color) {
  return color == test::kWhite;
}

TEST(CellTextBounds, aMillionElementValuePaintsOneLineCutAtItsBox) {
  const Value hReply = test::mapOf({{"status", test::str("ok")},
                                    {"numbers", test::bigArray()},
                                    {"count", test::num(1'000'000)}});
  test::GridFixture f(hReply, QSize(600, 240));
  TXBrowse& oBrw = f.brw();
  // The measured width holds the budget's worth of text, far wider than the grid.
  TXBrwColumn& oValue = *oBrw.aCols[1];
  EXPECT_GT(*oValue.nWidth, 4000);
  oValue.nWidth = 300;
  oBrw.GoDown();
  oBrw.GoRight();
  oBrw.Refresh();
  EXPECT_LE(test::characters(oValue.StrData()), kCellTextBudget + kCutMarker.size());

  const QImage image = f.pixels();
  const GridGeometry geo = f.geo();
  const ColumnSpan& span = *geo.spanAtVisual(2);
  const QRect box = geo.cellTextBox(span, 2);
  const QRect row = geo.rowRect(2);
  int nTop = row.bottom();
  int nBottom = row.top();
  int nRightmost = -1;
  for (int y = row.top(); y <= row.bottom(); ++y)
    for (int x = span.nLeft; x < geo.clientWidth(); ++x)
      if (isText(test::GridFixture::at(image, x, y))) {
        nTop = std::min(nTop, y);
        nBottom = std::max(nBottom, y);
        nRightmost = std::max(nRightmost, x);
      }
  ASSERT_GE(nRightmost, 0) << "the cell shows its text";
  EXPECT_GE(nTop, box.top());
  EXPECT_LE(nBottom, box.bottom());
  EXPECT_LE(nBottom - nTop + 1, gridFontHeight(oBrw.oFont)) << "one line";
  EXPECT_LE(nRightmost, box.right()) << "cut at the box";
  // The last glyphs may stop short of the edge.
  const int nLastGlyphs = 3 * QFontMetrics(toQFont(oBrw.oFont)).maxWidth();
  EXPECT_GE(nRightmost, box.right() - nLastGlyphs) << "filled to the box's edge";
}

TEST(CellTextBounds, focusInAndOutReadOnlyTheCurrentRow) {
  test::GridFixture f(test::numberedMap(100), QSize(420, 400));
  int nReads = 0;
  f.brw().aCols[0]->bStrData = [&] {
    ++nReads;
    return std::string(f.brw().aCols[0]->Value().str());
  };
  f.pixels();
  nReads = 0;
  f.widget->clearFocus();
  QApplication::processEvents();
  EXPECT_EQ(nReads, 1) << "focus out";
  nReads = 0;
  f.focus();
  QApplication::processEvents();
  EXPECT_EQ(nReads, 1) << "focus in";
}

}  // namespace
}  // namespace ws
