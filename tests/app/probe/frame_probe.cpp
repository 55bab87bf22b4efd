// Runs the program's start-up and shutdown around a MAIN chosen by the
// environment variable FRAME_PROBE_MODE, and prints "step NAME" as each step
// begins, so that tests can watch the whole run sequence from outside.

#include <QDialog>
#include <QTimer>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/run_sequence.h"
#include "core/call_frames.h"
#include "core/error_launch.h"
#include "core/process_state.h"
#include "core/quit_request.h"
#include "platform/event_guard.h"
#include "platform/modal_loop.h"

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
  say("main done");
}

}  // namespace

int main(int argc, char** argv) {
  ws::RunOptions options;
  options.fnMain = probeMain;
  options.fnStepStarted = [](std::string_view cStep) { say("step " + std::string(cStep)); };
  return ws::runSequence(argc, argv, options);
}
