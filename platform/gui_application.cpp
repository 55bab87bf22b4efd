#include "platform/gui_application.h"

#include <QApplication>
#include <QThread>
#include <clocale>
#include <memory>

#include "platform/guarded_application.h"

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

}  // namespace

void startGuiApplication(const std::string& cProgramName) {
  GuiApplication& app = gui();
  if (app.pApplication || QCoreApplication::instance()) return;
  // The toolkit keeps references to the argument count and vector: they live
  // here for the whole process.
  app.cProgramName = cProgramName;
  app.nArgCount = 1;
  app.aArgs[0] = app.cProgramName.data();
  app.pApplication = std::make_unique<GuardedApplication>(app.nArgCount, app.aArgs);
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

}  // namespace ws
