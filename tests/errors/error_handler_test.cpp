/*
 * Checks the error handler at two levels. The first tests call it inside the test process, where a
 * hook can stand in for the dialog and a quit surfaces as an exception. The scenario tests start a
 * separate program in a scratch folder and judge it by its exit code, its printed lines and the
 * files it leaves behind. Between them they cover failures settled silently, the choices offered
 * by the dialog, failures raised while another is being handled, and the masking of secrets in the
 * report.
 */
#include "errors/error_handler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "errors/error_settings.h"
#include "errors/error_sys.h"
#include "runtime/error_launch.h"
#include "runtime/process_state.h"
#include "runtime/quit_request.h"
#include "tests/support/child_process.h"
#include "tests/support/exit_steps_trail.h"
#include "tests/support/scratch_folder.h"

namespace ws {
namespace {

namespace fs = std::filesystem;

// The failures the handler settles without a report, each with its answer.
TEST(ErrorHandler, quietFailures_answerWithoutReportOrDialog) {
  // The zero divisor answers 0 although lCanDefault is false, so that answer does not depend on
  // the flag. The other three rows allow a default, and they answer false with the network error
  // flag set.
  const struct {
    const char* cName;
    int nGenCode;
    int nOsCode;
    bool lCanDefault;
    Value uAnswer;
    bool lNetErr;
  } aCases[] = {
      {"zero divisor", kGenZeroDivisor, 0, false, Value::integer(0), false},
      {"shared open, sharing violation", kGenOpen, 32, true, Value::logical(false), true},
      {"shared open, access denied", kGenOpen, 5, true, Value::logical(false), true},
      {"append lock", kGenAppendLock, 0, true, Value::logical(false), true},
  };
  for (const auto& c : aCases) {
    test::ScratchFolder folder;
    // NETERR keeps its value between calls. Without this reset the second open row would find the
    // flag already true from the first and pass even if the handler never set it.
    NETERR(false);
    Ref<ErrorRecord> oError = makeErrorRecord("TEST", c.nGenCode, 1, "OP");
    oError->OSCODE = Value::integer(c.nOsCode);
    oError->CANDEFAULT = Value::logical(c.lCanDefault);
    EXPECT_EQ(ERRORDIALOG(oError), c.uAnswer) << c.cName;
    EXPECT_EQ(NETERR(), c.lNetErr) << c.cName;
    // An empty folder is a stricter test than a missing report text, because even a zero-length
    // error.log would fail it.
    EXPECT_TRUE(fs::is_empty(folder.path())) << c.cName;
  }
  // The last row leaves the flag true, so it is cleared for the tests that follow in this process.
  NETERR(false);
}

// Installs the handler in the test process and catches the report text through the dialog hook.
// The base fixture is set up first and torn down last, so it surrounds everything done here.
class InstalledHandler : public test::ExitStepsTrail {
 protected:
  void SetUp() override {
    test::ExitStepsTrail::SetUp();
    // The report lists the desktop's windows; the test reaches no display.
    if (const char* cDisplay = std::getenv("DISPLAY")) cSavedDisplay = cDisplay;
    unsetenv("DISPLAY");
    ERRORSYS();
    // The block captures this fixture, so it must not run once the fixture is gone; TearDown
    // resets the settings while the object still exists. The report is the third hook argument and
    // is copied into a string of the fixture's own, so the checks do not depend on how long the
    // arguments live.
    SETERRORDIALOG(makeBlock(
        [this](std::span<const Value> aArgs) {
          cHookReport = std::string(aArgs[2].str());
          return Value();
        },
        "TEST"));
  }
  void TearDown() override {
    restoreErrorSettings();
    clearErrorBlock();
    ERRORLEVEL(0);
    // DISPLAY is put back only if it was set before, so an environment that had none still has
    // none afterwards.
    if (cSavedDisplay) setenv("DISPLAY", cSavedDisplay->c_str(), 1);
    test::ExitStepsTrail::TearDown();
  }

