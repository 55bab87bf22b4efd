/*
 * Decides what becomes of a failure: a substitute value, a quiet refusal, or a report followed by
 * a question to the user. On the last path the report is built and written first, then the hook or
 * dialog gives a choice, then the post-error action runs, and only then is the process ended or
 * the choice returned. An absent choice means the process ends.
 */
#include "errors/error_handler.h"

#include <QImage>
#include <optional>

#include "errors/error_dialog.h"
#include "errors/error_logo.h"
#include "errors/error_report.h"
#include "errors/error_settings.h"
#include "errors/report_file.h"
#include "platform/gui_application.h"
#include "platform/modal_loop.h"
#include "platform/ui_resources.h"
#include "runtime/call_frames.h"
#include "runtime/process_state.h"
#include "runtime/quit_request.h"
#include "runtime/start_moment.h"

namespace ws {

namespace {

constexpr int kSharingViolation = 32;
constexpr int kAccessDenied = 5;

// Both cases need the record's permission to default; without it the same failure goes on to the
// report and the dialog.
bool settlesQuietly(const ErrorRecord& oError) {
  const std::int64_t nGenCode = oError.GENCODE.asInt64();
  const std::int64_t nOsCode = oError.OSCODE.asInt64();
  if (nGenCode == kGenOpen && (nOsCode == kSharingViolation || nOsCode == kAccessDenied))
    return oError.canDefault();
  return nGenCode == kGenAppendLock && oError.canDefault();
}

// Builds the report from the live facts, as the handler's own frame sees the
// call stack: level 0 is ERRORDIALOG, level 1 the installed block.
ErrorReport liveReport(const ErrorRecord& oError) {
  // One reading serves both as the recorded start and as the time of the error. If no start was
  // known, the report therefore shows zero elapsed time. The start is fetched only after the call
  // that may record it.
  const LocalMoment now = localNow();
  TIMEFROMSTART(now);  // records the start moment if start-up never did
  const StartMoment start = startMoment();
  return buildErrorReport({oError,
                           callStackLevels(kFirstReportedLevel, kLastReportedLevel),
                           {start.nJulian, start.nSeconds},
                           now,
                           liveApplicationFacts(),
                           liveMachineFacts(),
                           liveRuntimeFacts()});
}

Value stackLinesValue(const std::vector<std::string>& aLines) {
  std::vector<Value> aItems;
  aItems.reserve(aLines.size());
  for (const std::string& cLine : aLines)
    aItems.push_back(Value::string(cLine));
  return Value::array(std::move(aItems));
}

// Step 7: the dialog hook when one is set, otherwise the error dialog. The
// choice stays none after the hook, and where no window can be opened.
std::optional<bool> askUser(const Ref<ErrorRecord>& oError, const ErrorReport& report,
                            const QImage& logo) {
  const std::string cPath = errorReportPath();
  const Value bHook = errorDialogHook();
  if (bHook.isBlock()) {
    const Value aArgs[] = {Value::object(oError), stackLinesValue(report.aStackLines),
                           Value::string(report.cText), Value::string(cPath)};
    bHook.blockRef().eval(aArgs);
    return std::nullopt;
  }
  // With no choice returned, the caller ends the process once the report is written and the
  // post-error action has run.
  if (!guiApplicationRunning()) return std::nullopt;
  return showErrorDialog({oError->canRetry(), oError->canDefault(), report.cDescriptionLine,
                          report.aStackLines, errorReportFolder(), errorReportFileName()},
                         logo);
}

}  // namespace

// The quit request comes last because this function does not return; the steps above it would
// otherwise be skipped.
void endProcessAfterFailure() {
  FREERESOURCES();
  ERRORLEVEL(1);
  endAllModalLoops();  // the window-quit message: every modal loop ends
  requestQuit();
}

Value ERRORDIALOG(const Ref<ErrorRecord>& oError) {
  // This frame is level 0 of the stack that liveReport reads, so it has to be in place before the
  // report is built.
  CallFrame frame("ERRORDIALOG");
  frame.param(Value::object(oError));

  if (oError->GENCODE.asInt64() == kGenZeroDivisor) return Value::integer(0);
  if (settlesQuietly(*oError)) {
    NETERR(true);
    return Value::logical(false);
  }
  // Checked before any report is made, so a failure inside the dialog neither overwrites the first
  // report nor opens a second window.
  if (errorDialogRunning()) endProcessAfterFailure();

  const ErrorReport report = liveReport(*oError);
  writeReportFile(errorReportPath(), report.cText);

  std::optional<QImage> logo = makeErrorLogo();
  // The dialog refers to this image rather than copying it, so it is released only after askUser
  // has returned.
  const std::optional<bool> lChoice = askUser(oError, report, *logo);
  logo.reset();

  const Value bAction = postErrorAction();
  if (bAction.isBlock()) {
    const Value aArgs[] = {Value::string(errorReportPath()), Value::object(oError)};
    bAction.blockRef().eval(aArgs);
  }

  // Retry counts only while LWRUNNING holds; without it, Retry ends the process just as Quit does.
  // Default returns false in either case.
  if (!lChoice || (*lChoice && !LWRUNNING())) endProcessAfterFailure();
  return Value::logical(*lChoice);
}

}  // namespace ws
