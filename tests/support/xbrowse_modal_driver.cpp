#include "tests/support/xbrowse_modal_driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "platform/modal_loop.h"

namespace ws::test {

namespace {

constexpr int kPollMs = 10;

QWidget* focusTarget(QWidget& window) {
  QWidget* pFocus = window.focusWidget();
  return pFocus ? pFocus : &window;
}

SeenWindow record(QWidget& window) {
  SeenWindow seen;
  seen.cClass = QString::fromLatin1(window.metaObject()->className());
  // The title as the window system shows it, modified mark handled.
  seen.cTitle = window.windowHandle() ? window.windowHandle()->title() : window.windowTitle();
  if (auto* pBox = qobject_cast<QMessageBox*>(&window)) seen.cText = pBox->text();
  return seen;
}

}  // namespace

std::vector<SeenWindow> driveModals(const std::function<void()>& open, std::vector<Step> aSteps) {
  std::vector<SeenWindow> aSeen;
  QPointer<QWidget> pLast;
  QPointer<QWidget> pCandidate;
  bool lHadLast = false;
  std::size_t nNext = 0;
  QTimer poll;
  poll.setInterval(kPollMs);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* pActive = QApplication::activeModalWidget();
    if (!pActive || !pActive->isVisible() || (lHadLast && pLast == pActive)) {
      pCandidate = nullptr;
      return;
    }
    // A window counts once it is still the active one at the next poll: while
    // a closed window's loop winds down, the window beneath it is active for a
    // moment before the next window opens.
    if (pCandidate != pActive) {
      pCandidate = pActive;
      return;
    }
    pCandidate = nullptr;
    pLast = pActive;
    lHadLast = true;
    aSeen.push_back(record(*pActive));
    // A step may open a window of its own, whose loop runs inside the step;
    // it runs queued so that this poll can go on meanwhile.
    Step step = nNext < aSteps.size() ? aSteps[nNext++] : Step([](QWidget& window) {
      if (auto* pDialog = qobject_cast<QDialog*>(&window)) pDialog->reject();
    });
    QMetaObject::invokeMethod(
        qApp,
        [step, pWindow = QPointer<QWidget>(pActive)] {
          if (pWindow) step(*pWindow);
        },
        Qt::QueuedConnection);
  });
  QTimer rescue;
  rescue.setSingleShot(true);
  rescue.setInterval(kRescueMs);
  QObject::connect(&rescue, &QTimer::timeout, [] { endAllModalLoops(); });
  poll.start();
  rescue.start();
  open();
  return aSeen;
}

Step typeAndEnter(const QString& cText) {
  return [cText](QWidget& window) {
    QWidget* pTarget = focusTarget(window);
    for (const QChar cChar : cText) {
      // QTest knows the keys of ASCII only; other characters come as text.
      if (cChar.unicode() < 0x80)
        QTest::keyClick(pTarget, cChar.toLatin1());
      else
        QTest::sendKeyEvent(QTest::Click, pTarget, Qt::Key_unknown, QString(cChar), Qt::NoModifier);
    }
    QTest::keyClick(pTarget, Qt::Key_Return);
  };
}

Step pressKey(Qt::Key nKey, Qt::KeyboardModifiers nMods) {
  return [nKey, nMods](QWidget& window) { QTest::keyClick(focusTarget(window), nKey, nMods); };
}

Step keySequence(std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> aKeys) {
  return [aKeys](QWidget& window) {
    for (const auto& [nKey, nMods] : aKeys)
      QTest::keyClick(focusTarget(window), nKey, nMods);
  };
}

Step clickButton(const QString& cText) {
  return [cText](QWidget& window) {
    for (QAbstractButton* pButton : window.findChildren<QAbstractButton*>()) {
      if (pButton->text() == cText) {
        QTest::mouseClick(pButton, Qt::LeftButton);
        return;
      }
    }
  };
}

}  // namespace ws::test