  // An optional keeps an unset variable apart from one set to an empty text.
  std::optional<std::string> cSavedDisplay;
  test::ScratchFolder folder;
  std::string cHookReport;
};

TEST_F(InstalledHandler, blockGivenSomethingOtherThanARecord_reportsItAsAnUnknownFailure) {
  const Value aArgs[] = {Value::string("oops")};
  // Quitting shows up here as a QuitUnwind exception, not as the end of the process, which is what
  // lets the checks below still run.
  EXPECT_THROW(ERRORBLOCK().blockRef().eval(aArgs), QuitUnwind);
  EXPECT_NE(cHookReport.find("   Error description: Error BASE/0  Unknown error: ERRORBLOCK\r\n"
                             "   Args:\r\n"
                             "     [   1] = C   oops\r\n"),
            std::string::npos)
      << cHookReport;
  // The file holds the same text the hook received plus one closing 0x1A byte, so that byte is
  // added for the file and is not part of the hook's argument.
  EXPECT_EQ(test::fileText(folder.path() / "error.log"), cHookReport + "\x1A");
  EXPECT_EQ(ERRORLEVEL(), 1);
  EXPECT_EQ(aTrail, (std::vector<std::string>{"exit steps"}));
}

// What the scenario printed after MAIN began, less the steps that follow.
std::vector<std::string> mainLines(const std::string& cOut) {
  // Lines before "step MAIN" are dropped, and later "step " lines are skipped without ending the
  // collection. For example "step MAIN", "result 0", "step GDIPLUSEND" gives just "result 0". If
  // "step MAIN" never appears the result is empty.
  std::vector<std::string> aAll = test::outputLines(cOut);
  std::vector<std::string> aMain;
  bool lInMain = false;
  for (const std::string& cLine : aAll) {
    if (cLine == "step MAIN") {
      lInMain = true;
    } else if (lInMain && !cLine.starts_with("step ")) {
      aMain.push_back(cLine);
    }
  }
  return aMain;
}

// Compares whole lines, so a line that merely contains the text is not counted.
int countOf(const std::string& cText, const std::string& cLine) {
  const std::vector<std::string> aLines = test::outputLines(cText);
  return static_cast<int>(std::count(aLines.begin(), aLines.end(), cLine));
}

// Compares beginnings, for lines whose tail, such as a line number, is not fixed by the test.
int linesStartingWith(const std::string& cText, const std::string& cPrefix) {
  int nCount = 0;
  for (const std::string& cLine : test::outputLines(cText))
    nCount += cLine.starts_with(cPrefix) ? 1 : 0;
  return nCount;
}

// Runs the scenario program with its working folder set to the scratch folder, which is why the
// report and the internal log are looked for there. A test that calls run() several times reuses
// one folder, so files from an earlier run are still present in the next.
class ErrorScenario : public testing::Test {
 protected:
  test::ChildResult run(const std::vector<std::string>& aArgs) {
    // Qt's offscreen platform lets the child create windows without a display.
    return test::runChild(ERROR_SCENARIO_PROGRAM, aArgs,
                          {{"QT_QPA_PLATFORM", "offscreen"}, {"DISPLAY", std::nullopt}},
                          work.path());
  }
  std::string report() const { return test::fileText(work.path() / "error.log"); }
  // Asks whether the file exists and not whether it has text, so an empty report counts as
  // written.
  bool reportWritten() const { return fs::exists(work.path() / "error.log"); }
  std::string internalLog() const { return test::fileText(work.path() / "qv_out.log"); }

