/*
 * Assembles the text of the error report from facts gathered beforehand; nothing here queries the
 * system or writes a file. buildErrorReport passes one ReportText through the section writers in
 * turn, and the order of those calls is the order of the sections. Two writers also fill the
 * result's description line and stack lines, so the dialog shows the same wording as the report.
 * Argument and variable values pass through masking, or are replaced by a marker, before they are
 * added.
 */
#include "errors/error_report.h"

#include <algorithm>

#include "errors/error_message.h"
#include "errors/report_secrets.h"
#include "values/ascii_case.h"
#include "values/date.h"
#include "values/value_text.h"

namespace ws {

namespace {

// Longest part of the program path that is printed, in bytes; anything beyond is cut off.
constexpr std::size_t kPathLimit = 249;
constexpr std::uint64_t kBytesPerMegabyte = 1048576;
// The free-resource figures are a constant on every system.
constexpr int kFreeResourcesPercent = 90;

// Removes blanks only, not tabs or line ends. Text made up of nothing but blanks has no last other
// character, and gives an empty string.
std::string trimmedRight(std::string_view cText) {
  const auto nEnd = cText.find_last_not_of(' ');
  return std::string(nEnd == std::string_view::npos ? std::string_view()
                                                    : cText.substr(0, nEnd + 1));
}

// Collects the report with CR LF line ends. Taking the text moves it out, so take is the last call
// on an object.
class ReportText {
 public:
  void line(std::string_view cLine = {}) {
    cText += cLine;
    cText += "\r\n";
  }
  void heading(std::string_view cTitle) {
    // A blank line separates sections, and the first heading goes without one because nothing has
    // been written yet. The underline below is as long as the title in bytes.
    if (!cText.empty()) line();
    line(cTitle);
    line(std::string(cTitle.size(), '='));
  }
  std::string take() { return std::move(cText); }

