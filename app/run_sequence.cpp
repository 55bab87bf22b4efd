#include "app/run_sequence.h"

#include <clocale>
#include <exception>
#include <new>

#include "app/command_line.h"
#include "app/exit_steps.h"
#include "app/init_steps.h"
#include "app/instance_guard.h"
#include "app/main_procedure.h"
#include "errors/error_sys.h"
#include "platform/crash_filter.h"
#include "platform/gui_application.h"
#include "platform/program_file.h"
#include "runtime/error_launch.h"
#include "runtime/internal_error_log.h"
#include "runtime/process_state.h"
#include "runtime/protected_section.h"
#include "runtime/quit_request.h"
#include "runtime/start_moment.h"

namespace ws {

namespace {

struct Step {
  std::string_view cName;
  void (*fnRun)();
};

constexpr Step kInitSteps[] = {
    {"IMGTXTIO_INIT", IMGTXTIO_INIT},
    {"INITTIME", INITTIME},
    {"GDIPLUSSTART", GDIPLUSSTART},
    {"CHECKEXEMUTEX", CHECKEXEMUTEX},
};

constexpr Step kExitSteps[] = {
    {"EXIT_TWINDOW", EXIT_TWINDOW},   {"EXITIMAGE", EXITIMAGE},
    {"PDMENU_EXIT", PDMENU_EXIT},     {"GDIPLUSEND", GDIPLUSEND},
    {"EXIT_DOSTOKTL", EXIT_DOSTOKTL}, {"CHMEXIT", CHMEXIT},
    {"CLOSEEXEMUTEX", CLOSEEXEMUTEX}, {"EXITTREEITEM", EXITTREEITEM},
};

class StepRunner {
 public:
  explicit StepRunner(const RunOptions& options) : options(options) {}

  void announce(std::string_view cStep) const {
    if (options.fnStepStarted) options.fnStepStarted(cStep);
  }
  void run(const Step& step) const {
    announce(step.cName);
    step.fnRun();
  }

 private:
  const RunOptions& options;
};

// Numbers and texts of the C library in the program's fixed forms.
void setRuntimeDefaults() {
  std::setlocale(LC_ALL, "C");
}

// Every piece of process-wide state starts from its initial value.
void initialiseStaticState(const StepRunner& steps) {
  ERRORLEVEL(0);
  NETERR(false);
  LWRUNNING(false);
  clearQuitState();
  clearErrorBlock();
  setStartMoment({});
  setExitSteps([&steps] {
    for (const Step& step : kExitSteps)
      steps.run(step);
  });
}

// Start-up from ERRORSYS on, and MAIN. Returns when MAIN has returned or a
// quit request has unwound it; ends the process on an exception that no
// procedure handled.
void runStartupAndMain(const StepRunner& steps, const RunOptions& options,
                       const CommandLine& commandLine) {
  try {
    steps.announce("ERRORSYS");
    ERRORSYS();
    for (const Step& step : kInitSteps)
      steps.run(step);
    steps.announce("MAIN");
    if (options.fnMain) {
      options.fnMain(commandLine.aMainArgs);
    } else {
      MAIN(commandLine.aMainArgs);
    }
  } catch (const QuitUnwind&) {
    // The quit request has run the EXIT steps; shutdown goes on.
  } catch (const SectionBreak&) {
    // A BREAK with no protected section around it ends the run like a return.
  } catch (const std::bad_alloc&) {
    // The entry lists the procedures active where memory ran out, not the
    // none left after unwinding.
    endUnrecoverable(kMemoryExhausted, "Memory exhausted", FrameSource::WhereUnwindingBegan);
  } catch (const std::exception& failure) {
    endUnrecoverable(kUnexpectedException, std::string("Unexpected exception: ") + failure.what(),
                     FrameSource::WhereUnwindingBegan);
  } catch (...) {
    endUnrecoverable(kUnexpectedException, "Unexpected exception",
                     FrameSource::WhereUnwindingBegan);
  }
}

}  // namespace

int runSequence(int argc, const char* const* argv, const RunOptions& options) {
  const CommandLine commandLine = splitCommandLine(argc, argv);
  const StepRunner steps(options);

  steps.announce("crash filter");
  setProgramPath(programFilePath());
  installCrashFilter(commandLine.lBatch);
  steps.announce("runtime defaults");
  setRuntimeDefaults();
  steps.announce("static state");
  initialiseStaticState(steps);

  runStartupAndMain(steps, options, commandLine);

  try {
    runExitStepsOnce();
  } catch (const QuitUnwind&) {
    // A quit asked for by an EXIT step: shutdown is already under way.
  }
  steps.announce("release");
  finishGuiApplicationRelease();
  setExitSteps({});
  return ERRORLEVEL();
}

}  // namespace ws