  test::ScratchFolder work;
};

TEST_F(ErrorScenario, zeroDivisor_yieldsZeroWithNoReport) {
  const test::ChildResult result = run({"zero-divisor"});
  EXPECT_EQ(result.nExitCode, 0) << result.cErr;
  EXPECT_EQ(mainLines(result.cOut), (std::vector<std::string>{"result 0 neterr .F.", "main done"}));
  EXPECT_FALSE(reportWritten());
}

TEST_F(ErrorScenario, sharingAndLockFailuresWithDefault_setNetErrAndShowNothing) {
  for (const char* cScenario : {"shared-open-32", "shared-open-5", "append-lock"}) {
    const test::ChildResult result = run({cScenario});
    EXPECT_EQ(result.nExitCode, 0) << cScenario << result.cErr;
    EXPECT_EQ(mainLines(result.cOut),
              (std::vector<std::string>{"result default neterr .T.", "main done"}))
        << cScenario;
    EXPECT_FALSE(reportWritten()) << cScenario;
  }
}

TEST_F(ErrorScenario, openFailureOfAMissingFile_getsTheReportAndTheDialog) {
  // The first word picks the scenario and the second the action taken in the dialog. Code 2 is not
  // one of the two codes, 32 and 5, that are settled silently above, so an open failure gets the
  // full treatment here even though a default is offered.
  const test::ChildResult result = run({"open-2", "esc"});
  EXPECT_EQ(result.nExitCode, 1) << result.cErr;
  EXPECT_EQ(
      mainLines(result.cOut),
      (std::vector<std::string>{"dialog Quit@82,Default@300 default=none message=   Error "
                                "description: (DOS Error 2) SCENARIO/77  Open error: OPERATE"}));
  EXPECT_NE(
      report().find("   Error description: (DOS Error 2) SCENARIO/77  Open error: OPERATE\r\n"),
      std::string::npos);
}

TEST_F(ErrorScenario, quitOnly_howeverClosed_endsWithOneAfterTheExitStepsOnce) {
  for (const char* cAction : {"enter", "quit", "esc", "close"}) {
    const test::ChildResult result = run({"quit-only", cAction});
    EXPECT_EQ(result.nExitCode, 1) << cAction << result.cErr;
    EXPECT_EQ(
        mainLines(result.cOut),
        (std::vector<std::string>{"dialog Quit@195 default=Quit message=   Error description: "
                                  "Error SCENARIO/77  Write error: OPERATE"}))
        << cAction;
    // A count of exactly one catches both an exit step that is skipped and one that runs twice on
    // the way out.
    EXPECT_EQ(countOf(result.cOut, "step EXIT_TWINDOW"), 1) << cAction;
    EXPECT_EQ(countOf(result.cOut, "step GDIPLUSEND"), 1) << cAction;
    EXPECT_EQ(countOf(result.cOut, "step EXITTREEITEM"), 1) << cAction;
    const std::string cReport = report();
    // Searching backwards from position 0 can match only at the start, so this tests how the
    // report begins.
    EXPECT_EQ(cReport.rfind("Application\r\n===========\r\n   Path and name: ", 0), 0u) << cAction;
    EXPECT_TRUE(cReport.ends_with(" bytes\r\n\x1A")) << cAction;
    EXPECT_NE(cReport.find("   Called from: error_scenario.cpp => MAIN( 1 )\r\n"),
              std::string::npos);
    EXPECT_NE(cReport.find("     Local   1:    C    ********\r\n"), std::string::npos);
    // The plain value may not occur anywhere in the report, not just in the variables section
    // where the masked local is listed.
    EXPECT_EQ(cReport.find("s3cr3t"), std::string::npos);
  }
  // The module state of the program: more than the handler's four settings
  // (with the error level and flags, and the quit state, at least ten).
  const std::string cReport = report();
  const auto nEnd = cReport.find(" Static variables\r\n");
  ASSERT_NE(nEnd, std::string::npos) << cReport;
  // nEnd is the blank after the number, so the search starts one character earlier and finds the
  // blank before it. In "      4 Static variables" that leaves the single character "4" for stoi.
  const auto nStart = cReport.rfind(' ', nEnd - 1) + 1;
  EXPECT_GE(std::stoi(cReport.substr(nStart, nEnd - nStart)), 10) << cReport.substr(nStart - 10);
}

TEST_F(ErrorScenario, retryWhileABrowserWindowIsOpen_retriesWithTriesOneHigher) {
  const test::ChildResult result = run({"retry-in-browser", "retry"});
  EXPECT_EQ(result.nExitCode, 0) << result.cErr;
  const std::string cDialog =
      "dialog Retry@307,Quit@82 default=none message=   Error description: Error SCENARIO/77  "
      "Read error: OPERATE";
  // Two failed attempts lead to two identical dialogs, and the third attempt succeeds. The tries
  // figure counts the retries already made, hence 0, 1, 2, and the program then ends normally with
  // code 0.
  EXPECT_EQ(mainLines(result.cOut),
            (std::vector<std::string>{"attempt 1 tries 0", cDialog, "attempt 2 tries 1", cDialog,
                                      "attempt 3 tries 2", "operation done", "browser closed",
                                      "main done"}));
}

TEST_F(ErrorScenario, retryWithNoWindowLoopRunning_endsWithOne) {
  // The first "retry" names the scenario and the second the button. With no window loop running,
  // choosing Retry does not repeat the operation: the program ends with 1 after its exit steps.
  const test::ChildResult result = run({"retry", "retry"});
  EXPECT_EQ(result.nExitCode, 1) << result.cErr;
  EXPECT_EQ(mainLines(result.cOut).back().rfind("dialog Retry@307,Quit@82", 0), 0u);
  EXPECT_EQ(countOf(result.cOut, "step GDIPLUSEND"), 1);
}

TEST_F(ErrorScenario, default_continuesWithTheDefaultResultAfterThePostErrorAction) {
  const test::ChildResult result = run({"default", "default"});
  EXPECT_EQ(result.nExitCode, 0) << result.cErr;
  const std::vector<std::string> aMain = mainLines(result.cOut);
  ASSERT_EQ(aMain.size(), 4u) << result.cOut;
  EXPECT_EQ(aMain[0].rfind("dialog Quit@82,Default@300 default=none", 0), 0u);
  // The action runs before the failed operation returns its default. Unlike the silent cases, a
  // default chosen in the dialog leaves the network error flag clear.
  EXPECT_EQ(aMain[1], "post action ./error.log ERROR");
  EXPECT_EQ(aMain[2], "result default neterr .F.");
  EXPECT_EQ(aMain[3], "main done");
}

TEST_F(ErrorScenario, quitWithAllChoices_runsThePostErrorActionThenEnds) {
  const test::ChildResult result = run({"all-choices", "enter"});
  EXPECT_EQ(result.nExitCode, 1) << result.cErr;
  const std::vector<std::string> aMain = mainLines(result.cOut);
  // Two lines mean that MAIN is not resumed: "enter" takes the default button, Quit, and the
  // post-error action still runs before the end.
  ASSERT_EQ(aMain.size(), 2u) << result.cOut;
  EXPECT_EQ(aMain[0].rfind("dialog Retry@45,Quit@195,Default@345 default=Quit", 0), 0u);
  EXPECT_EQ(aMain[1], "post action ./error.log ERROR");
}

TEST_F(ErrorScenario, dialogHook_replacesTheDialogAndTheProcessEndsAfterIt) {
  const test::ChildResult result = run({"hook", "default"});
  EXPECT_EQ(result.nExitCode, 1) << result.cErr;
  // No dialog line appears even though an action was passed. The hook runs first, then the
  // post-error action, and the exit code is 1.
  EXPECT_EQ(mainLines(result.cOut),
            (std::vector<std::string>{"hook ERROR [1 lines] Application ./error.log",
                                      "post action ./error.log ERROR"}));
  EXPECT_TRUE(reportWritten());
}

TEST_F(ErrorScenario, failureRaisedByTheDialogsOwnProcessing_endsAtOnceWithOneReport) {
  const test::ChildResult result = run({"dialog-failure", "raise"});
  EXPECT_EQ(result.nExitCode, 1) << result.cErr;
  const std::vector<std::string> aMain = mainLines(result.cOut);
  ASSERT_EQ(aMain.size(), 3u) << result.cOut;
  EXPECT_EQ(aMain[0].rfind("dialog Quit@195 default=Quit", 0), 0u);
  EXPECT_EQ(aMain[1], "viewer " + (work.path() / "error.log").string());
  EXPECT_EQ(aMain[2], "raising inside the dialog");
  // The report keeps describing the first failure; the one raised inside the dialog neither
  // replaces nor extends it.
  EXPECT_NE(report().find("Error SCENARIO/77  first failure: OPERATE\r\n"), std::string::npos);
  EXPECT_EQ(report().find("second failure"), std::string::npos);
  EXPECT_EQ(countOf(result.cOut, "step GDIPLUSEND"), 1);
  // The internal log stays absent, so this second failure ends the program without counting as an
  // unrecoverable error.
  EXPECT_FALSE(fs::exists(work.path() / "qv_out.log"));
}

TEST_F(ErrorScenario, failureRaisedEveryTimeTheReportIsBuilt_endsAsTheNinthNestedCall) {
  const test::ChildResult result = run({"nested"});
  EXPECT_EQ(result.nExitCode, 1) << result.cErr;
  EXPECT_NE(
      internalLog().find("\nUnrecoverable error 9003: Too many recursive error handler calls\n"),
      std::string::npos)
      << internalLog();
  // Every handler call still active leaves one such line in the log, which ties the depth reached
  // to the constant.
  EXPECT_EQ(linesStartingWith(internalLog(), "Called from ERRORDIALOG("), kMaxHandlerCalls);
  EXPECT_EQ(countOf(result.cOut, "step GDIPLUSEND"),
            0);  // no EXIT steps after an unrecoverable failure
  EXPECT_FALSE(reportWritten());
}

TEST_F(ErrorScenario, reportFileThatIsALink_isNotWrittenThrough_andTheDialogStillComes) {
  std::ofstream(work.path() / "target.txt") << "not a report";
  // The link target is relative, so it resolves against the folder holding the link, where
  // target.txt was just written.
  fs::create_symlink("target.txt", work.path() / "error.log");
  const test::ChildResult result = run({"quit-only", "enter"});
  EXPECT_EQ(result.nExitCode, 1) << result.cErr;
  EXPECT_EQ(mainLines(result.cOut).size(), 1u) << result.cOut;
  // Both the target's text and the link itself are checked: the handler may neither write through
  // the link nor replace it with a plain file.
  EXPECT_EQ(test::fileText(work.path() / "target.txt"), "not a report");
  EXPECT_TRUE(fs::is_symlink(work.path() / "error.log"));
}

TEST_F(ErrorScenario, authorizationHeaderInOneString_isMaskedInArgumentsAndVariables) {
  const test::ChildResult result = run({"header-args", "enter"});
  EXPECT_EQ(result.nExitCode, 1) << result.cErr;
  const std::string cReport = report();
  EXPECT_EQ(cReport.find("c2NlbmFyaW86czNjcjN0"), std::string::npos) << cReport;
  // The header name or the scheme word stays readable and the rest becomes asterisks. Masking
  // works per array element, so Content-Type is untouched, and lower-case "basic" is recognised
  // too.
  EXPECT_NE(cReport.find("   Args:\r\n"
                         "     [   1] = C   Authorization: ********\r\n"
                         "     [   2] = A   {\"Authorization: ********\",\"Content-Type: "
                         "application/json\"} length: 2\r\n"
                         "     [   3] = C   basic ********\r\n"),
            std::string::npos)
      << cReport;
  EXPECT_NE(cReport.find("   QUERY\r\n     Local   1:    A    Len:    2\r\n"), std::string::npos)
      << cReport;
}

TEST_F(ErrorScenario, memoryExhaustedInsideTheHandler_logsTheProceduresActiveWhereItBegan) {
  const test::ChildResult result = run({"memory-in-handler"});
  EXPECT_EQ(result.nExitCode, 1) << result.cErr;
  const std::string cLog = internalLog();
  const auto nAt = cLog.find("\nUnrecoverable error 9006: Memory exhausted\n");
  ASSERT_NE(nAt, std::string::npos) << cLog;
  // Skipping the leading line break makes element 0 the error line itself, so the callers start at
  // element 1, innermost first.
  const std::vector<std::string> aCalls = test::outputLines(cLog.substr(nAt + 1));
  ASSERT_GE(aCalls.size(), 5u) << cLog;
  EXPECT_EQ(aCalls[1], "Called from EXHAUST(2) in error_scenario.cpp");
  // The two handler frames are compared only up to the bracket, which leaves their line numbers
  // free to change.
  EXPECT_TRUE(aCalls[2].starts_with("Called from ERRORDIALOG(")) << cLog;
  EXPECT_TRUE(aCalls[3].starts_with("Called from (b)ERRORSYS(")) << cLog;
  EXPECT_EQ(aCalls[4], "Called from MAIN(1) in error_scenario.cpp");
  EXPECT_EQ(aCalls.back(), std::string(72, '-'));
  EXPECT_EQ(countOf(result.cOut, "step GDIPLUSEND"), 0);
}

}  // namespace
}  // namespace ws
