/*
 * Drives a shown grid with Qt key, mouse, wheel and scroll bar events and checks where it ends up.
 * Painting is checked in two ways: the picture after a scroll must equal a full repaint, and a
 * text source that counts its calls tells how many rows were read. Those counts are taken after
 * the waiting events have been processed, since painting may still be queued. Steps within a test
 * build on each other, so their order matters.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDialog>
#include <QScrollBar>

#include "tests/grid/grid_test_data.h"
#include "tests/support/grid_fixture.h"

namespace ws {
namespace {

using test::GridFixture;

// The entry alone does not tell whether the grid scrolled, so the screen row is compared with it.
// The defaulted comparison needs both to match.
struct Place {
  TXBrowse::Position nAt;
  int nRowSel;
  friend bool operator==(const Place&, const Place&) = default;
};

Place placeOf(TXBrowse& oBrw) {
  return {oBrw.nArrayAt, oBrw.nRowSel};
}

TEST(GridKeys, verticalKeysStopAtTheEnds) {
  GridFixture f(test::numberedMap(40));
  const int nPage = f.brw().RowCount();
  // The expected places below hold only for a page of a few rows that fits at least twice into the
  // 40 entries.
  ASSERT_GT(nPage, 3);
  ASSERT_LT(nPage, 20);
  struct Step {
    int nKey;
    Qt::KeyboardModifiers modifiers;
    Place after;
  };
  // Each step starts where the one before it ended. With a page of 10 rows, Page Down goes from
  // entry 1 to 11 and stays on row 1, End goes to entry 40 on row 10, and Page Up from there goes
  // to entry 30, still on row 10.
  const Step steps[] = {
      {Qt::Key_Up, Qt::NoModifier, {1, 1}},
      {Qt::Key_Down, Qt::NoModifier, {2, 2}},
      {Qt::Key_Down, Qt::ShiftModifier, {3, 3}},
      {Qt::Key_Home, Qt::NoModifier, {1, 1}},
      {Qt::Key_PageDown, Qt::NoModifier, {1 + nPage, 1}},
      {Qt::Key_PageUp, Qt::NoModifier, {1, 1}},
      {Qt::Key_End, Qt::NoModifier, {40, nPage}},
      {Qt::Key_Down, Qt::NoModifier, {40, nPage}},
      {Qt::Key_PageDown, Qt::NoModifier, {40, nPage}},
      {Qt::Key_PageUp, Qt::NoModifier, {40 - nPage, nPage}},
      {Qt::Key_PageUp, Qt::ControlModifier, {1, 1}},
      {Qt::Key_PageDown, Qt::ControlModifier, {40, nPage}},
      {Qt::Key_Up, Qt::NoModifier, {39, nPage - 1}},
  };
  for (const Step& step : steps) {
    f.key(step.nKey, step.modifiers);
    EXPECT_EQ(placeOf(f.brw()), step.after) << "key " << std::hex << step.nKey;
  }
  // Down and Page Down were pressed on the last entry, which must not append a new one.
  EXPECT_EQ(f.brw().KeyCount(), 40) << "no row was added";
}

TEST(GridKeys, emptyMapIgnoresMovesAndDoubleClicks) {
  GridFixture f(Value::map());
  int nOpened = 0;
  // Both callbacks add to one counter, so that opening by either way is noticed.
  f.brw().bDrillDown = [&](const Value&, const std::string&) { ++nOpened; };
  f.brw().bLDblClick = [&](int, int, int) { ++nOpened; };
  for (int nKey :
       {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End}) {
    f.key(nKey);
    EXPECT_EQ(f.brw().nArrayAt, 1);
    EXPECT_EQ(f.brw().nRowSel, 1);
  }
  // The point lies where the first row would be, but an empty map has no entry there to open.
  QTest::mouseDClick(f.viewport(), Qt::LeftButton, Qt::NoModifier,
                     QPoint(40, f.geo().rowTop(1) + 4));
  EXPECT_EQ(nOpened, 0);
}

TEST(GridKeys, enterMovesTheColumnAndTabChangesNothing) {
  GridFixture f(test::numberedMap(3));
  f.key(Qt::Key_Tab);
  EXPECT_EQ(f.brw().nColSel, 1);
  // Tab must not hand the focus to another widget either, or the keys below would not reach the
  // grid.
  EXPECT_TRUE(f.widget->hasFocus());
  f.key(Qt::Key_Return);
  EXPECT_EQ(f.brw().nColSel, 2);
  f.key(Qt::Key_Return);
  EXPECT_EQ(f.brw().nColSel, 2) << "nothing at the last column";
  f.key(Qt::Key_Left);
  EXPECT_EQ(f.brw().nColSel, 1);
  f.key(Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(f.brw().nColSel, 1) << "Shift+Right is no grid action";
  f.key(Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(f.brw().nColSel, 2);
  f.key(Qt::Key_Left, Qt::ControlModifier);
  EXPECT_EQ(f.brw().nColSel, 1);
  EXPECT_EQ(f.brw().nArrayAt, 1);
}

TEST(GridKeys, escapeGoesToTheDialog) {
  QDialog dialog;
  // The dialog is the parent and deletes the widget, so the test must not.
  auto* widget = new GridWidget(&dialog);
  widget->browse().SetArray(test::numberedMap(2));
  dialog.show();
  widget->setFocus();
  // The key is sent to the grid, not to the dialog. The dialog closes only if the grid lets Escape
  // through to its parent.
  QTest::keyClick(widget, Qt::Key_Escape);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(GridKeys, scrollingOneRowDrawsTheSameAsAFullRepaint) {
  GridFixture f(test::numberedMap(60));
  f.key(Qt::Key_End);
  f.key(Qt::Key_Home);
  const int nPage = f.brw().RowCount();
  // Moves to the bottom row without scrolling, so that each Down after this has to scroll by one.
  for (int i = 1; i < nPage; ++i)
    f.key(Qt::Key_Down);
  f.pixels();
  f.key(Qt::Key_Down);  // the rows move up by one
  f.key(Qt::Key_Down);
  EXPECT_EQ(placeOf(f.brw()), (Place{nPage + 2, nPage}));
  const QImage scrolled = f.pixels();
  // Forces a full paint to compare with: pixels moved by the scroll and rows left stale would
  // differ from it.
  f.viewport()->repaint();
  EXPECT_EQ(scrolled, f.pixels());
  f.key(Qt::Key_Up);
  // With a page of 10 rows the grid is at entry 12 on row 10. Together with the Up before, the
  // loop makes ten moves: nine reach entry 3 on row 1, and the tenth scrolls to entry 2.
  for (int i = 1; i < nPage; ++i)
    f.key(Qt::Key_Up);
  f.key(Qt::Key_Up);  // the rows move down by one
  EXPECT_EQ(placeOf(f.brw()), (Place{1, 1}));
  const QImage back = f.pixels();
  f.viewport()->repaint();
  EXPECT_EQ(back, f.pixels());
}

TEST(GridKeys, copyPutsTheCurrentRowOnTheClipboard) {
  GridFixture f(test::mapOf({{"price", Value::floating(2.5, 2)}, {"ok", Value::logical(false)}}));
  f.key(Qt::Key_C, Qt::ControlModifier);
  const QString text = QGuiApplication::clipboard()->text();
  // The decimal sign may be a point or a comma, so both are accepted. The row ends in a tab.
  EXPECT_TRUE(text == "price\t2.50\t" || text == "price\t2,50\t") << text.toStdString();
  f.key(Qt::Key_Down);
  f.key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "ok\t=(1=0)\t");
}

TEST(GridKeys, fontSizeKeysAndCtrlWheelChangeTheRowHeight) {
  GridFixture f(test::numberedMap(5));
  const int nHeight = *f.brw().nRowHeight;
  f.key(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
  EXPECT_EQ(f.brw().oFont.nHeight, -13);
  // The row height follows the font height plus 5 pixels, so it has to be worked out again
  // whenever the font changes.
  EXPECT_EQ(*f.brw().nRowHeight, gridFontHeight(f.brw().oFont) + 5);
  EXPECT_GT(*f.brw().nRowHeight, nHeight);
  f.key(Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
  EXPECT_EQ(*f.brw().nRowHeight, nHeight);
  // The minus key brought back the first size, so one wheel step gives -13 again.
  f.wheel(f.cellPoint(2, 1), 1, Qt::ControlModifier);
  EXPECT_EQ(f.brw().oFont.nHeight, -13);
}

TEST(GridKeys, searchKeysFindInASortedArrayColumn) {
  GridFixture f(Value::array({test::str("cherry"), test::str("apple"), test::str("avocado")}));
  std::vector<std::string> told;
  f.brw().bEndOfSearch = [&](const std::string& cText, const std::string& cCaption) {
    told.push_back(cText + "|" + cCaption);
  };
  QTest::mouseClick(f.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(f.cellPoint(1, 1).x(), 8));
  ASSERT_EQ(f.brw().aCols[0]->cOrder, "A") << "a header click sorts the column";
  // Sorted, the rows are apple, avocado, cherry. Starting from the last one shows that typing also
  // finds entries above the current one.
  f.key(Qt::Key_End);
  QTest::keyClicks(f.widget.get(), "av");
  EXPECT_EQ(f.brw().cSeek, "av");
  EXPECT_EQ(f.brw().nArrayAt, 2);
  // The shorter text is looked up afresh, so the grid goes back to apple, the first match, instead
  // of staying on avocado.
  f.key(Qt::Key_Backspace);
  EXPECT_EQ(f.brw().cSeek, "a");
  EXPECT_EQ(f.brw().nArrayAt, 1);
  f.key(Qt::Key_F3);
  EXPECT_EQ(f.brw().nArrayAt, 2);
  // No entry after avocado begins with a, so the position stays and the callback is told once.
  f.key(Qt::Key_F3);
  EXPECT_EQ(f.brw().nArrayAt, 2);
  EXPECT_EQ(told, std::vector<std::string>{"a|End of search"});
}

TEST(GridKeys, typedAccentedSearchMatchesCharactersWhateverTheBytes) {
  // UTF-8 rows, one beyond the Basic Multilingual Plane, and one in
  // Windows-1252 bytes ("Pe\xF1on"): the typed "ñ" finds it too.
  GridFixture f(Value::array({test::str("Pe\xC3\xB1"
                                        "alara"),
                              test::str("Pena"), test::str("Pe\xF1on"),
                              test::str("PE\xC3\x91"
                                        "A"),
                              test::str("Pe\xF0\x9F\x98\x80")}));
  QTest::mouseClick(f.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(f.cellPoint(1, 1).x(), 8));
  ASSERT_EQ(f.brw().aCols[0]->cOrder, "A");
  // Sorted by bytes, ASCII capitals folded: Pena, PEÑA, Peñalara, Pe😀, Pe\xF1on.
  // Keys whose text is one character, as the platform gives them.
  const auto typeText = [&](Qt::Key nKey, const char* cUtf8) {
    QTest::sendKeyEvent(QTest::Click, f.widget.get(), nKey, QString::fromUtf8(cUtf8),
                        Qt::NoModifier);
  };
  QTest::keyClicks(f.widget.get(), "pe");
  typeText(Qt::Key_Ntilde, "\xC3\xB1");
  // The search text is kept as UTF-8, so this one typed character adds two bytes.
  EXPECT_EQ(f.brw().cSeek, "pe\xC3\xB1");
  EXPECT_EQ(f.brw().nArrayAt, 2) << "capitals of accented letters are ignored too";
  f.key(Qt::Key_F3);
  EXPECT_EQ(f.brw().nArrayAt, 3);
  // Entry 4 begins with "Pe" but has another third character, so the search passes over it to
  // entry 5.
  f.key(Qt::Key_F3);
  EXPECT_EQ(f.brw().nArrayAt, 5) << "a Windows-1252 row matches the same character";
  f.key(Qt::Key_Backspace);
  EXPECT_EQ(f.brw().cSeek, "pe") << "backspace takes off the whole character";
  typeText(Qt::Key_unknown, "\xF0\x9F\x98\x80");
  EXPECT_EQ(f.brw().cSeek, "pe\xF0\x9F\x98\x80") << "a surrogate pair is one typed character";
  EXPECT_EQ(f.brw().nArrayAt, 4);
  // The character takes four bytes here, and all of them must go at once, or a broken piece would
  // stay in the search text.
  f.key(Qt::Key_Backspace);
  EXPECT_EQ(f.brw().cSeek, "pe");
}

TEST(GridKeys, characterFilterSeesCharactersFirst) {
  GridFixture f(test::numberedMap(3));
  std::vector<int> seen;
  f.brw().bKeyChar = [&](int nChar, int) {
    seen.push_back(nChar);
    // The filter gets Ctrl with a letter as the letter's place in the alphabet: E is 5 and X is
    // 24. It answers 0 for the first and hands the others back unchanged.
    return nChar == 5 ? 0 : nChar;
  };
  f.key(Qt::Key_E, Qt::ControlModifier);
  f.key(Qt::Key_X, Qt::ControlModifier);
  QTest::keyClicks(f.widget.get(), "k");
  EXPECT_EQ(seen, (std::vector<int>{5, 24, 'k'}));
  EXPECT_EQ(f.brw().cSeek, "") << "a map grid finds nothing";
  EXPECT_EQ(f.brw().nArrayAt, 1);
}

TEST(GridKeys, ctrlUpAndDownReachTheRowSwapFilter) {
  GridFixture f(Value::array({test::num(1), test::num(2)}));
  f.key(Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(f.brw().nArrayAt, 1) << "no swap while the grid sorts itself";
  EXPECT_EQ(f.brw().aArrayData.items()[0], test::num(1));
  // The same key now swaps the element with the next one. The current position follows it from 1
  // to 2.
  f.brw().lAutoSort = false;
  f.key(Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(f.brw().aArrayData.items()[0], test::num(2));
  EXPECT_EQ(f.brw().nArrayAt, 2) << "the moved element stays current";
}

TEST(GridKeys, verticalScrollBarMovesAndTracksTheThumb) {
  GridFixture f(test::numberedMap(50));
  QScrollBar* bar = f.widget->verticalScrollBar();
  // The bar counts entries from 1, so its value can be compared with the current entry directly.
  EXPECT_EQ(bar->minimum(), 1);
  EXPECT_EQ(bar->maximum(), 50);
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(f.brw().nArrayAt, 2);
  EXPECT_EQ(bar->value(), 2);
  // Moving the thumb must change the entry at once, not only when it is let go.
  bar->setSliderPosition(30);
  EXPECT_EQ(f.brw().nArrayAt, 30);
  bar->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(f.brw().nArrayAt, 50);
  bar->triggerAction(QAbstractSlider::SliderToMinimum);
  EXPECT_EQ(placeOf(f.brw()), (Place{1, 1}));
}

}  // namespace
}  // namespace ws

namespace ws {
namespace {

TEST(GridKeys, scrollingOneRowReadsOnlyTheRowsItRedraws) {
  test::GridFixture f(test::numberedMap(100), QSize(420, 400));
  int nReads = 0;
  TXBrwColumn& key = *f.brw().aCols[0];
  // Stands in for the column's own text and counts each reading, which gives the number of rows
  // drawn.
  key.bStrData = [&] {
    ++nReads;
    return std::string(f.brw().aCols[0]->Value().str());
  };
  const int nPage = f.brw().RowCount();
  // The page must be clearly longer than the three reads allowed below, or a full redraw could
  // pass as well.
  ASSERT_GT(nPage, 12);
  for (int i = 1; i < nPage; ++i)
    f.key(Qt::Key_Down);
  // Paints what is still waiting, so that the count starts from a finished screen on its bottom
  // row.
  f.pixels();
  nReads = 0;
  f.key(Qt::Key_Down);
  QApplication::processEvents();
  EXPECT_GT(nReads, 0);
  EXPECT_LE(nReads, 3) << "the new bottom row and the two rows whose marking changed";
  nReads = 0;
  f.key(Qt::Key_PageDown);
  QApplication::processEvents();
  EXPECT_EQ(nReads, nPage) << "a page redraws the rows on screen, no more";
}

}  // namespace
}  // namespace ws
