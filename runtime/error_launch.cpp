#include "runtime/error_launch.h"

#include "runtime/internal_error_log.h"
#include "runtime/module_statics.h"
#include "runtime/protected_section.h"
#include "runtime/quit_request.h"

namespace ws {

namespace {

Value& globalErrorBlock() {
  static Value bErrorBlock;
  return bErrorBlock;
}

thread_local int nActiveHandlerCalls = 0;
thread_local int nLastOsError = 0;

// Counts one active call of the error block for as long as it runs,
// whichever way it ends.
class HandlerCallScope {
 public:
  HandlerCallScope() noexcept { ++nActiveHandlerCalls; }
  ~HandlerCallScope() { --nActiveHandlerCalls; }
  HandlerCallScope(const HandlerCallScope&) = delete;
  HandlerCallScope& operator=(const HandlerCallScope&) = delete;
};

Value callErrorBlock(const Value& bBlock, const Ref<ErrorRecord>& oError) {
  HandlerCallScope scope;
  const Value aArgs[] = {Value::object(oError)};
  return bBlock.blockRef().eval(aArgs);
}

LaunchOutcome applyAnswer(const ErrorRecord& oError, Value uAnswer) {
  if (oError.canSubstitute()) return {Recovery::Substitute, std::move(uAnswer)};
  if (uAnswer.isLogical()) {
    if (uAnswer.asLogical() && oError.canRetry()) return {Recovery::Retry, {}};
    if (!uAnswer.asLogical() && oError.canDefault()) return {Recovery::Default, {}};
  }
  endUnrecoverable(kErrorRecoveryFailure, "Error recovery failure");
}

}  // namespace

Value ERRORBLOCK() {
  return globalErrorBlock();
}

Value ERRORBLOCK(const Value& bNew) {
  Value bPrevious = globalErrorBlock();
  if (bNew.isBlock()) globalErrorBlock() = bNew;
  return bPrevious;
}

void clearErrorBlock() noexcept {
  globalErrorBlock() = Value();
}

int activeHandlerCalls() noexcept {
  return nActiveHandlerCalls;
}

int lastOsErrorCode() noexcept {
  return nLastOsError;
}

LaunchOutcome launchError(const Ref<ErrorRecord>& oError) {
  if (insideProtectedSection()) BREAK(Value::object(oError));

  const Value bBlock = globalErrorBlock();
  if (!bBlock.isBlock()) endUnrecoverable(kNoErrorBlock, "No ERRORBLOCK() for error");
  if (nActiveHandlerCalls >= kMaxHandlerCalls)
    endUnrecoverable(kTooManyHandlerCalls, "Too many recursive error handler calls");

  nLastOsError = static_cast<int>(oError->OSCODE.asInt64());
  if (oError->canRetry()) oError->TRIES = Value::integer(oError->TRIES.asInt64() + 1);

  Value uAnswer = callErrorBlock(bBlock, oError);
  // A quit asked for while the block ran (and caught on the way out, say by
  // an event guard) still abandons the failing operation.
  checkQuit();
  return applyAnswer(*oError, std::move(uAnswer));
}

Value raiseError(const Ref<ErrorRecord>& oError, const Value& uDefault) {
  return raiseUntilSettled([&] { return Attempt::failed(oError); }, uDefault);
}

namespace {
// This module's process-wide state, as the error report counts it: the global error block.
[[maybe_unused]] const int nStaticsJoined = joinModuleStatics(1);
}  // namespace

}  // namespace ws
