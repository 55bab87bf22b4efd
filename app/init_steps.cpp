#include "app/init_steps.h"

#include <cstdio>

#include "core/process_state.h"
#include "core/quit_request.h"
#include "core/start_moment.h"
#include "platform/display_probe.h"
#include "platform/gui_application.h"
#include "platform/program_file.h"
#include "platform/system_icon_size.h"

namespace ws {

void IMGTXTIO_INIT() {
  recordSystemIconSize();
}

void INITTIME() {
  recordStartMoment();
}

void GDIPLUSSTART() {
  // The toolkit aborts the process when it cannot open its display, so ask first.
  if (const auto cProblem = displayProblem(DisplayEnvironment::current())) {
    std::fprintf(stderr, "wscheck: %s\n", cProblem->c_str());
    ERRORLEVEL(kNoDisplayExitCode);
    requestQuit();
  }
  startGuiApplication(programFilePath());
}

}  // namespace ws
