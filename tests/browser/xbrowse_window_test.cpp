/*
 * Opens real XBROWSE windows and checks their titles, headers, rows, geometry, key handling,
 * nested windows and search bar. XBROWSE comes back only once its window has closed, so each test
 * hands the call to driveModals together with a list of steps, which run in order against
 * whichever modal window is then active. A step copies the window into a WindowState or sends it
 * input, and the steps together must close every window or the call would not return. Results
 * travel through locals captured by reference, so most checks stand after driveModals, when those
 * locals are filled.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScrollBar>
#include <QTemporaryDir>

#include "browser/xbrowse.h"
#include "runtime/process_state.h"
#include "tests/support/xbrowse_window_fixture.h"
#include "values/value_map.h"

namespace ws {
namespace {

using namespace test;
using Rows = std::vector<std::vector<std::string>>;

// Pixels the grid keeps from the window's right and bottom client edges.
int rightGap(const WindowState& s) {
  // QRect::right() is left + width - 1, the last pixel inside, hence the extra 1: a grid at x 20
  // and 400 wide has right() 419, so in a client area 440 wide the gap is 440 - 419 - 1 = 20.
  return s.client.width() - s.grid.right() - 1;
}
int bottomGap(const WindowState& s) {
  return s.client.height() - s.grid.bottom() - 1;
}

TEST(XBrowseWindow, emptyMap_showsKeyAndValueWithNoRows_inAGridThreeRowsHighAnd400Wide) {
  WindowState s;
  // look(s) both records the window and closes it, which is why it can be the only step here.
  driveModals([] { XBROWSE(Value::map(), "SIN CURL"); }, {look(s)});
  EXPECT_EQ(s.cTitle, "SIN CURL");
  EXPECT_EQ(s.aHeaders, (std::vector<std::string>{"Key", "Value"}));
  EXPECT_EQ(s.nLen, 0);
  EXPECT_EQ(s.grid.topLeft(), QPoint(20, 52));
  EXPECT_EQ(s.grid.width(), 400);
  // Built from the window's own row and header heights, so another font changes both sides alike.
  // The three rows are a minimum that holds although nLen is 0.
  EXPECT_EQ(s.grid.height(), 3 * s.nRowHeight + s.nHeaderHeight + 1 + s.frameAllowance.height());
  EXPECT_EQ(rightGap(s), 20);
  EXPECT_EQ(bottomGap(s), 40);
  EXPECT_FALSE(LWRUNNING()) << "Esc ended the window's loop";
}

// A value that is neither map nor array becomes a single cell under the header "A". Without an
// explicit title a string serves as its own title, and the other scalars get "XBROWSE".
TEST(XBrowseWindow, dataKinds_nilStringsAndScalarsShowOneColumnAOfOneRow) {
  QTemporaryDir folder;
  const QString cPath = folder.filePath("reply.json");
  QFile file(cPath);
  // The file has to exist for the last case to mean anything: only then could the path be mistaken
  // for something to open.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("{\"secret\": 1}");
  file.close();
  // The last case keeps a bare pointer into this string as its title, so the string must outlive
  // the cases and stay unchanged.
  const std::string cPathBytes = cPath.toStdString();

  struct Case {
    const char* cWhat;
    Value uData;
    const char* cTitle;
    Rows aRows;
  };
  const Case cases[] = {
      {"nil", Value(), "SIN CURL", {{""}}},
      {"a string", Value::string("hello"), "hello", {{"hello"}}},
      {"a number", Value::integer(7), "XBROWSE", {{"7"}}},
      {"a logical", Value::logical(true), "XBROWSE", {{".T."}}},
      // A reply that names an existing file is data, not a path to open.
      {"a file path", Value::string(cPathBytes), cPathBytes.c_str(), {{cPathBytes}}},
  };
  for (const Case& c : cases) {
    WindowState s;
    // Only the nil case passes a title; the others leave it out so that the default title is what
    // gets checked.
    const bool lTitled = std::string(c.cWhat) == "nil";
    driveModals(
        [&] {
          if (lTitled)
            XBROWSE(c.uData, std::string(c.cTitle));
          else
            XBROWSE(c.uData);
        },
        {look(s)});
    EXPECT_EQ(s.cTitle.toStdString(), c.cTitle) << c.cWhat;
    EXPECT_EQ(s.aHeaders, (std::vector<std::string>{"A"})) << c.cWhat;
    EXPECT_EQ(s.aRows, c.aRows) << c.cWhat;
  }
}

// Three shapes of array: maps take their headers from the keys, nested arrays are lettered A, B,
// and plain values fill one column. A missing key or a short row yields an empty cell, as in
// {"id": 2}, which shows "2" and "".
TEST(XBrowseWindow, replyArrays_areShownInTheArrayLayout) {
  struct Case {
    const char* cReply;
    std::vector<std::string> aHeaders;
    Rows aRows;
  };
  const Case cases[] = {
      {R"([{"id": 1, "name": "a"}, {"id": 2}])", {"id", "name"}, {{"1", "a"}, {"2", ""}}},
      {R"([[1, "x"], [2]])", {"A", "B"}, {{"1", "x"}, {"2", ""}}},
      {"[10, 20, 30]", {"A"}, {{"10"}, {"20"}, {"30"}}},
  };
  for (const Case& c : cases) {
    WindowState s;
    driveModals([&] { XBROWSE(json(c.cReply), std::string("USANDO LA CURL")); }, {look(s)});
    EXPECT_EQ(s.aHeaders, c.aHeaders) << c.cReply;
    EXPECT_EQ(s.aRows, c.aRows) << c.cReply;
  }
}

// With 30 entries the expected positions follow from the clicks: Bottom gives 30, Move Up 29, Top
// 1, then Move Down twice gives 2 and 3.
TEST(XBrowseWindow, toolBarButtonsMoveTheGridAndGiveItTheFocus) {
  Value hData = Value::map();
  for (int i = 1; i <= 30; ++i)
    hData.mapRef().assign("key" + std::to_string(i), Value::integer(i));
  std::vector<std::pair<const char*, TXBrowse::Position>> aSeen;
  bool lFocused = true;
  driveModals([&] { XBROWSE(hData, std::string("moves")); }, {[&](QWidget& window) {
                for (const char* cButton : {"Bottom", "Move Up", "Top", "Move Down", "Move Down"}) {
                  QTest::mouseClick(buttonOf(window, cButton), Qt::LeftButton);
                  aSeen.emplace_back(cButton, brwOf(window).nArrayAt);
                  // Accumulated over the clicks, so one button that keeps the focus for itself
                  // makes the final check fail.
                  lFocused = lFocused && window.focusWidget() == &gridOf(window);
                }
                // The buttons leave the window open, so the step has to close it for XBROWSE to
                // return.
                QTest::keyClick(&gridOf(window), Qt::Key_Escape);
              }});
  const std::vector<std::pair<const char*, TXBrowse::Position>> expected = {
      {"Bottom", 30}, {"Move Up", 29}, {"Top", 1}, {"Move Down", 2}, {"Move Down", 3}};
  EXPECT_EQ(aSeen, expected);
  EXPECT_TRUE(lFocused);
}

// The two keys must follow each other directly: any key tried between them cancels the sequence,
// and the second key alone does nothing.
TEST(XBrowseWindow, ctrlEThenCtrlXOpensThePrompt_andNoOtherSequenceDoes) {
  struct Case {
    const char* cKeys;
    std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> aKeys;
    bool lPrompt;
  };
  const auto ctrl = Qt::ControlModifier;
  const auto none = Qt::NoModifier;
  const Case cases[] = {
      {"Ctrl+E Ctrl+X", {{Qt::Key_E, ctrl}, {Qt::Key_X, ctrl}}, true},
      {"Ctrl+E a Ctrl+X", {{Qt::Key_E, ctrl}, {Qt::Key_A, none}, {Qt::Key_X, ctrl}}, false},
      {"Ctrl+E Ctrl+C Ctrl+X", {{Qt::Key_E, ctrl}, {Qt::Key_B, ctrl}, {Qt::Key_X, ctrl}}, false},
      {"Ctrl+X", {{Qt::Key_X, ctrl}}, false},
  };
  for (const Case& c : cases) {
    std::vector<Step> aSteps = {keySequence(c.aKeys)};
    // Without a prompt the browse window stays the active one and no further step is due, so the
    // key step itself must also close it. The keys are copied into the lambda because it replaces
    // the step built from them.
    if (!c.lPrompt)
      aSteps.back() = [keys = c.aKeys](QWidget& window) {
        keySequence(keys)(window);
        QTest::keyClick(&gridOf(window), Qt::Key_Escape);
      };
    // When the prompt opens, two modal windows are stacked and each needs its own Esc, the inner
    // one first.
    if (c.lPrompt) aSteps.push_back(pressKey(Qt::Key_Escape));  // the prompt
    if (c.lPrompt) aSteps.push_back(pressKey(Qt::Key_Escape));  // the window
    const auto aSeen =
        driveModals([] { XBROWSE(json(R"({"a": 1})"), std::string("keys")); }, std::move(aSteps));
    // The first entry is the browse window itself, so a prompt can only appear as the second. The
    // size is tested first because the cases without a prompt record a single window.
    const bool lPrompted = aSeen.size() > 1 && aSeen[1].cTitle == "Enter";
    EXPECT_EQ(lPrompted, c.lPrompt) << c.cKeys;
  }
}

// The prompt comes back after each result: a text is shown in an information box, a map in a
// window of its own, and the Esc that closes the prompt returns to the first window.
TEST(XBrowseWindow, anExpressionGivingAMapOpensANestedWindowTitledWithIt) {
  WindowState nested;
  const auto aSeen = driveModals(
      [] { XBROWSE(json(R"({"a": {"b": 2}})"), std::string("SIN CURL")); },
      {keySequence({{Qt::Key_E, Qt::ControlModifier}, {Qt::Key_X, Qt::ControlModifier}}),
       typeAndEnter("oCol.Value"),  // the current column is "Key": its text
       pressKey(Qt::Key_Return),    // the information box
       typeAndEnter("oBrw.aArrayData.a"), look(nested), pressKey(Qt::Key_Escape),
       pressKey(Qt::Key_Escape)});
  std::vector<std::pair<QString, QString>> aWindows;
  // There is one entry for each step, naming the window that step acted on, so the list also
  // proves the order in which windows opened and closed.
  for (const auto& seen : aSeen)
    aWindows.emplace_back(seen.cClass, seen.cTitle);
  const std::vector<std::pair<QString, QString>> expected = {
      {"ws::BrowserDialog", "SIN CURL"},
      {"QDialog", "Enter"},
      {"QMessageBox", "oCol.Value"},
      {"QDialog", "Enter"},
      {"ws::BrowserDialog", "oBrw.aArrayData.a"},
      {"QDialog", "Enter"},
      {"ws::BrowserDialog", "SIN CURL"}};
  EXPECT_EQ(aWindows, expected);
  EXPECT_EQ(aSeen[2].cText.trimmed(), "a");
  EXPECT_EQ(nested.aHeaders, (std::vector<std::string>{"Key", "Value"}));
  EXPECT_EQ(nested.aRows, (Rows{{"b", "2"}}));
}

TEST(XBrowseWindow, doubleClickOnANestedMapOpensANestedWindowTitledValue_andTheGridResumes) {
  WindowState nested;
  WindowState after;
  // Row 2, column 2 is the value of "inner". The first look closes the nested window, and the
  // second then finds the outer one active again.
  const auto aSeen = driveModals(
      [] { XBROWSE(json(R"({"x": 1, "inner": {"b": [1, 2]}})"), std::string("SIN CURL")); },
      {doubleClickCell(2, 2), look(nested), look(after)});
  ASSERT_EQ(aSeen.size(), 3u);
  EXPECT_EQ(aSeen[1].cTitle, "Value");
  EXPECT_EQ(nested.aRows, (Rows{{"b", "{1,2}"}}));
  EXPECT_EQ(after.cTitle, "SIN CURL");
  EXPECT_EQ(after.nArrayAt, 2) << "the row double-clicked stays current";
  EXPECT_TRUE(after.lGridFocused);
}

// The top left corner stays fixed while the other two edges follow the window, so a window 150
// pixels wider gives a grid 150 pixels wider.
TEST(XBrowseWindow, resizingKeepsTheGrid20FromTheRightAnd40FromTheBottom) {
  std::vector<WindowState> aStates;
  driveModals([] { XBROWSE(json(R"({"a": "one", "b": "two"})"), std::string("resize")); },
              {[&](QWidget& window) {
                aStates.push_back(stateOf(window));
                // The changes add up: the second starts from the enlarged window and leaves it 90
                // wider and 60 higher than at first.
                for (QSize delta : {QSize(150, 90), QSize(-60, -30)}) {
                  window.resize(window.size() + delta);
                  // Lets pending layout and resize events run before the geometry is read.
                  QApplication::processEvents();
                  aStates.push_back(stateOf(window));
                }
                QTest::keyClick(&gridOf(window), Qt::Key_Escape);
              }});
  // Stops the test here if a state is missing, since the indexing below relies on three.
  ASSERT_EQ(aStates.size(), 3u);
  for (const WindowState& s : aStates) {
    EXPECT_EQ(s.grid.topLeft(), QPoint(20, 52));
    EXPECT_EQ(rightGap(s), 20) << s.client.width();
    EXPECT_EQ(bottomGap(s), 40) << s.client.height();
  }
  EXPECT_EQ(aStates[1].grid.width(), aStates[0].grid.width() + 150);
}

// Small maps, among them the invoicing reply's eight keys: the fitted window
// shows every row, also when a value wider than the window brings the
// horizontal scroll bar.
TEST(XBrowseWindow, theFittedWindowShowsEveryRowOfASmallMap_evenWithAHorizontalScrollBar) {
  // Wide enough to force the horizontal scroll bar, which takes height away from the rows.
  const std::string cLong(400, 'x');
  const std::pair<std::string, bool> aReplies[] = {
      {R"({"a": 1, "b": "dos", "c": true, "d": 12.25, "e": ")" + cLong + R"("})", true},
      {R"({"status":"ok","requestId":"7f3c","generatedAt":"2026-03-14T10:00:00Z","page":1,)"
       R"("currency":"EUR","invoices":[{"id":1,"customer":"Jos\u00e9 N\u00fa\u00f1ez","total":1299.90,)"
       R"("paid":true,"lines":[{"item":"Licencia anual","amount":1299.9}]},{"id":2,)"
       R"("customer":"Bj\u00f6rn \u00d8vergaard","total":12.50,"paid":false,"lines":[]}],)"
       R"("count":2,"hasMore":false})",
       false},
  };
  for (const auto& [cReply, lWide] : aReplies) {
    WindowState s;
    int nRowsFit = 0;
    TXBrowse::Position nTopAfterPageDown = 0;
    TXBrowse::Position nAtAfterPageDown = 0;
    bool lBar = false;
    driveModals([&] { XBROWSE(json(cReply.c_str()), std::string("fit")); }, {[&](QWidget& window) {
                  // Pending events must run first, or the scroll bar and the row count could be
                  // read before the layout has settled.
                  QApplication::processEvents();
                  GridWidget& grid = gridOf(window);
                  lBar = grid.horizontalScrollBar()->isVisible();
                  nRowsFit = brwOf(window).RowCount();
                  s = stateOf(window);
                  QTest::keyClick(&grid, Qt::Key_PageDown);
                  nAtAfterPageDown = brwOf(window).nArrayAt;
                  // The entry shown in the top row. With eight entries and the cursor on screen
                  // row 8 this is 8 - 8 + 1 = 1; had the grid scrolled by one, the cursor would be
                  // on row 7 and the result 2.
                  nTopAfterPageDown = nAtAfterPageDown - brwOf(window).nRowSel + 1;
                  QTest::keyClick(&grid, Qt::Key_Escape);
                }});
    // The bar is demanded only for the long value; for the other reply its presence is left open.
    if (lWide) {
      EXPECT_TRUE(lBar) << cReply;
    }
    EXPECT_GE(nRowsFit, s.nLen) << cReply;
    EXPECT_EQ(nAtAfterPageDown, s.nLen) << "PageDown went to the last entry";
    EXPECT_EQ(nTopAfterPageDown, 1) << "and every entry is still on screen";
  }
}

// The close check counts its calls and agrees from the second on, so the first Esc leaves the
// window visible and the second ends it. One recorded window shows that the refusal did not open
// another.
TEST(XBrowseWindow, escClosesTheWindowUnlessTheCloseCheckRefuses) {
  int nAsked = 0;
  const auto aSeen = driveModals(
      [&] {
        XBROWSE(Value::map(), std::string("guarded"), false, {}, Value(), {}, true, std::nullopt,
                [&](TXBrowse&) { return ++nAsked >= 2; });
      },
      {[](QWidget& window) {
        QTest::keyClick(&gridOf(window), Qt::Key_Escape);  // refused
        EXPECT_TRUE(window.isVisible());
        QTest::keyClick(&gridOf(window), Qt::Key_Escape);  // allowed
      }});
  EXPECT_EQ(nAsked, 2);
  EXPECT_EQ(aSeen.size(), 1u);
}

}  // namespace
}  // namespace ws

namespace ws {
namespace {

using namespace test;

// The bar moves the grid's top from 52 to 80. Typing b finds banana, second in sorted order, and
// picking "Containing" switches the search to wildcard mode.
TEST(XBrowseWindow, sortAndSearch_addsABoxedSearchBarThatFollowsTheTypingAndTheWidth) {
  QStringList aMatches;
  QString cShown;
  TXBrowse::Position nFound = 0;
  bool lWild = false;
  int nGridTop = 0;
  int nTextRightGap = 0;
  QRgb nLeftOfText = 0;
  QRgb nRightOfText = 0;
  driveModals([] { XBROWSE(json(R"(["pear", "apple", "banana"])"), std::string("fruit"), true); },
              {[&](QWidget& window) {
                auto* pMatch = window.findChild<QComboBox*>("seekMatch");
                for (int i = 0; i < pMatch->count(); ++i)
                  aMatches << pMatch->itemText(i);
                nGridTop = gridOf(window).y();
                // Sorting comes before typing, as the expected position 2 holds only for the
                // sorted order; in the given order banana is third.
                brwOf(window).colAtVisual(1)->SetOrder();  // apple, banana, pear
                QTest::keyClick(&gridOf(window), Qt::Key_B);
                QApplication::processEvents();
                auto* pText = window.findChild<QLabel*>("seekText");
                cShown = pText->text();
                nFound = brwOf(window).nArrayAt;
                pMatch->setCurrentIndex(1);
                lWild = brwOf(window).lSeekWild;
                window.resize(window.width() + 100, window.height());
                QApplication::processEvents();
                // x + width is already one past the last pixel, so unlike rightGap this needs no
                // extra 1.
                nTextRightGap = window.width() - (pText->x() + pText->width());
                const QImage image = window.grab().toImage();
                const QRect text = pText->geometry();
                // Samples the pixels just outside the text at mid height; a grey value under 100
                // means a dark box line is drawn there.
                nLeftOfText = image.pixel(text.left() - 1, text.center().y());
                nRightOfText = image.pixel(text.right() + 1, text.center().y());
                QTest::keyClick(&gridOf(window), Qt::Key_Escape);
              }});
  EXPECT_EQ(aMatches, QStringList({"Starting With", "Containing"}));
  EXPECT_EQ(nGridTop, 80);
  EXPECT_EQ(cShown, "b");
  EXPECT_EQ(nFound, 2);
  EXPECT_TRUE(lWild);
  EXPECT_EQ(nTextRightGap, 40);
  EXPECT_LT(qGray(nLeftOfText), 100) << "the box one pixel outside the text";
  EXPECT_LT(qGray(nRightOfText), 100);
}

}  // namespace
}  // namespace ws

namespace ws {
namespace {

using namespace test;

// The drop-downs keep the width they were given, at least the standard 110
// pixels: nothing resizes them once the window is up, however long it waits.
TEST(XBrowseWindow, sortAndSearch_theDropDownsKeepTheirWidthOnceShown) {
  QRect shownMode, shownMatch, laterMode, laterMatch;
  driveModals([] { XBROWSE(json(R"(["pear", "apple", "banana"])"), std::string("fruit"), true); },
              {[&](QWidget& window) {
                auto* pMode = window.findChild<QComboBox*>("seekMode");
                auto* pMatch = window.findChild<QComboBox*>("seekMatch");
                shownMode = pMode->geometry();
                shownMatch = pMatch->geometry();
                // Keeps the event loop running for 200 ms, so a resize put off by a timer or a
                // posted event would show in the second reading.
                QTest::qWait(200);
                laterMode = pMode->geometry();
                laterMatch = pMatch->geometry();
                QTest::keyClick(&gridOf(window), Qt::Key_Escape);
              }});
  EXPECT_EQ(laterMode, shownMode);
  EXPECT_EQ(laterMatch, shownMatch);
  EXPECT_GE(shownMode.width(), 110);
  EXPECT_GE(shownMatch.width(), 110);
}

}  // namespace
}  // namespace ws
