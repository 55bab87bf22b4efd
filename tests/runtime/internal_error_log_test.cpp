/*
 * Builds internal error entries piece by piece and compares the text exactly. An entry is written
 * in two steps to a sink: writeEntryHead gives the program, the time and the failure, then
 * writeEntryTail lists the active procedures and closes with dashes. Most tests collect the text
 * in memory; one lets appendInternalError write to the log file and reads it back.
 */
#include "runtime/internal_error_log.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/call_frames.h"
#include "tests/runtime/text_collector.h"
#include "tests/support/scratch_folder.h"

namespace ws {
namespace {

using test::TextCollector;

const std::string kDashes(72, '-');

TEST(InternalErrorLog, entryNamesProgramTimeFailureAndEveryActiveProcedure) {
  CallFrame oMain("MAIN", "main.cpp", 12);
  CallFrame oQuery("RECUPERAINFO", "query.cpp", 345);
  CallFrame oBuiltIn("FWRITE", "", 0);
  TextCollector entry;
  writeEntryHead(entry, "/opt/wscheck/bin/wscheck", {2026, 3, 4, 5, 6, 7}, 9001,
                 "Error recovery failure");
  writeEntryTail(entry);
  // Procedures come newest first, and one without a module, such as FWRITE, is listed without the
  // "in" part.
  EXPECT_EQ(entry.cAll,
            "Application Internal Error - /opt/wscheck/bin/wscheck\n"
            "Terminated at: 2026-03-04 05:06:07\n"
            "Unrecoverable error 9001: Error recovery failure\n"
            "Called from FWRITE(0)\n"
            "Called from RECUPERAINFO(345) in query.cpp\n"
            "Called from MAIN(12) in main.cpp\n" +
                kDashes + "\n");
}

TEST(InternalErrorLog, withNoActiveProcedure_theFailureLineIsFollowedByTheClosingLine) {
  TextCollector entry;
  // The year is padded to four digits, so 999 becomes 0999. The head leaves the failure line open,
  // and the tail begins with the line break that ends it.
  writeEntryHead(entry, "", {999, 12, 31, 23, 59, 59}, 6005, "Exception error:");
  writeEntryTail(entry);
  EXPECT_EQ(entry.cAll,
            "Application Internal Error - \nTerminated at: 0999-12-31 23:59:59\n"
            "Unrecoverable error 6005: Exception error:\n" +
                kDashes + "\n");
}

TEST(InternalErrorLog, entriesAreAppendedToTheLogInTheCurrentFolder) {
  test::ScratchFolder scratch;
  setProgramPath("/usr/bin/wscheck");
  appendInternalError(9002, "No ERRORBLOCK() for error");
  appendInternalError(9003, "Too many recursive error handler calls");
  const std::string cLog = test::fileText(scratch.path() / "qv_out.log");
  const auto nFirst = cLog.find("Unrecoverable error 9002: No ERRORBLOCK() for error\n");
  const auto nSecond =
      cLog.find("Unrecoverable error 9003: Too many recursive error handler calls\n");
  ASSERT_NE(nFirst, std::string::npos) << cLog;
  ASSERT_NE(nSecond, std::string::npos) << cLog;
  EXPECT_LT(nFirst, nSecond);
  // Searching backwards from position 0 can match only at the very start, so this checks that the
  // log begins with the entry.
  EXPECT_EQ(cLog.rfind("Application Internal Error - /usr/bin/wscheck\n", 0), 0u);
}

TEST(InternalErrorLog, numbersArePaddedWithoutAllocation) {
  struct Case {
    long long nValue;
    int nDigits;
    std::string_view cText;
  };
  // The digit count is a minimum: 7 with two digits gives 07, while 123456 with four keeps all
  // six.
  const Case cases[] = {{0, 1, "0"}, {7, 2, "07"}, {-42, 1, "-42"}, {123456, 4, "123456"}};
  for (const Case& c : cases) {
    TextCollector text;
    putDecimal(text, c.nValue, c.nDigits);
    EXPECT_EQ(text.cAll, c.cText);
  }
  TextCollector hex;
  putHex(hex, 0xB, 8);
  // For hexadecimal the count is exact: with four digits only the low ones remain, so 0xDEADBEEF
  // gives BEEF.
  putHex(hex, 0xDEADBEEF, 4);
  EXPECT_EQ(hex.cAll, "0000000BBEEF");
}

}  // namespace
}  // namespace ws
