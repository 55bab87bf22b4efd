#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace ws::e2e {

// Watches the program's modal windows from inside, as a user at the screen
// would: each time a new one is up it prints what the window shows to stdout
// (message boxes: caption and text; data browsers: title and every row of
// the grid, its cells after tabs; other dialogs: caption and buttons) and then answers it with a
// real key press: Return on a message box, Esc on a browser, and the
// button named by WSCHECK_E2E_CHOOSE (default "Quit") on any other dialog.
class WindowObserver : public QObject {
 public:
  explicit WindowObserver(QObject* pParent);

 private:
  void poll();
  void answer(QWidget& window);

  QTimer oPoll;
  QPointer<QWidget> pLast;
};

// Prints one line to stdout at once, so that a test reads it even when the
// process ends abruptly.
void say(const QString& cLine);

}  // namespace ws::e2e