 private:
  std::string cText;
};

// Looks at the argument before this one, so the first can never match. With the arguments
// "Authorization" and "abc", the second is hidden and the first is printed.
bool followsAuthorizationName(const ValueArray& aArgs, std::size_t nIndex) {
  return nIndex > 0 && aArgs[nIndex - 1].isString() &&
         equalIgnoringAsciiCase(aArgs[nIndex - 1].str(), "authorization");
}

void writeArguments(ReportText& report, const Value& aArgs) {
  // A record without an argument array gets no "Args:" line at all, while an empty array gets the
  // line with nothing beneath it.
  if (!aArgs.isArray()) return;
  report.line("   Args:");
  const ValueArray& aItems = aArgs.items();
  for (std::size_t n = 0; n < aItems.size(); ++n) {
    const Value& uArg = aItems[n];
    // Positions are printed from 1, right-aligned in four places: index 0 shows as "[   1]".
    std::string cLine = "     [" + paddedNumber(static_cast<std::int64_t>(n + 1), 4) + "] = ";
    cLine += uArg.typeLetter();
    cLine += "   ";
    // A header value that follows its name holds credentials when the name
    // is Authorization; any other text is masked by what it holds.
    cLine += followsAuthorizationName(aItems, n) ? std::string(kSecretMarker)
                                                 : maskedForReport(CVALTOCHAR(uArg));
    if (uArg.isArray())
      cLine += " length: " + plainNumber(static_cast<std::int64_t>(uArg.items().size()));
    report.line(cLine);
  }
}

std::string osLine(const ApplicationFacts& application, const OsVersion& os) {
  return "   " + os.cSystem + " " + osVersionName(os, application.l64Bit) +
         ", version: " + plainNumber(os.nMajor) + "." + plainNumber(os.nMinor) + ", Build " +
         plainNumber(os.nBuild) + " " + os.cServicePack;
}

// The word brings its own separator: " bits" gives " (64 bits)" and "-bit" gives " (64-bit)".
std::string bitsSuffix(bool l64Bit, std::string_view cWord) {
  return std::string(l64Bit ? " (64" : " (32") + std::string(cWord) + ")";
}

void writeApplication(ReportText& report, const ReportInput& input, ErrorReport& result) {
  const ApplicationFacts& application = input.application;
  report.heading("Application");
  report.line("   Path and name: " + application.cProgramPath.substr(0, kPathLimit) +
              bitsSuffix(application.l64Bit, " bits"));
  report.line("   Size: " + sizePicture(application.nProgramSize) + " bytes");
  report.line("   Compiler version: " + application.cRuntimeVersion);
  report.line("   Kestrel  version: KTL 24.07");
  report.line("   C compiler version: " + application.cCompilerVersion +
              bitsSuffix(application.l64Bit, "-bit"));
  report.line(osLine(application, input.machine.os));
  report.line();
  // Start and end both come from the input, so the elapsed time and the time of the error below
  // rest on the same moment.
  report.line("   Time from start: " +
              elapsedText(SECSFROMSTART(input.start.nJulian, input.start.nSeconds, input.now)));
  report.line("   Error occurred at: " + dateText(input.now.nJulian) + ", " +
              timeOfDayText(input.now.nSeconds));
  // The whole message is masked once, and this one string goes to both the report and the dialog.
  // Masking only the report line would leave the dialog showing the raw text.
  const std::string cDescription =
      "   Error description: " + maskedForReport(ERRORMESSAGE(input.oError));
  report.line(cDescription);
  result.cDescriptionLine = cDescription + "\r\n";
  writeArguments(report, input.oError.ARGS);
}

// Frames with an empty procedure name are passed over here and in writeVariables, so both sections
// cover the same calls.
void writeStackCalls(ReportText& report, const ReportInput& input, ErrorReport& result) {
  report.heading("Stack Calls");
  for (const FrameFacts& frame : input.aFrames) {
    if (frame.cProcedure.empty()) continue;
    std::string cLine = "   Called from: " + frame.cModule + " => " +
                        trimmedRight(frame.cProcedure) + "( " + plainNumber(frame.nLine) + " )";
    // The line is written before it is moved into the result; after the move its content can no
    // longer be relied on.
    report.line(cLine);
    result.aStackLines.push_back(std::move(cLine));
  }
}

void writeSystem(ReportText& report, const MachineFacts& machine) {
  report.heading("System");
  // The division drops the fraction and one is added: 4,294,000,000 bytes give 4095, printed as
  // 4096.
  report.line(
      "   Hardware memory: " +
      plainNumber(static_cast<std::int64_t>(machine.nPhysicalMemory / kBytesPerMegabyte) + 1) +
      " megs");
  report.line();
  const std::string cPercent = plainNumber(kFreeResourcesPercent) + " %";
  report.line("   Free System resources: " + cPercent);
  report.line("        GDI    resources: " + cPercent);
  report.line("        User   resources: " + cPercent);
  report.line();
  report.line("   Windows total applications running: " +
              plainNumber(static_cast<std::int64_t>(machine.aTasks.size())));
  for (std::size_t n = 0; n < machine.aTasks.size(); ++n)
    report.line("    " + paddedNumber(static_cast<std::int64_t>(n + 1), 3) + " " +
                machine.aTasks[n]);
}

void writeVariable(ReportText& report, std::string_view cKind, std::size_t nNumber,
                   const FrameVariable& variable) {
  std::string cLine = "     " + std::string(cKind) + " " +
                      paddedNumber(static_cast<std::int64_t>(nNumber), 3) + ":    ";
  cLine += variable.typeLetter();
  cLine += "    ";
  // The variable's own secret flag is tested first, and a flagged value is never turned into text.
  // Others are shortened by CGETINFO and then masked by content.
  cLine += variable.isSecret() ? std::string(kSecretMarker)
                               : maskedForReport(CGETINFO(variable.value()));
  report.line(cLine);
}

void writeVariables(ReportText& report, const ReportInput& input) {
  report.heading("Variables in use");
  report.line("   Procedure     Type   Value");
  report.line("   " + std::string(26, '='));
  for (const FrameFacts& frame : input.aFrames) {
    if (frame.cProcedure.empty()) continue;
    report.line("   " + trimmedRight(frame.cProcedure));
    // Numbering starts again at 1 for each frame, and separately for parameters and locals.
    for (std::size_t n = 0; n < frame.aParams.size(); ++n)
      writeVariable(report, "Param", n + 1, frame.aParams[n]);
    for (std::size_t n = 0; n < frame.aLocals.size(); ++n)
      writeVariable(report, "Local", n + 1, frame.aLocals[n]);
  }
}

void writeRuntime(ReportText& report, const RuntimeFacts& runtime) {
  report.heading("Linked RDDs");
  for (const std::string& cDriver : runtime.aDrivers)
    report.line("   " + cDriver);
  // No table work area is ever opened, so this section stays empty.
  report.heading("DataBases in use");
  // Each class gets a number from 1 in three places; a number above 999 widens its line instead of
  // losing digits.
  report.heading("Classes in use:");
  for (std::size_t n = 0; n < runtime.aClasses.size(); ++n)
    report.line("   " + paddedNumber(static_cast<std::int64_t>(n + 1), 3) + " " +
                runtime.aClasses[n]);
  report.heading("Memory Analysis");
  report.line("      " + plainNumber(runtime.nStaticVariables) + " Static variables");
  report.line();
  report.line("   Dynamic memory consume:");
  report.line("      Actual  Value: " +
              paddedNumber(static_cast<std::int64_t>(runtime.nMemoryInUse), 10) + " bytes");
  report.line("      Highest Value: " +
              paddedNumber(static_cast<std::int64_t>(runtime.nMemoryHighest), 10) + " bytes");
}

}  // namespace

// Formats a size into nine characters. The seven padded digits get a separator before positions 1
// and 4: 1234567 becomes "1,234,567". Where the character before is still padding the separator is
// a blank, so 45678 becomes three blanks and "45,678".
std::string sizePicture(std::uint64_t nBytes) {
  // Eight digits or more do not fit the picture, so asterisks fill the same nine places.
  if (nBytes >= 10'000'000) return std::string(9, '*');
  const std::string cDigits = paddedNumber(static_cast<std::int64_t>(nBytes), 7);
  std::string cPicture;
  for (std::size_t n = 0; n < cDigits.size(); ++n) {
    if (n == 1 || n == 4) cPicture += cPicture.back() == ' ' ? ' ' : ',';
    cPicture += cDigits[n];
  }
  return cPicture;
}

ErrorReport buildErrorReport(const ReportInput& input) {
  ErrorReport result;
  ReportText report;
  writeApplication(report, input, result);
  writeStackCalls(report, input, result);
  writeSystem(report, input.machine);
  writeVariables(report, input);
  writeRuntime(report, input.runtime);
  // The text is taken once the last section is in; the two dialog fields were filled on the way by
  // the first two writers.
  result.cText = report.take();
  return result;
}

}  // namespace ws
