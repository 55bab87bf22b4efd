#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/named_guard.h"
#include "tests/support/child_process.h"
#include "testing/https_test_service.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/scratch_folder.h"

namespace ws {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kStartup = {
    "step crash filter",  "step runtime defaults", "step static state", "step ERRORSYS",
    "step IMGTXTIO_INIT", "step INITTIME",         "step GDIPLUSSTART", "step CHECKEXEMUTEX"};
const std::vector<std::string> kShutdown = {
    "step EXIT_TWINDOW",  "step EXITIMAGE",     "step PDMENU_EXIT",
    "step GDIPLUSEND",    "step EXIT_DOSTOKTL", "step CHMEXIT",
    "step CLOSEEXEMUTEX", "step EXITTREEITEM",  "step release"};

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> aParts) {
  std::vector<std::string> aAll;
  for (const auto& aPart : aParts)
    aAll.insert(aAll.end(), aPart.begin(), aPart.end());
  return aAll;
}

class RunSequence : public testing::Test {
 protected:
  test::ChildResult runProbe(const std::vector<std::string>& aArgs, const std::string& cMode,
                             const fs::path& program = FRAME_PROBE_PROGRAM,
                             test::EnvChanges aEnv = {}) {
    aEnv.insert({{"QT_QPA_PLATFORM", "offscreen"},
                 {"FRAME_PROBE_MODE", cMode},
                 {"XDG_RUNTIME_DIR", guards.path().string()}});
    return test::runChild(program, aArgs, aEnv, work.path());
  }
  std::string log() const { return test::fileText(work.path() / "qv_out.log"); }

  test::ScratchFolder guards;
  test::ScratchFolder work;
  // The guards of this test live in a runtime folder of its own, which the
  // children are given too.
  const test::ScopedEnvironment runtime{"XDG_RUNTIME_DIR", guards.path().string()};
};

TEST_F(RunSequence, normalRun_endsWithZeroAfterStartupMainAndShutdownInOrder) {
  const test::ChildResult result = runProbe({"first", "//BATCH", "//OTHER", "second"}, "");
  EXPECT_EQ(result.nExitCode, 0) << result.cErr;
  EXPECT_EQ(
      test::outputLines(result.cOut),
      joined({kStartup, {"step MAIN", "main args: [first] [second]", "main done"}, kShutdown}));
  EXPECT_FALSE(fs::exists(work.path() / "qv_out.log"));
}

TEST_F(RunSequence, heldGuard_endsBeforeMainWithZeroAndRunsExitStepsOnce) {
  const NamedGuard guard = NamedGuard::hold("FRAME_PROBE");
  const test::ChildResult result = runProbe({}, "");
  EXPECT_EQ(result.nExitCode, 0) << result.cErr;
  EXPECT_EQ(test::outputLines(result.cOut), joined({kStartup, kShutdown}));
}

TEST_F(RunSequence, guardOfAnotherName_doesNotStopTheRun) {
  const NamedGuard other = NamedGuard::hold("SOME_OTHER_PROGRAM");
  const test::ChildResult result = runProbe({}, "");
  EXPECT_EQ(result.nExitCode, 0);
  EXPECT_NE(result.cOut.find("main done\n"), std::string::npos);
}

TEST_F(RunSequence, quitFromAnOpenDialog_unwindsToShutdownWithItsErrorLevel) {
  const test::ChildResult result = runProbe({}, "quit-in-dialog");
  EXPECT_EQ(result.nExitCode, 1) << result.cErr;
  EXPECT_EQ(result.nSignal, 0);
  EXPECT_EQ(test::outputLines(result.cOut),
            joined({kStartup, {"step MAIN", "main args:", "handler"}, kShutdown}));
}

TEST_F(RunSequence, unrecoverableFailure_endsWithOneAndALogEntryWithoutExitSteps) {
  const test::ChildResult result = runProbe({}, "unrecoverable");
  EXPECT_EQ(result.nExitCode, 1);
  EXPECT_EQ(test::outputLines(result.cOut), joined({kStartup, {"step MAIN", "main args:"}}));
  const std::string cLog = log();
  EXPECT_EQ(cLog.rfind("Application Internal Error - " + std::string(FRAME_PROBE_PROGRAM) +
                           "\nTerminated at: ",
                       0),
            0u)
      << cLog;
  EXPECT_NE(cLog.find("\nUnrecoverable error 9001: Error recovery failure\n"
                      "Called from RAISER(40) in raiser.cpp\n"
                      "Called from MAIN(1) in frame_probe.cpp\n" +
                      std::string(72, '-') + "\n"),
            std::string::npos)
      << cLog;
}

