#pragma once

#include <optional>
#include <utility>

#include "runtime/error_record.h"
#include "values/ref_counted.h"
#include "values/value.h"

namespace ws {

// The global error block: a code block of one argument (the ErrorRecord as an
// "O" value) whose result decides how a failure ends. The first form returns
// it (nil when none is installed); the second installs bNew when it is a
// block and returns the block it replaced.
Value ERRORBLOCK();
Value ERRORBLOCK(const Value& bNew);
// Start-up begins with no error block: ERRORSYS installs the first one.
void clearErrorBlock() noexcept;

// At most this many calls of the error block may be active at once.
inline constexpr int kMaxHandlerCalls = 8;
// Calls of the error block active now on this thread.
int activeHandlerCalls() noexcept;

// The operating-system code of the last launched failure on this thread.
int lastOsErrorCode() noexcept;

// How the error block settled a launched failure.
enum class Recovery {
  Substitute,  // uValue becomes the failing operation's result
  Retry,       // run the operation again
  Default,     // continue with the operation's default result
};

struct LaunchOutcome {
  Recovery eRecovery;
  Value uValue;  // the block's result, for Substitute
};

// Launches a failure. Inside a protected section the failure leaves the
// innermost section (SectionBreak carrying the record). Otherwise the global
// error block is called and its answer checked against the record's
// permissions; an answer the record does not permit, a missing block and a
// ninth nested call end the process as unrecoverable failures. A quit request
// made while the block ran passes through as QuitUnwind.
LaunchOutcome launchError(const Ref<ErrorRecord>& oError);

// One attempt of an operation that can fail: its result, or the record of
// its failure.
class Attempt {
 public:
  static Attempt succeeded(Value uResult) { return Attempt(std::move(uResult), {}); }
  static Attempt failed(Ref<ErrorRecord> oFailure) { return Attempt({}, std::move(oFailure)); }

  const Value& result() const noexcept { return uResult; }
  const Ref<ErrorRecord>& failure() const noexcept { return oFailure; }

 private:
  Attempt(Value uValue, Ref<ErrorRecord> oRecord)
      : uResult(std::move(uValue)), oFailure(std::move(oRecord)) {}
  Value uResult;
  Ref<ErrorRecord> oFailure;
};

// The raise helper. Runs the operation until it succeeds or the error block
// settles its failure: a substitute is returned as the result, a default
// answer returns uDefault, a retry runs the operation again. A repeated
// failure launches the first record again, so its TRIES keeps counting.
template <class Operation>
Value raiseUntilSettled(Operation&& fnAttempt, const Value& uDefault = {}) {
  Ref<ErrorRecord> oFirstFailure;
  for (;;) {
    Attempt attempt = fnAttempt();
    if (!attempt.failure()) return attempt.result();
    if (!oFirstFailure) oFirstFailure = attempt.failure();
    LaunchOutcome outcome = launchError(oFirstFailure);
    if (outcome.eRecovery == Recovery::Substitute) return std::move(outcome.uValue);
    if (outcome.eRecovery == Recovery::Default) return uDefault;
  }
}

// Raises a failure whose operation cannot succeed on a retry without the
// raiser doing it again: a retry launches the same record again.
Value raiseError(const Ref<ErrorRecord>& oError, const Value& uDefault = {});

}  // namespace ws
