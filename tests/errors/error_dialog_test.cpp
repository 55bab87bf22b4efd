/*
 * Checks the error dialog in two ways. The layout, message and picture tests build an ErrorDialog
 * directly and inspect its child widgets, found by object name, without opening it. The choice,
 * key and file tests go through runWith, which opens the dialog modally with showErrorDialog and
 * acts on it from a timer, since that call blocks until the dialog closes. The result is true for
 * Retry, false for Default and empty for Quit.
 */
#include "errors/error_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <functional>

#include "errors/error_logo.h"
#include "runtime/process_state.h"

namespace ws {
namespace {

// The two flags decide which choice buttons exist besides Quit; the rest is the same for each test
// unless it changes the copy.
ErrorDialogContent content(bool lRetry, bool lDefault) {
  return {
      lRetry,
      lDefault,
      "   Error description: Error BASE/1003  Variable does not exist: NCOUNT\r\n",
      {"   Called from: query.cpp => RECUPERAINFO( 42 )", "   Called from: main.cpp => MAIN( 10 )"},
      "./",
      "error.log"};
}

QPushButton* button(QWidget& dialog, const char* cName) {
  return dialog.findChild<QPushButton*>(cName);
}

// Quit alone stands in the middle of the 450-pixel width: (450 - 60) / 2 = 195. It moves to 82
// when one other button joins it and returns to 195 between two. Quit is the default button with
// one or three buttons, but not with two.
TEST(ErrorDialogLayout, choiceButtonsStandWhereTheirCountPutsThem) {
  const struct {
    bool lRetry;
    bool lDefault;
    int nRetryLeft;  // -1: not shown
    int nQuitLeft;
    int nDefaultLeft;
    bool lQuitDefault;
  } aCases[] = {
      {false, false, -1, 195, -1, true},
      {true, false, 307, 82, -1, false},
      {false, true, -1, 82, 300, false},
      {true, true, 45, 195, 345, true},
  };
  const QImage logo = makeErrorLogo();
  for (const auto& c : aCases) {
    ErrorDialog dialog(content(c.lRetry, c.lDefault), logo);
    const auto expectButton = [&](const char* cName, int nLeft, const char* cCaption) {
      QPushButton* pButton = button(dialog, cName);
      // A button that isn't offered must not exist at all, not merely be hidden.
      if (nLeft < 0) {
        EXPECT_EQ(pButton, nullptr) << cName;
        return;
      }
      // A fatal failure leaves only this lambda; the checks after the call still run.
      ASSERT_NE(pButton, nullptr) << cName;
      EXPECT_EQ(pButton->geometry(), QRect(nLeft, 316, 60, 22)) << cName;
      EXPECT_EQ(pButton->text(), cCaption);
    };
    expectButton("retryButton", c.nRetryLeft, "&Retry");
    expectButton("quitButton", c.nQuitLeft, "&Quit");
    expectButton("defaultButton", c.nDefaultLeft, "&Default");
    EXPECT_EQ(button(dialog, "quitButton")->isDefault(), c.lQuitDefault);
    for (QPushButton* pButton : dialog.findChildren<QPushButton*>())
      EXPECT_TRUE(pButton == button(dialog, "quitButton") || !pButton->isDefault());
  }
}

TEST(ErrorDialogLayout, windowLabelsListAndFileButtonAsLaidOut) {
  const QImage logo = makeErrorLogo();
  ErrorDialog dialog(content(false, false), logo);
  EXPECT_EQ(dialog.windowTitle(), "Kestrel for Bittern");
  EXPECT_EQ(dialog.size(), QSize(450, 350));
  EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());  // not resizable

  auto* pMessage = dialog.findChild<QLabel*>("messageLabel");
  // QRect takes both corners as inclusive, so this label is 232 by 44 pixels.
  EXPECT_EQ(pMessage->geometry(), QRect(QPoint(104, 6), QPoint(335, 49)));
  EXPECT_EQ(pMessage->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);

  auto* pCaption = dialog.findChild<QLabel*>("stackCaption");
  EXPECT_EQ(pCaption->pos(), QPoint(12, 48));
  EXPECT_EQ(pCaption->text(), "&Stack List");

  auto* pList = dialog.findChild<QListWidget*>("stackList");
  EXPECT_EQ(pList->geometry(), QRect(6, 66, 440, 246));
  // Fatal, because item(0) below would be null in an empty list.
  ASSERT_EQ(pList->count(), 2);
  EXPECT_EQ(pList->item(0)->text(), "   Called from: query.cpp => RECUPERAINFO( 42 )");
  EXPECT_EQ(pList->currentRow(), 0);
  EXPECT_TRUE(pList->item(0)->isSelected());
  EXPECT_EQ(pList->selectionMode(), QAbstractItemView::SingleSelection);

