#pragma once

#include <QApplication>

namespace ws {

// The application object of the program: every event it delivers runs as an
// event guard's body does, so that an exception thrown while Qt handles an
// event (an allocation that fails inside the toolkit's own code, or in a
// handler of ours that has no guard) ends the innermost loop and travels on
// from where that loop was started, instead of crossing Qt's event loop,
// which would end the process.
class GuardedApplication : public QApplication {
 public:
  GuardedApplication(int& nArgCount, char** aArgs) : QApplication(nArgCount, aArgs) {}

  bool notify(QObject* pReceiver, QEvent* event) override;
};

}  // namespace ws
