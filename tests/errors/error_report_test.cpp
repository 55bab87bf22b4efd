/*
 * Builds reports from fixed facts and compares the text, so the expected lines do not depend on
 * the machine or the time of day. Small helpers supply the error, application, machine and runtime
 * facts, and input() joins them with two fixed moments and a list of call frames. The frames come
 * either from live CallFrame objects or from a vector filled by hand. One test pins the entire
 * report; the others vary a single fact and look at the lines it affects.
 */
#include "errors/error_report.h"

#include <gtest/gtest.h>

#include "runtime/call_frames.h"
#include "values/date.h"

namespace ws {
namespace {

const std::int32_t kDay = julianFromDate(2026, 3, 4);

Ref<ErrorRecord> missingVariable() {
  Ref<ErrorRecord> oError = makeErrorRecord("BASE", kGenNoVariable, 1003, "NCOUNT");
  // The arguments cover a text, a number and a nested array, then a header name followed by its
  // value as a separate string. The name is printed, while the value after it is masked whole,
  // scheme word included.
  oError->ARGS =
      Value::array({Value::string("abc"), Value::integer(12),
                    Value::array({Value::integer(1), Value::integer(2), Value::integer(3)}),
                    Value::string("Authorization"), Value::string("Basic dXNlcjpwYXNz")});
  return oError;
}

ApplicationFacts application() {
  return {"/opt/wscheck/bin/wscheck", 123456, "wscheck 0.1.0 (Qt 6.4.2)", "GCC 12.2.0", true};
}

MachineFacts machine() {
  // 16 shifted by 30 is 16384 megabytes, which the report shows as 16385 because it adds one to
  // the whole part.
  return {{"Linux", "Debian GNU/Linux 12 (bookworm)", 6, 1, 0, "-18-amd64"},
          16ull << 30,
          {"Files, /usr/bin/nautilus", "wscheck, /opt/wscheck/bin/wscheck"}};
}

RuntimeFacts runtime() {
  // The last three numbers appear under Memory Analysis as the static variables, the actual memory
  // and the highest memory.
  return {{"DBF"}, {"ERROR", "TXBROWSE"}, 4, 123456, 654321};
}

ReportInput input(const ErrorRecord& oError, std::vector<FrameFacts> aFrames) {
  // The moments are a day and the seconds since midnight: 32400 is 09:00:00 and 36123.5 is
  // 10:02:03.5. The difference of 3723.5 seconds is reported as 1 hour, 2 minutes and 3 seconds,
  // with the half second dropped.
  return {oError,        std::move(aFrames), {kDay, 32400}, {kDay, 36123.5},
          application(), machine(),          runtime()};
}

// The text a report's lines make: each line ended with CR LF.
std::string crlfLines(std::initializer_list<const char*> aLines) {
  std::string cText;
  for (const char* cLine : aLines)
    cText += std::string(cLine) + "\r\n";
  return cText;
}

TEST(ErrorReport, fixedRecordAndStack_giveTheWholeReportSectionBySection) {
  const Ref<ErrorRecord> oError = missingVariable();
  // Frames count as active while these objects live, so their declaration order is the call order,
  // with MAIN outermost. They must still exist when callStackLevels() reads them.
  CallFrame main("MAIN", "main.cpp", 10);
  main.param(Value::object(oError)).local(Value::integer(7));
  // The trailing blanks in the name are deliberate: the expected report shows it without them.
  CallFrame query("RECUPERAINFO  ", "query.cpp", 42);
  query.param(Value::string("abc"))
      .local(Value::array(std::vector<Value>(12)))
      .local(Value::string("s3cr3t"), Shown::Secret);
  // These two innermost frames stand for the handler itself. They are absent from the expected
  // stack and variables, which begin at RECUPERAINFO, because reading starts at
  // kFirstReportedLevel.
  CallFrame block(blockFrameName("ERRORSYS"), "error_sys.cpp", 5);
  CallFrame handler("ERRORDIALOG", "error_handler.cpp", 9);

  const ErrorReport report =
      buildErrorReport(input(*oError, callStackLevels(kFirstReportedLevel, kLastReportedLevel)));

  // The comparison is exact, so blanks count too, such as the one after "secs" and the padding
  // before the size.
  EXPECT_EQ(report.cText,
            crlfLines({
                "Application",
                "===========",
                "   Path and name: /opt/wscheck/bin/wscheck (64 bits)",
                "   Size:   123,456 bytes",
                "   Compiler version: wscheck 0.1.0 (Qt 6.4.2)",
                "   Kestrel  version: KTL 24.07",
                "   C compiler version: GCC 12.2.0 (64-bit)",
                "   Linux Debian GNU/Linux 12 (bookworm) 64 Bits, version: 6.1, "
                "Build 0 -18-amd64",
                "",
                "   Time from start: 1 hours 2 mins 3 secs ",
                "   Error occurred at: 03/04/26, 10:02:03",
                "   Error description: Error BASE/1003  Variable does not exist: NCOUNT",
                "   Args:",
                "     [   1] = C   abc",
                "     [   2] = N   12",
                "     [   3] = A   {1,2,3} length: 3",
                "     [   4] = C   Authorization",
                "     [   5] = C   ********",
                "",
                "Stack Calls",
                "===========",
                "   Called from: query.cpp => RECUPERAINFO( 42 )",
                "   Called from: main.cpp => MAIN( 10 )",
                "",
                "System",
                "======",
                "   Hardware memory: 16385 megs",
                "",
                "   Free System resources: 90 %",
                "        GDI    resources: 90 %",
                "        User   resources: 90 %",
                "",
                "   Windows total applications running: 2",
                "      1 Files, /usr/bin/nautilus",
                "      2 wscheck, /opt/wscheck/bin/wscheck",
                "",
                "Variables in use",
                "================",
                "   Procedure     Type   Value",
                "   ==========================",
                "   RECUPERAINFO",
                "     Param   1:    C    \"abc\"",
                "     Local   1:    A    Len:   12",
                "     Local   2:    C    ********",
                "   MAIN",
                "     Param   1:    O    Class: ERROR",
                "     Local   1:    N    7",
                "",
                "Linked RDDs",
                "===========",
                "   DBF",
                "",
                "DataBases in use",
                "================",
                "",
                "Classes in use:",
                "===============",
                "     1 ERROR",
                "     2 TXBROWSE",
                "",
                "Memory Analysis",
                "===============",
                "      4 Static variables",
                "",
                "   Dynamic memory consume:",
                "      Actual  Value:     123456 bytes",
                "      Highest Value:     654321 bytes",
            }));
  // The description line carries its own CR LF, whereas the stack lines below come without one.
  EXPECT_EQ(report.cDescriptionLine,
            "   Error description: Error BASE/1003  Variable does not exist: NCOUNT\r\n");
  EXPECT_EQ(report.aStackLines,
            (std::vector<std::string>{"   Called from: query.cpp => RECUPERAINFO( 42 )",
                                      "   Called from: main.cpp => MAIN( 10 )"}));
}

// The lines of a report that begin with a prefix.
std::vector<std::string> linesStartingWith(const std::string& cText, std::string_view cPrefix) {
  std::vector<std::string> aFound;
  std::size_t nStart = 0;
  // Each pass handles one line and then steps over the two characters CR LF. Text after the last
  // CR LF is not examined, so an unfinished last line is never returned.
  for (std::size_t nEnd; (nEnd = cText.find("\r\n", nStart)) != std::string::npos;
       nStart = nEnd + 2)
    if (cText.compare(nStart, cPrefix.size(), cPrefix) == 0)
      aFound.push_back(cText.substr(nStart, nEnd - nStart));
  return aFound;
}

TEST(ErrorReport, argumentsLinesFollowTheArgsField) {
  Ref<ErrorRecord> oError = makeErrorRecord("BASE", kGenArgument, 1, "F");
  // Nil arguments leave out the heading altogether, while the empty array below keeps the heading
  // and lists nothing under it.
  oError->ARGS = Value();
  EXPECT_TRUE(linesStartingWith(buildErrorReport(input(*oError, {})).cText, "   Args:").empty());

  oError->ARGS = Value::array();
  const std::string cEmpty = buildErrorReport(input(*oError, {})).cText;
  EXPECT_EQ(linesStartingWith(cEmpty, "   Args:").size(), 1u);
  EXPECT_TRUE(linesStartingWith(cEmpty, "     [").empty());
}

TEST(ErrorReport, emptyLevelsAreSkippedWithoutEndingTheWalk) {
  const Ref<ErrorRecord> oError = makeErrorRecord("BASE", kGenArgument, 1, "F");
  // Levels 1, 2 and 4 stay without a procedure name. OUTER at level 3 must still be listed, so a
  // gap may not be taken for the end of the stack. INNER has no line number set and shows 0.
  std::vector<FrameFacts> aFrames(5);
  aFrames[0].cProcedure = "INNER";
  aFrames[3].cProcedure = "OUTER";
  aFrames[3].nLine = 7;
  const ErrorReport report = buildErrorReport(input(*oError, aFrames));
  EXPECT_EQ(report.aStackLines, (std::vector<std::string>{"   Called from:  => INNER( 0 )",
                                                          "   Called from:  => OUTER( 7 )"}));
}

TEST(ErrorReport, pathIsCutAt249CharactersAndBitsFollowTheBuild) {
  const Ref<ErrorRecord> oError = makeErrorRecord();
  ReportInput report = input(*oError, {});
  // The path is 301 characters long and is cut to 249: the slash and 248 letters. The bits are
  // added after the cut, so they survive it.
  report.application.cProgramPath = "/" + std::string(300, 'p');
  report.application.l64Bit = false;
  const std::string cText = buildErrorReport(report).cText;
  EXPECT_EQ(linesStartingWith(cText, "   Path and name: ")[0],
            "   Path and name: /" + std::string(248, 'p') + " (32 bits)");
  EXPECT_EQ(linesStartingWith(cText, "   C compiler version: ")[0],
            "   C compiler version: GCC 12.2.0 (32-bit)");
  // The one flag decides the bits in three places: the program path, the compiler and the system
  // line.
  EXPECT_NE(linesStartingWith(cText, "   Linux ")[0].find("(bookworm) 32 Bits, version:"),
            std::string::npos);
}

TEST(ErrorReport, memoryInMegabytesIsTheWholePartPlusOne) {
  const Ref<ErrorRecord> oError = makeErrorRecord();
  ReportInput report = input(*oError, {});
  // The bytes are divided by 1048576, the fraction is dropped and one is added: 1048575 gives 0 +
  // 1, and 1048576 gives 1 + 1. Zero bytes therefore still print as 1.
  for (const auto& [nBytes, cLine] : {std::pair{0ull, "   Hardware memory: 1 megs"},
                                      std::pair{1048575ull, "   Hardware memory: 1 megs"},
                                      std::pair{1048576ull, "   Hardware memory: 2 megs"}}) {
    report.machine.nPhysicalMemory = nBytes;
    EXPECT_EQ(linesStartingWith(buildErrorReport(report).cText, "   Hardware memory:")[0], cLine);
  }
}

TEST(SizePicture, groupsSevenDigitPlacesAndStarsFromTenMillion) {
  // The result is nine characters wide in each row, room for seven digits and two commas. 9999999
  // just fits; 10000000 needs an eighth digit and turns into nine asterisks.
  const struct {
    std::uint64_t nBytes;
    const char* cExpected;
  } aCases[] = {
      {0, "        0"},        {999, "      999"},     {1000, "    1,000"},
      {123456, "  123,456"},   {1234567, "1,234,567"}, {9999999, "9,999,999"},
      {10000000, "*********"},
  };
  for (const auto& c : aCases)
    EXPECT_EQ(sizePicture(c.nBytes), c.cExpected) << c.nBytes;
}

}  // namespace
}  // namespace ws
