/*
 * Checks the tool bar of the browser: the font heights chosen for a screen width, the pictures and
 * drawn symbols, and the finished bar. Pictures are judged by counting pixels of a certain kind
 * and not against stored images, so small differences in drawing do not matter. The bar tests show
 * a real bar in a window, with actions that only record a name, and then look at positions,
 * captions and clicks.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QToolButton>
#include <string>
#include <vector>

#include "browser/browser_fonts.h"
#include "browser/browser_toolbar.h"
#include "browser/toolbar_glyphs.h"

namespace ws {
namespace {

TEST(BrowserFonts, heightsFollowTheScreenWidthWithinTheirBounds) {
  struct Case {
    int nScreenWidth;
    int nWindow;
    int nButton;
  };
  // The heights follow the width divided by 100 and rounded down, kept between 8 and a cap of 14
  // for the window or 18 for the buttons. 1600 gives 16, which the button font keeps and the
  // window font cuts to 14; 799 gives 7, which is raised to 8.
  const Case cases[] = {
      {1920, 14, 18},                            // 19 capped at 14 and 18
      {1600, 14, 16},                            // the window font is capped first
      {1024, 10, 10}, {640, 8, 8}, {799, 8, 8},  // never below 8
  };
  for (const auto& c : cases) {
    EXPECT_EQ(windowFontHeight(c.nScreenWidth), c.nWindow) << c.nScreenWidth;
    EXPECT_EQ(buttonFontHeight(c.nScreenWidth), c.nButton) << c.nScreenWidth;
    EXPECT_EQ(browserWindowFont(c.nScreenWidth).pixelSize(), c.nWindow) << c.nScreenWidth;
    EXPECT_EQ(browserButtonFont(c.nScreenWidth).pixelSize(), c.nButton) << c.nScreenWidth;
  }
  EXPECT_EQ(browserWindowFont(1920).family(), "Tahoma");
  EXPECT_EQ(browserButtonFont(1920).family(), "Verdana");
  EXPECT_EQ(browserButtonFont(1920).weight(), QFont::Medium);
}

// Counts the pixels of a picture that are drawn at all, and those that match.
int countPixels(const QImage& image, const std::function<bool(QColor)>& match) {
  int nCount = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (match(image.pixelColor(x, y))) ++nCount;
  return nCount;
}

// Leaves out the faint pixels that smoothing puts around a shape.
bool isOpaque(QColor c) {
  return c.alpha() > 128;
}

TEST(ToolbarGlyphs, everyBuiltinPictureAndDrawnSymbolHasInk) {
  for (const char* cName : {"top2", "previous2", "next2", "bottom2", "printer", "Excel"}) {
    const QImage image = builtinImage(cName, 24);
    ASSERT_EQ(image.size(), QSize(24, 24)) << cName;
    // 40 of the 576 pixels is a low bar that a thin drawing passes and a blank picture does not.
    EXPECT_GT(countPixels(image, isOpaque), 40) << cName;
  }
  EXPECT_TRUE(builtinImage("nonsense", 24).isNull());
  // These two would fail if one picture were returned for different names.
  EXPECT_NE(builtinImage("top2", 24), builtinImage("previous2", 24));
  EXPECT_NE(builtinImage("top2", 24), builtinImage("bottom2", 24));

  for (std::uint32_t nSymbol : {kSymbolEdit, kSymbolSelect}) {
    // Red is asked for, so counting strong red pixels checks the colour along with the shape. The
    // height of 40 leaves (40 - 32) / 2 = 4 rows above a centred square of 32, and these are the
    // rows tested for being blank.
    const QImage image = symbolImage(nSymbol, QSize(32, 40), Qt::red);
    ASSERT_EQ(image.size(), QSize(32, 40));
    EXPECT_GT(countPixels(image, [](QColor c) { return c.alpha() > 200 && c.red() > 200; }), 40)
        << std::hex << nSymbol;
    // Nothing outside the centred 32-pixel square.
    EXPECT_EQ(countPixels(image.copy(0, 0, 32, 4), isOpaque), 0);
  }
  // A symbol without a drawing gives a null image, just as an unknown picture name does above.
  EXPECT_TRUE(symbolImage(0x4003F, QSize(32, 40), Qt::red).isNull());
}

class ToolBarTest : public ::testing::Test {
 protected:
  // Builds the bar with actions that record the button that ran them.
  BrowserToolBar& buildBar(bool lWithSelect) {
    BrowserActions actions;
    // Makes one action for each name. Keeping only the pointer is enough because the names are
    // string literals, which live as long as the program.
    auto record = [this](const char* cName) {
      return [this, cName] { aClicked.push_back(cName); };
    };
    actions.bTop = record("Top");
    actions.bUp = record("Move Up");
    actions.bDown = record("Move Down");
    actions.bBottom = record("Bottom");
    actions.bAdd = record("Add");
    actions.bEdit = record("Edit");
    actions.bDelete = record("Delete");
    actions.bPrint = record("Print");
    actions.bExcel = record("Excel");
    if (lWithSelect) actions.bSelect = record("Select");
    // The window is the parent of the bar and deletes it, so the fixture keeps a plain pointer and
    // must not delete it.
    pBar = new BrowserToolBar(browserButtonFont(1920), &window);
    for (const auto& button : browserButtons(actions))
      pBar->addButton(button);
    window.resize(500, 60);
    window.show();
    // Waits until the window is really on screen, so that positions, grabs and clicks meet a bar
    // that has been laid out.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    return *pBar;
  }

  QWidget window;
  BrowserToolBar* pBar = nullptr;
  std::vector<std::string> aClicked;
};

TEST_F(ToolBarTest, buttonsAreThirtyTwoByFortyInOrderWithTooltipsAndGroupGaps) {
  const BrowserToolBar& bar = buildBar(true);
  // The flag tells that a group gap comes before the button. Four buttons of 32 end at 128, so Add
  // starts at 128 plus one gap, and Print, after seven buttons, at 224 plus two.
  const std::vector<std::pair<QString, bool>> expected = {
      {"Top", false},   {"Move Up", false}, {"Move Down", false}, {"Bottom", false},
      {"Add", true},    {"Edit", false},    {"Delete", false},    {"Print", true},
      {"Excel", false}, {"Select", true}};
  ASSERT_EQ(bar.buttons().size(), expected.size());
  EXPECT_EQ(bar.height(), 40);
  int nExpectedX = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const QToolButton* pButton = bar.buttons()[i];
    if (expected[i].second) nExpectedX += BrowserToolBar::kGroupGap;
    EXPECT_EQ(pButton->toolTip(), expected[i].first);
    EXPECT_EQ(pButton->geometry(), QRect(nExpectedX, 0, 32, 40)) << expected[i].first.toStdString();
    nExpectedX += 32;
  }
}

TEST_F(ToolBarTest, withoutSymbolFontAddAndDeleteShowCaptionsAndEditSelectAreDrawn) {
  // With the symbol font the buttons would show its characters instead, so the captions below can
  // only be checked where it is missing.
  if (SEGOEMDL2()) GTEST_SKIP() << "the symbol font is installed here";
  const BrowserToolBar& bar = buildBar(true);
  auto button = [&](const char* cName) { return bar.findChild<QToolButton*>(cName); };
  EXPECT_EQ(button("Add")->text(), "+");
  EXPECT_EQ(button("Delete")->text(), "X");
  // 18 is the button font height for the width of 1920 that the bar was built with.
  EXPECT_EQ(button("Add")->font().pixelSize(), 18);
  EXPECT_TRUE(button("Edit")->text().isEmpty());
  EXPECT_FALSE(button("Edit")->icon().isNull());

  const QImage select = button("Select")->grab().toImage();
  // The limits leave room for different shades of green, while white below has to match exactly.
  // White must cover more than half of the 32 by 40 button, that is more than 640 pixels.
  const int nGreen = countPixels(
      select, [](QColor c) { return c.green() > 100 && c.red() < 60 && c.blue() < 60; });
  const int nWhite = countPixels(
      select, [](QColor c) { return c.red() == 255 && c.green() == 255 && c.blue() == 255; });
  EXPECT_GT(nGreen, 40) << "a green check mark";
  EXPECT_GT(nWhite, 32 * 40 / 2) << "on a white ground";
}

TEST_F(ToolBarTest, clickingEachButtonRunsItsAction_andSelectIsLeftOutWithoutAnAction) {
  const BrowserToolBar& bar = buildBar(false);
  // Nine buttons and not ten: no select action was set, so its button is missing.
  ASSERT_EQ(bar.buttons().size(), 9u);
  std::vector<std::string> names;
  for (QToolButton* pButton : bar.buttons()) {
    QTest::mouseClick(pButton, Qt::LeftButton);
    names.push_back(pButton->objectName().toStdString());
  }
  // Equal lists mean that each click ran one action, once, and that it was the one belonging to
  // the button's name.
  EXPECT_EQ(aClicked, names);
}

}  // namespace
}  // namespace ws
