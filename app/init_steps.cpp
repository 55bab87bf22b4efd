#include "app/init_steps.h"

#include <cstdio>
#include <cstdlib>

#include "platform/display_probe.h"
#include "platform/gui_application.h"
#include "platform/program_file.h"
#include "platform/system_icon_size.h"
#include "runtime/process_state.h"
#include "runtime/quit_request.h"
#include "runtime/start_moment.h"

namespace ws {

void IMGTXTIO_INIT() {
  recordSystemIconSize();
}

void INITTIME() {
  recordStartMoment();
}

namespace {

// The toolkit could not open its display although the probe had found one:
// the same one line and exit code as when the probe finds none. Nothing the
// EXIT steps release exists yet, so the process ends at once.
[[noreturn]] void displayLostAtStart() {
  std::fprintf(stderr, "wscheck: %s\n",
               displayConnectionProblem(DisplayEnvironment::current()).c_str());
  std::fflush(stderr);
  std::_Exit(kNoDisplayExitCode);
}

}  // namespace

void GDIPLUSSTART() {
  // The toolkit aborts the process when it cannot open its display, so ask first.
  if (const auto cProblem = displayProblem(DisplayEnvironment::current())) {
    std::fprintf(stderr, "wscheck: %s\n", cProblem->c_str());
    ERRORLEVEL(kNoDisplayExitCode);
    requestQuit();
  }
  startGuiApplication(programFilePath(), displayLostAtStart);
}

}  // namespace ws
