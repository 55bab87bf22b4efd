// wscheck as built for the end-to-end tests: the same start-up, MAIN, queries
// and shutdown, with its endpoint and probe host on loopback, and a window
// observer that reports what the program shows and closes it as a user
// would. It prints "step NAME" as each start-up and shutdown step begins.
// WSCHECK_E2E_FAULT=responsetext breaks the request object after its send.

#include <QApplication>
#include <cstdlib>
#include <string_view>

#include "app/command_line.h"
#include "app/run_sequence.h"
#include "tests/e2e/program/reply_text_fault.h"
#include "tests/e2e/program/window_observer.h"

int main(int argc, char** argv) {
  if (const auto nExit =
          ws::readCommandLine(ws::wscheckSynopsis("wscheck_e2e"), argc, argv).nExitNow)
    return *nExit;
  ws::RunOptions options;
  options.fnStepStarted = [](std::string_view cStep) {
    ws::e2e::say("step " + QString::fromUtf8(cStep.data(), static_cast<qsizetype>(cStep.size())));
    // The application object exists from here on.
    if (cStep != "MAIN") return;
    new ws::e2e::WindowObserver(qApp);
    const char* cFault = std::getenv("WSCHECK_E2E_FAULT");
    if (cFault && std::string_view(cFault) == "responsetext")
      ws::e2e::breakReplyTextOfRequestObject();
  };
  return ws::runSequence(argc, argv, options);
}
