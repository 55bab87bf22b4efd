#include "platform/gui_application.h"

#include <QApplication>
#include <QThread>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "platform/guarded_application.h"
#include "platform/held_stderr.h"
#include "runtime/module_statics.h"

namespace ws {

namespace {

struct GuiApplication {
  std::string cProgramName;
  int nArgCount = 1;
  char* aArgs[2] = {nullptr, nullptr};
  std::unique_ptr<QApplication> pApplication;
  bool lReleaseWanted = false;
};

GuiApplication& gui() {
  static GuiApplication application;
  return application;
}

// What the toolkit's start is watched with.
struct StartWatch {
  GuiStartFailure fnFailed = nullptr;
  HeldStderr* pHeld = nullptr;
  QtMessageHandler fnPrevious = nullptr;
};
StartWatch watch;

// While the toolkit starts, its fatal message (no platform it could open)
// ends the process through the start-failure call instead of abort().
void startMessages(QtMsgType eType, const QMessageLogContext& context, const QString& cText) {
  if (eType == QtFatalMsg && watch.fnFailed) {
    if (watch.pHeld) watch.pHeld->discard();
    std::exchange(watch.fnFailed, nullptr)();
    std::_Exit(1);  // the call must not return: the toolkit cannot go on
  }
  if (watch.fnPrevious) {
    watch.fnPrevious(eType, context, cText);
  } else {
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(eType, context, cText)));
  }
}

// Watches the toolkit's start for as long as it lives.
class WatchedStart {
 public:
  WatchedStart(GuiStartFailure fnFailed, HeldStderr& held) {
    watch.fnFailed = fnFailed;
    watch.pHeld = &held;
    watch.fnPrevious = qInstallMessageHandler(startMessages);
  }
  ~WatchedStart() {
    qInstallMessageHandler(watch.fnPrevious);
    watch = {};
  }
  WatchedStart(const WatchedStart&) = delete;
  WatchedStart& operator=(const WatchedStart&) = delete;
};

}  // namespace

void startGuiApplication(const std::string& cProgramName, GuiStartFailure fnFailed) {
  GuiApplication& app = gui();
  if (app.pApplication || QCoreApplication::instance()) return;
  // The toolkit keeps references to the argument count and vector: they live
  // here for the whole process.
  app.cProgramName = cProgramName;
  app.nArgCount = 1;
  app.aArgs[0] = app.cProgramName.data();
  {
    HeldStderr held;
    {
      const WatchedStart watched(fnFailed, held);
      app.pApplication = std::make_unique<GuardedApplication>(app.nArgCount, app.aArgs);
    }
    held.release();
  }
  app.lReleaseWanted = false;
  // The toolkit adopts the user's locale; numbers in C library texts keep
  // the program's fixed form.
  std::setlocale(LC_NUMERIC, "C");
}

void releaseGuiApplication() {
  GuiApplication& app = gui();
  if (!app.pApplication) return;
  if (QThread::currentThread()->loopLevel() > 0) {
    app.lReleaseWanted = true;
    return;
  }
  app.pApplication.reset();
}

void finishGuiApplicationRelease() {
  GuiApplication& app = gui();
  if (app.lReleaseWanted && QThread::currentThread()->loopLevel() == 0) {
    app.lReleaseWanted = false;
    app.pApplication.reset();
  }
}

bool guiApplicationRunning() {
  return static_cast<bool>(gui().pApplication);
}

namespace {
// This module's process-wide state, as the error report counts it: the application object.
[[maybe_unused]] const int nStaticsJoined = joinModuleStatics(1);
}  // namespace

}  // namespace ws
