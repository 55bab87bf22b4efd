/*
 * Answers the program's modal windows from within its own event loop. A timer calls poll, which
 * notices a newly active modal window and queues answer for it; answer prints the contents through
 * say and then sends the key that closes it. The printing comes first because the window may be
 * gone after the key.
 */
#include "tests/e2e/program/window_observer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <cstdio>
#include <cstdlib>

#include "browser/browser_dialog.h"
#include "tests/support/xbrowse_window_fixture.h"

namespace ws::e2e {

namespace {

constexpr int kPollMs = 20;

// Keys go to the widget that holds the focus inside the window, or to the window itself when none
// does.
QWidget& focusOf(QWidget& window) {
  QWidget* pFocus = window.focusWidget();
  return pFocus ? *pFocus : window;
}

void describeBrowser(QWidget& window) {
  const test::WindowState state = test::stateOf(window);
  say("browser " + state.cTitle);
  for (const std::vector<std::string>& aRow : state.aRows) {
    // One line a row: cells after tabs, line ends in a cell as spaces.
    QString cLine = "row";
    for (const std::string& cCell : aRow)
      cLine += "\t" + QString::fromStdString(cCell).replace('\n', ' ').remove('\r');
    say(cLine);
  }
}

QString chosenButton() {
  const char* cChoice = std::getenv("WSCHECK_E2E_CHOOSE");
  return cChoice ? QString::fromUtf8(cChoice) : QStringLiteral("Quit");
}

}  // namespace

void say(const QString& cLine) {
  std::fputs(cLine.toUtf8().append('\n').constData(), stdout);
  std::fflush(stdout);
}

WindowObserver::WindowObserver(QObject* pParent) : QObject(pParent) {
  oPoll.setInterval(kPollMs);
  connect(&oPoll, &QTimer::timeout, this, [this] { poll(); });
  oPoll.start();
}

void WindowObserver::poll() {
  QWidget* pActive = QApplication::activeModalWidget();
  // pLast keeps a window from being answered twice. As a QPointer it turns null when that window
  // is destroyed, so a later window at the same address still counts as new.
  if (!pActive || !pActive->isVisible() || pActive == pLast) return;
  pLast = pActive;
  // The answer may open a window of its own, whose loop runs inside it; it
  // runs queued so that polling goes on meanwhile.
  QMetaObject::invokeMethod(
      this,
      [this, pWindow = QPointer<QWidget>(pActive)] {
        // The window may be destroyed between queueing and this call; the pointer is then null.
        if (pWindow) answer(*pWindow);
      },
      Qt::QueuedConnection);
}

void WindowObserver::answer(QWidget& window) {
  QApplication::processEvents();
  if (auto* pBox = qobject_cast<QMessageBox*>(&window)) {
    say("message " + pBox->windowTitle() + ": " + pBox->text());
    QTest::keyClick(&focusOf(window), Qt::Key_Return);
    return;
  }
  if (qobject_cast<BrowserDialog*>(&window)) {
    describeBrowser(window);
    QTest::keyClick(&focusOf(window), Qt::Key_Escape);
    return;
  }
  say(QStringLiteral("dialog %1 %2").arg(window.metaObject()->className(), window.windowTitle()));
  QAbstractButton* pChosen = nullptr;
  for (QAbstractButton* pButton : window.findChildren<QAbstractButton*>()) {
    if (!pButton->isVisible()) continue;
    // The mnemonic mark goes, so "&Quit" is printed as "Quit" and matches the choice "Quit".
    const QString cCaption = pButton->text().remove('&');
    say("button " + cCaption);
    if (cCaption == chosenButton()) pChosen = pButton;
  }
  if (pChosen) {
    // Space presses the focused button, whichever button is the dialog's default.
    pChosen->setFocus();
    QTest::keyClick(pChosen, Qt::Key_Space);
  } else {
    QTest::keyClick(&focusOf(window), Qt::Key_Escape);
  }
}

}  // namespace ws::e2e