  QPushButton* pFile = button(dialog, "fileButton");
  EXPECT_EQ(pFile->geometry(), QRect(350, 42, 92, 20));
  EXPECT_EQ(pFile->text(), "See error.log file");

  // The fixed button sizes hold their captions in the dialog's font.
  for (const QPushButton* pButton : dialog.findChildren<QPushButton*>()) {
    // The mnemonic mark takes no room on screen, so it is left out of the measured width.
    const int nCaption = pButton->fontMetrics().horizontalAdvance(pButton->text().remove('&'));
    EXPECT_LT(nCaption, pButton->width()) << pButton->text().toStdString();
  }
  EXPECT_GE(pCaption->width(), pCaption->fontMetrics().horizontalAdvance("Stack List"));
}

TEST(ErrorDialogMessage, showsTheProgramsTextAndAmpersands) {
  const QImage logo = makeErrorLogo();
  ErrorDialogContent shown = content(false, false);
  // The literal is split before the "a" because a hex escape takes in all hex digits that follow
  // it, and "a" is one.
  shown.cDescriptionLine =
      "   Error description: Caf\xC3\xA9 & Pe\xC3\xB1"
      "a \xE2\x82\xAC\r\n";
  ErrorDialog dialog(shown, logo);
  auto* pMessage = dialog.findChild<QLabel*>("messageLabel");
  // The closing line end is cut off, while the leading blanks stay.
  EXPECT_EQ(pMessage->text(), QString::fromUtf8("   Error description: Caf\xC3\xA9 & Pe\xC3\xB1"
                                                "a \xE2\x82\xAC"));
  // Bytes that are not UTF-8 read as Windows-1252.
  shown.cDescriptionLine = "   Error description: Caf\xE9 \x80\r\n";
  // In Windows-1252, E9 is é and 80 is the euro sign.
  ErrorDialog other(shown, logo);
  EXPECT_EQ(other.findChild<QLabel*>("messageLabel")->text(),
            QString::fromUtf8("   Error description: Caf\xC3\xA9 \xE2\x82\xAC"));
  EXPECT_EQ(pMessage->textFormat(), Qt::PlainText);
  // A QLabel with a buddy would take the ampersand as a mnemonic mark and not show it.
  EXPECT_EQ(pMessage->buddy(), nullptr);
}

TEST(ErrorDialogPicture, logoIsDrawnAtSixSixOfTheClientArea) {
  const QImage logo = makeErrorLogo();
  EXPECT_EQ(logo.size(), QSize(32, 32));
  EXPECT_EQ(logo.format(), QImage::Format_Indexed8);
  EXPECT_EQ(logo.colorCount(), 256);

  ErrorDialog dialog(content(false, false), logo);
  // Both images are brought to the same format, so that the comparison is between colours and not
  // palette indexes.
  const QImage picture = dialog.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QImage expected = logo.convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(picture.copy(6, 6, 32, 32), expected);
  // The pixel diagonally before the corner differs from the logo's first pixel, which would catch
  // a logo drawn one pixel too early.
  EXPECT_NE(picture.pixel(5, 5), expected.pixel(0, 0));
}

// Runs the dialog modally, acting on it from a timer once it is open.
std::optional<bool> runWith(const ErrorDialogContent& shown,
                            const std::function<void(QWidget&)>& fnAct) {
  const QImage logo = makeErrorLogo();
  bool lSawLoopFlag = false;
  bool lSawRunning = false;
  // Queued before the dialog opens; it fires once the dialog's own event loop runs.
  QTimer::singleShot(0, [&] {
    QWidget* pDialog = QApplication::activeModalWidget();
    // With no modal window both flags stay false, and the checks after the call report it.
    if (!pDialog) return;
    EXPECT_TRUE(QTest::qWaitForWindowActive(pDialog));
    lSawLoopFlag = LWRUNNING();
    lSawRunning = errorDialogRunning();
    fnAct(*pDialog);
    // An action that leaves the dialog open would keep showErrorDialog from returning, so Escape
    // ends it, which reads as Quit.
    if (pDialog->isVisible()) QTest::keyClick(pDialog, Qt::Key_Escape);
  });
  const std::optional<bool> lChoice = showErrorDialog(shown, logo);
  EXPECT_TRUE(lSawLoopFlag);
  EXPECT_TRUE(lSawRunning);
  EXPECT_FALSE(errorDialogRunning());
  return lChoice;
}

TEST(ErrorDialogChoice, eachWayOfClosingGivesItsChoice) {
  const struct {
    const char* cName;
    std::function<void(QWidget&)> fnAct;
    std::optional<bool> lExpected;
  } aCases[] = {
      {"retry", [](QWidget& d) { QTest::mouseClick(button(d, "retryButton"), Qt::LeftButton); },
       true},
      {"default", [](QWidget& d) { QTest::mouseClick(button(d, "defaultButton"), Qt::LeftButton); },
       false},
      {"quit", [](QWidget& d) { QTest::mouseClick(button(d, "quitButton"), Qt::LeftButton); },
       std::nullopt},
      {"alt+d",  // a mnemonic presses its button briefly, then clicks
       [](QWidget& d) {
         QTest::keyClick(&d, Qt::Key_D, Qt::AltModifier);
         // Without this wait runWith would find the dialog still open and send Escape, and the
         // choice would be empty instead of false.
         EXPECT_TRUE(QTest::qWaitFor([&] { return !d.isVisible(); }, 2000));
       },
       false},
      {"enter on the default Quit", [](QWidget& d) { QTest::keyClick(&d, Qt::Key_Return); },
       std::nullopt},
      {"escape", [](QWidget& d) { QTest::keyClick(&d, Qt::Key_Escape); }, std::nullopt},
      {"close box", [](QWidget& d) { d.close(); }, std::nullopt},
  };
  // All three buttons are shown, the layout in which Quit is the default, so Return chooses Quit.
  for (const auto& c : aCases)
    EXPECT_EQ(runWith(content(true, true), c.fnAct), c.lExpected) << c.cName;
}

TEST(ErrorDialogChoice, enterWithNoDefaultPushButtonLeavesTheDialogOpen) {
  bool lStillOpen = false;
  // Retry and Quit without Default is a layout with no default button. The empty choice checked
  // below comes from the Escape that runWith sends afterwards.
  const auto lChoice = runWith(content(true, false), [&](QWidget& d) {
    QTest::keyClick(&d, Qt::Key_Return);
    lStillOpen = d.isVisible();
  });
  EXPECT_TRUE(lStillOpen);
  EXPECT_EQ(lChoice, std::nullopt);
}

TEST(ErrorDialogKeys, altSMovesTheFocusToTheStackList) {
  QString cFocus;
  runWith(content(false, false), [&](QWidget& d) {
    // The focus starts away from the list, so finding it there proves that the key moved it.
    button(d, "quitButton")->setFocus();
    QTest::keyClick(&d, Qt::Key_S, Qt::AltModifier);
    if (QWidget* pFocus = QApplication::focusWidget()) cFocus = pFocus->objectName();
  });
  EXPECT_EQ(cFocus, "stackList");
}

// Records the files that the desktop was asked to open.
class ViewerWatch : public QObject {
  Q_OBJECT
 public:
  QStringList aOpened;
 public slots:
  void open(const QUrl& url) { aOpened << url.toLocalFile(); }
};

TEST(ErrorDialogFile, fileButtonOpensTheReportEachTimeAndTheDialogStaysOpen) {
  ViewerWatch viewer;
  // File links now go to the watcher's slot, looked up by name, and no real viewer starts. The
  // handler is removed again before the watcher is destroyed.
  QDesktopServices::setUrlHandler("file", &viewer, "open");
  bool lStillOpen = false;
  ErrorDialogContent shown = content(false, false);
  shown.cReportFolder = "/tmp/reports/";
  shown.cReportFileName = "run 1.log";
  runWith(shown, [&](QWidget& d) {
    EXPECT_EQ(button(d, "fileButton")->text(), "See run 1.log file");
    QTest::mouseClick(button(d, "fileButton"), Qt::LeftButton);
    QTest::mouseClick(button(d, "fileButton"), Qt::LeftButton);
    lStillOpen = d.isVisible();
  });
  QDesktopServices::unsetUrlHandler("file");
  EXPECT_TRUE(lStillOpen);
  // Folder and file name are joined as given, the blank in the name survives, and the second click
  // opens the file again.
  EXPECT_EQ(viewer.aOpened, QStringList({"/tmp/reports/run 1.log", "/tmp/reports/run 1.log"}));
}

}  // namespace
}  // namespace ws

#include "error_dialog_test.moc"
