// wsbrowse FILE: the data browser on a saved JSON reply or any text file,
// titled with the file name. wsbrowse --screenshot OUT.png FILE renders the
// fitted window to a PNG instead and exits; it runs without a display too.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "browser/browser_dialog.h"
#include "browser/data_kind.h"
#include "browser/xbrowse.h"
#include "platform/event_guard.h"
#include "ui/message_box.h"

namespace {

constexpr int kPollMs = 20;
constexpr qint64 kFocusWaitMs = 5000;

struct Arguments {
  std::string cFile;
  std::string cScreenshot;  // empty: browse interactively
  bool lValid = false;
};

Arguments parseArguments(int argc, char** argv) {
  Arguments args;
  if (argc == 2 && std::string(argv[1]).rfind("--", 0) != 0) {
    args.cFile = argv[1];
    args.lValid = true;
  } else if (argc == 4 && std::string(argv[1]) == "--screenshot") {
    args.cScreenshot = argv[2];
    args.cFile = argv[3];
    args.lValid = true;
  }
  return args;
}

// Whether the window is on screen and active with the focus in it, so that
// the grid draws itself focused. A window manager that never gives the focus
// is waited for only so long.
bool readyToShoot(const ws::BrowserDialog& dialog, const QElapsedTimer& waited) {
  const QWindow* pWindow = dialog.windowHandle();
  const bool lExposed = pWindow && pWindow->isExposed();
  const bool lFocused = dialog.isActiveWindow() && QApplication::focusWidget() &&
                        dialog.isAncestorOf(QApplication::focusWidget());
  return lExposed && (lFocused || waited.elapsed() > kFocusWaitMs);
}

// Grabs the browser window once it has been fitted, shown and focused,
// saves it and closes it.
void shootWhenShown(const QString& cOut, bool& lSaved) {
  auto* pPoll = new QTimer(qApp);
  auto waited = std::make_shared<QElapsedTimer>();
  QObject::connect(pPoll, &QTimer::timeout, pPoll, [pPoll, cOut, &lSaved, waited] {
    ws::guardEvent([&] {
      auto* pDialog = qobject_cast<ws::BrowserDialog*>(QApplication::activeModalWidget());
      if (!pDialog || !pDialog->started()) return;
      if (!waited->isValid()) waited->start();
      if (!readyToShoot(*pDialog, *waited)) return;
      pPoll->stop();
      QApplication::processEvents();
      lSaved = pDialog->grab().save(cOut, "PNG");
      pDialog->bValid = {};
      pDialog->reject();
    });
  });
  pPoll->start(kPollMs);
}

}  // namespace

int main(int argc, char** argv) {
  const Arguments args = parseArguments(argc, argv);
  if (!args.lValid) {
    std::fprintf(stderr, "usage: wsbrowse FILE\n       wsbrowse --screenshot OUT.png FILE\n");
    return 2;
  }
  // A screenshot needs no display: without one, draw offscreen.
  if (!args.cScreenshot.empty() && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);

  const ws::FileBrowse file = ws::browseFileData(args.cFile);
  if (!file.lShown) {
    std::fprintf(stderr, "wsbrowse: %s\n", file.cNotice.c_str());
    if (args.cScreenshot.empty()) ws::MSGALERT({ws::Value::string(file.cNotice)});
    return 1;
  }
  bool lSaved = false;
  if (!args.cScreenshot.empty()) shootWhenShown(QString::fromLocal8Bit(args.cScreenshot), lSaved);
  const std::string cTitle = std::filesystem::path(args.cFile).filename().string();
  ws::XBROWSE(file.data.uData, cTitle, false, {}, ws::Value(), {}, true, std::nullopt, {},
              std::nullopt, false, file.data.lAutoFit);
  if (!args.cScreenshot.empty() && !lSaved) {
    std::fprintf(stderr, "wsbrowse: cannot write %s\n", args.cScreenshot.c_str());
    return 1;
  }
  return 0;
}
