// Runs the program's start-up and shutdown around a MAIN chosen by the
// environment variable FRAME_PROBE_MODE, and prints "step NAME" as each step
// begins, so that tests can watch the whole run sequence from outside.

#include <sys/resource.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QTimer>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "net/curl_handle.h"
#include "app/run_sequence.h"
#include "browser/xbrowse.h"
#include "platform/event_guard.h"
#include "platform/modal_loop.h"
#include "runtime/call_frames.h"
#include "runtime/error_launch.h"
#include "runtime/process_state.h"
#include "runtime/quit_request.h"
#include "values/value_map.h"
#include "app/tole_auto.h"
#include "net/transport_policy.h"

namespace {

void say(std::string_view cLine) {
  std::printf("%.*s\n", static_cast<int>(cLine.size()), cLine.data());
  std::fflush(stdout);
}

// A failure whose answer the record does not permit.
void failUnrecoverably() {
  ws::CallFrame oFrame("RAISER", "raiser.cpp", 40);
  ws::ERRORBLOCK(ws::makeBlock([](std::span<const ws::Value>) { return ws::Value::string("?"); }));
  ws::raiseError(ws::makeErrorRecord("PROBE", ws::kGenWrite, 1, "WRITE"));
}

volatile std::uintptr_t nBadAddress = 0;

void crash() {
  ws::CallFrame oFrame("CRASHER", "crasher.cpp", 50);
  *reinterpret_cast<volatile int*>(nBadAddress) = 1;
}

// Ends the process the way the error handler does, from an event handler of
// an open dialog.
void quitFromDialog() {
  QDialog dialog;
  QTimer::singleShot(0, &dialog, [] {
    ws::guardEvent([] {
      say("handler");
      ws::ERRORLEVEL(1);
      ws::requestQuit();
    });
  });
  ws::runModal(dialog);
  say("after dialog");
}

// Address space for this much more than the process holds now, so that a
// larger allocation fails for real. Sanitizer builds reserve address space of
// their own and cannot run under such a limit.
bool limitAddressSpace(std::size_t nHeadroom) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  (void)nHeadroom;
  return false;
#else
  std::FILE* pStatus = std::fopen("/proc/self/status", "r");
  if (!pStatus) return false;
  char cLine[256];
  unsigned long nKib = 0;
  while (std::fgets(cLine, sizeof cLine, pStatus))
    if (std::sscanf(cLine, "VmSize: %lu kB", &nKib) == 1) break;
  std::fclose(pStatus);
  const rlimit limit{nKib * 1024 + nHeadroom, RLIM_INFINITY};
  return nKib > 0 && setrlimit(RLIMIT_AS, &limit) == 0;
#endif
}

// Room for the toolkit's own threads and caches as they start, whatever the
// machine's load (a 48 MiB headroom let a thread fail to start now and
// then), and still less than the 96 MiB that each case's failing
// allocation needs.
constexpr std::size_t kHeadroom = 80u << 20;

void postKey(QWidget* pTarget, int nKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QCoreApplication::postEvent(pTarget, new QKeyEvent(QEvent::KeyPress, nKey, modifiers));
  QCoreApplication::postEvent(pTarget, new QKeyEvent(QEvent::KeyRelease, nKey, modifiers));
}

// The browse step of a query on a reply with one long text: copying its row
// needs more memory than is left.
void memoryInBrowser() {
  ws::CallFrame oFrame("RECUPERAINFOCURL", "frame_probe.cpp", 2);
  ws::Value hReply = ws::Value::map();
  hReply.mapRef().assign("status", ws::Value::string("ok"));
  hReply.mapRef().assign("note", ws::Value::string(std::string(96u << 20, 'x')));
  if (!limitAddressSpace(kHeadroom)) {
    say("no memory limit");
    return;
  }
  QTimer::singleShot(0, [] {
    QWidget* pGrid = QApplication::activeModalWidget()
                         ? QApplication::activeModalWidget()->findChild<QWidget*>("grid")
                         : nullptr;
    if (!pGrid) return;
    postKey(pGrid, Qt::Key_Down);
    postKey(pGrid, Qt::Key_C, Qt::ControlModifier);
  });
  ws::XBROWSE(hReply, std::string("USANDO LA CURL"));
  say("browser closed");
}

// An allocation of the toolkit's own that fails while it delivers an event,
// outside any handler of ours.
void memoryInToolkit() {
  if (!limitAddressSpace(kHeadroom)) {
    say("no memory limit");
    return;
  }
  QDialog dialog;
  QTimer::singleShot(0, &dialog, [] {
    const QByteArray aBlock(static_cast<qsizetype>(kHeadroom * 2), 'x');
    say(aBlock.isEmpty() ? "empty" : "allocated");
  });
  ws::runModal(dialog);
  say("after dialog");
}

// The transfer of an answer larger than the memory left, from the service
// the test started (FRAME_PROBE_URL), as each query makes it.
std::string answerUrl() {
  const char* pUrl = std::getenv("FRAME_PROBE_URL");
  return pUrl ? pUrl : "";
}

void memoryInCurlTransfer() {
  ws::CallFrame oFrame("RECUPERAINFOCURL", "frame_probe.cpp", 3);
  ws::CurlHandle HCURL;
  HCURL.setUrl(answerUrl());
  HCURL.setupDownloadBuffer();
  HCURL.followTransportPolicy(ws::transportPolicy());
  if (!limitAddressSpace(kHeadroom)) {
    say("no memory limit");
    return;
  }
  say("perform ended with " + std::to_string(HCURL.perform()));
}

void memoryInObjectTransfer() {
  ws::CallFrame oFrame("RECUPERAINFO", "frame_probe.cpp", 4);
  ws::Value uHttp = ws::CREATEOBJECT("MSXML2.XMLHTTP");
  auto& oHttp = dynamic_cast<ws::win_oleAuto&>(uHttp.objectRef());
  const ws::Value aOpen[] = {ws::Value::string("POST"), ws::Value::string(answerUrl()),
                             ws::Value::logical(false)};
  oHttp.call("OPEN", aOpen);
  if (!limitAddressSpace(kHeadroom)) {
    say("no memory limit");
    return;
  }
  const ws::Value aBody[] = {ws::Value::string("{}")};
  oHttp.call("SEND", aBody);
  say("send returned");
}

void probeMain(const std::vector<std::string>& aArgs) {
  ws::CallFrame oFrame("MAIN", "frame_probe.cpp", 1);
  std::string cArgs = "main args:";
  for (const std::string& cArg : aArgs)
    cArgs += " [" + cArg + "]";
  say(cArgs);
  const char* cMode = std::getenv("FRAME_PROBE_MODE");
  const std::string_view cChosen = cMode ? cMode : "";
  if (cChosen == "unrecoverable") failUnrecoverably();
  if (cChosen == "crash") crash();
  if (cChosen == "quit-in-dialog") quitFromDialog();
  if (cChosen == "exception") throw std::runtime_error("probe failure");
  if (cChosen == "memory-in-browser") memoryInBrowser();
  if (cChosen == "memory-in-toolkit") memoryInToolkit();
  if (cChosen == "memory-in-curl-transfer") memoryInCurlTransfer();
  if (cChosen == "memory-in-object-transfer") memoryInObjectTransfer();
  say("main done");
}

}  // namespace

int main(int argc, char** argv) {
  ws::RunOptions options;
  options.fnMain = probeMain;
  options.fnStepStarted = [](std::string_view cStep) { say("step " + std::string(cStep)); };
  return ws::runSequence(argc, argv, options);
}
