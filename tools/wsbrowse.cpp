// wsbrowse FILE: the data browser on a saved JSON reply or any text file,
// titled with the file name, with sorting and incremental search. wsbrowse --screenshot OUT.png
// FILE renders the fitted window to a PNG instead and exits; it runs without a display too.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <string_view>

#include "browser/browser_dialog.h"
#include "browser/data_kind.h"
#include "browser/xbrowse.h"
#include "platform/event_guard.h"
#include "platform/program_command_line.h"
#include "ui/message_box.h"

namespace {

constexpr int kPollMs = 20;
constexpr qint64 kFocusWaitMs = 5000;

constexpr std::string_view kHelp =
    "Usage: wsbrowse FILE\n"
    "       wsbrowse --screenshot OUT.png FILE\n"
    "\n"
    "Opens the data browser on a saved JSON reply (or any text file), titled\n"
    "with the file name.\n"
    "\n"
    "Options:\n"
    "  --screenshot OUT.png  render the fitted window to a PNG file and exit;\n"
    "                        without a display it draws offscreen\n"
    "  --help                show this text and exit\n"
    "  --version             show the version and exit\n"
    "\n"
    "Exit status:\n"
    "  0   the window was closed, or the screenshot written\n"
    "  1   the file cannot be read, or the screenshot cannot be written\n"
    "  64  a wrong command line (one line says what is wrong)\n";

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

void leaveToTheExit(ws::BrowseData data) {
  [[maybe_unused]] static const ws::BrowseData* const pLeft = new ws::BrowseData(std::move(data));
}

}  // namespace

int main(int argc, char** argv) {
  const ws::ParsedCommandLine line = ws::readCommandLine({.cName = "wsbrowse",
                                                          .cHelp = kHelp,
                                                          .aOptions = {{"screenshot", true}},
                                                          .nMinOperands = 1,
                                                          .nMaxOperands = 1},
                                                         argc, argv);
  if (line.nExitNow) return *line.nExitNow;
  struct {
    std::string cFile;
    std::string cScreenshot;  // empty: browse interactively
  } args{line.aOperands.front(), line.value("screenshot").value_or("")};
  if (line.has("screenshot") && args.cScreenshot.empty())
    return ws::rejectCommandLine("wsbrowse", "--screenshot needs a file name");
  // A screenshot needs no display: without one, draw offscreen.
  if (!args.cScreenshot.empty() && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // The file is read and decoded while the toolkit starts: on a large reply
  // both take tens of milliseconds, and each can have a core.
  std::future<ws::FileBrowse> pending =
      std::async(std::launch::async, ws::browseFileData, args.cFile);
  QApplication app(argc, argv);

  ws::FileBrowse file = pending.get();
  if (!file.lShown) {
    std::fprintf(stderr, "wsbrowse: %s\n", file.cNotice.c_str());
    if (args.cScreenshot.empty()) ws::MSGALERT({ws::Value::string(file.cNotice)});
    return 1;
  }
  bool lSaved = false;
  if (!args.cScreenshot.empty()) shootWhenShown(QString::fromLocal8Bit(args.cScreenshot), lSaved);
  const std::string cTitle = std::filesystem::path(args.cFile).filename().string();
  ws::browseSavedReply(file.data, cTitle);
  // The data goes with the process: releasing a large tree block by block
  // would only hold up the exit.
  leaveToTheExit(std::move(file.data));
  if (!args.cScreenshot.empty() && !lSaved) {
    std::fprintf(stderr, "wsbrowse: cannot write %s\n", args.cScreenshot.c_str());
    return 1;
  }
  return 0;
}
