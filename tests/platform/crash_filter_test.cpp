/*
 * Each crash happens in a child process that EXPECT_EXIT starts, so the filter, the limits and the
 * call frame set up there never touch the test program. The parent then checks two results: how
 * the child ended, by exit code or by signal, and what the internal error log in the fixture's
 * scratch folder says.
 */
#include "platform/crash_filter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "runtime/call_frames.h"
#include "runtime/internal_error_log.h"
#include "tests/support/scratch_folder.h"

namespace ws {
namespace {

// Volatile makes the compiler load the address at run time, so it cannot reason about the bad
// store. The log test looks for the same value, 0000000000000010, just before the module list.
volatile std::uintptr_t nBadAddress = 0x10;

void noCoreFile() {
  const rlimit none{0, 0};
  setrlimit(RLIMIT_CORE, &none);
}

void segmentationFault(bool lBatch) {
  noCoreFile();
  setProgramPath("/opt/wscheck/wscheck");
  installCrashFilter(lBatch);
  CallFrame oFrame("CRASHER", "crasher.cpp", 21);
  *reinterpret_cast<volatile int*>(nBadAddress) = 1;
}

void busError() {
  noCoreFile();
  installCrashFilter(true);
  // Reading a mapped page that lies past the end of its file.
  const int fd = open("empty", O_RDWR | O_CREAT | O_TRUNC, 0600);
  // The file was just truncated to nothing, so mapping succeeds but no page has data behind it:
  // the read raises SIGBUS, not SIGSEGV.
  auto* pPage = static_cast<volatile char*>(mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0));
  (void)*pPage;
}

void arithmeticFault() {
  noCoreFile();
  installCrashFilter(false);
  // A raised signal has no faulting instruction to run again, so a handler that merely returned
  // would let the child carry on.
  raise(SIGFPE);
}

class CrashFilter : public testing::Test {
 protected:
  std::string log() const { return test::fileText(scratch.path() / kInternalErrorLogName); }
  test::ScratchFolder scratch;
};

TEST_F(CrashFilter, segmentationFaultInBatchMode_logsTheFaultAndEndsWithOne) {
  EXPECT_EXIT(segmentationFault(true), testing::ExitedWithCode(1), "");
  const std::string cLog = log();
  // The entry is matched in pieces because the addresses and register values between them differ
  // from run to run.
  for (const char* cPiece :
       {"Application Internal Error - /opt/wscheck/wscheck\nTerminated at: ",
        "\nUnrecoverable error 6005: Exception error:\n",
        "\n    Exception Code: 0000000B ACCESS_VIOLATION\n    Exception Address: ", "RAX: ",
        "R15: ", "\n    Flags: ", " 0000000000000010\n    Modules:\n",
        "\nCalled from CRASHER(21) in crasher.cpp\n"})
    EXPECT_NE(cLog.find(cPiece), std::string::npos) << cPiece << "\n" << cLog;
  EXPECT_NE(cLog.find("platform_tests\n"), std::string::npos) << "the test program's module";
  EXPECT_TRUE(cLog.ends_with("\n" + std::string(72, '-') + "\n")) << cLog;
}

TEST_F(CrashFilter, segmentationFaultWithoutBatch_logsThenTakesTheDefaultCourse) {
  EXPECT_EXIT(segmentationFault(false), testing::KilledBySignal(SIGSEGV), "");
  EXPECT_NE(log().find("Exception Code: 0000000B ACCESS_VIOLATION"), std::string::npos) << log();
}

TEST_F(CrashFilter, busErrorIsAnInPageError) {
  EXPECT_EXIT(busError(), testing::ExitedWithCode(1), "");
  EXPECT_NE(log().find("Exception Code: 00000007 IN_PAGE_ERROR"), std::string::npos) << log();
}

TEST_F(CrashFilter, raisedArithmeticFault_isLoggedWithoutWordsAndStillEndsTheProcess) {
  EXPECT_EXIT(arithmeticFault(), testing::KilledBySignal(SIGFPE), "");
  const std::string cLog = log();
  // The line break right after the code shows that no name follows it, unlike 0000000B
  // ACCESS_VIOLATION.
  EXPECT_NE(cLog.find("Exception Code: 00000008\n"), std::string::npos) << cLog;
  // First and last occurrence at the same place rule out a second entry.
  EXPECT_EQ(cLog.find("Unrecoverable error 6005"), cLog.rfind("Unrecoverable error 6005"))
      << "one entry";
}

}  // namespace
}  // namespace ws