TEST_F(RunSequence, exceptionNoProcedureHandles_isAnUnrecoverableFailure) {
  const test::ChildResult result = runProbe({}, "exception");
  EXPECT_EQ(result.nExitCode, 1);
  // MAIN had returned by the time the run sequence caught it, but was active
  // where the failure began.
  EXPECT_NE(log().find("Unrecoverable error 9000: Unexpected exception: probe failure\n"
                       "Called from MAIN(1) in frame_probe.cpp\n" +
                       std::string(72, '-') + "\n"),
            std::string::npos)
      << log();
}

// Memory that runs out while an event is handled, in the browser's handler
// (a row copy) or in the toolkit's own code, ends the run as memory exhausted,
// never as an abort inside the event loop.
TEST_F(RunSequence, allocationFailureDuringAnEvent_isMemoryExhausted) {
  for (const char* cMode : {"memory-in-browser", "memory-in-toolkit"}) {
    const test::ChildResult result = runProbe({}, cMode);
    if (result.cOut.find("no memory limit") != std::string::npos)
      GTEST_SKIP() << "this build cannot run under an address-space limit";
    EXPECT_EQ(result.nSignal, 0) << cMode << "\n" << result.cErr;
    EXPECT_EQ(result.nExitCode, 1) << cMode << "\n" << result.cErr;
    EXPECT_NE(log().find("Unrecoverable error 9006: Memory exhausted\n"), std::string::npos)
        << cMode << "\n"
        << log();
    std::filesystem::remove(work.path() / "qv_out.log");
  }
}

// An answer larger than the memory left ends the query as memory exhausted
// on both stacks, never as a failed transfer or an abort: the download
// buffer cannot grow inside libcurl's callback, the request object's body
// cannot grow inside its event loop.
TEST_F(RunSequence, answerLargerThanTheMemoryLeft_isMemoryExhaustedOnBothStacks) {
  HttpsTestServiceOptions options;
  options.defaultReply = {200, "application/json",
                          "{\"facturas\":\"" + std::string(96u << 20, 'x') + "\"}",
                          ReplyFault::None};
  HttpsTestService service(std::move(options));
  for (const char* cMode : {"memory-in-curl-transfer", "memory-in-object-transfer"}) {
    const test::ChildResult result =
        runProbe({}, cMode, FRAME_PROBE_PROGRAM,
                 {{"FRAME_PROBE_URL", service.url()}, {"SSL_CERT_FILE", service.caFile().string()}});
    if (result.cOut.find("no memory limit") != std::string::npos)
      GTEST_SKIP() << "this build cannot run under an address-space limit";
    EXPECT_EQ(result.nSignal, 0) << cMode << "\n" << result.cErr;
    EXPECT_EQ(result.nExitCode, 1) << cMode << "\n" << result.cOut << result.cErr;
    EXPECT_NE(log().find("Unrecoverable error 9006: Memory exhausted\n"), std::string::npos)
        << cMode << "\n"
        << log();
    std::filesystem::remove(work.path() / "qv_out.log");
  }
}

// Under the sanitizers the deliberate fault is taken by them (a null store is
// reported and ends the run) before the program's crash filter sees it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCrashFilterSeesFaults = false;
#else
constexpr bool kCrashFilterSeesFaults = true;
#endif

TEST_F(RunSequence, crashInBatchMode_logsTheFaultAndEndsWithOne) {
  if (!kCrashFilterSeesFaults) GTEST_SKIP() << "the sanitizers take the fault first";
  const test::ChildResult result = runProbe({"//BATCH"}, "crash");
  EXPECT_EQ(result.nExitCode, 1);
  const std::string cLog = log();
  EXPECT_NE(cLog.find("Unrecoverable error 6005: Exception error:\n\n"
                      "    Exception Code: 0000000B ACCESS_VIOLATION\n"),
            std::string::npos)
      << cLog;
  EXPECT_NE(cLog.find("Called from CRASHER(50) in crasher.cpp\n"), std::string::npos) << cLog;
}

TEST_F(RunSequence, crashWithoutBatch_logsTheFaultThenDiesOfIt) {
  if (!kCrashFilterSeesFaults) GTEST_SKIP() << "the sanitizers take the fault first";
  const test::ChildResult result = runProbe({}, "crash");
  EXPECT_EQ(result.nSignal, SIGSEGV);
  EXPECT_NE(log().find("ACCESS_VIOLATION"), std::string::npos) << log();
}

}  // namespace
}  // namespace ws
