/*
 * Launches error records against a chosen error block and checks what becomes of the block's
 * answer: a recovery handed back to the caller, the end of the process with a log entry, a break
 * out of a protected section, or a quit. In the table test, recordWith builds the record,
 * launchCase installs the block and launches, and the switch on eExpect picks the checks. The
 * later tests go through raiseUntilSettled and raiseError, which act on the recovery, and through
 * ERRORBLOCK itself. The installed block outlasts a test, so each test installs its own first.
 */
#include "runtime/error_launch.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/internal_error_log.h"
#include "runtime/protected_section.h"
#include "runtime/quit_request.h"
#include "tests/support/scratch_folder.h"

namespace ws {
namespace {

// Bits that can be joined in nPermits; recordWith turns each one into the matching CAN field of
// the record.
enum Permit : unsigned { kNone = 0, kRetry = 1, kDefault = 2, kSubstitute = 4 };

enum class Setting {
  Plain,            // a launch with the block installed
  NoBlock,          // nothing installed yet
  InsideSection,    // a protected section runs around the launch
  QuitDuringBlock,  // the block asks to quit, and something swallows the unwind
  NestedUnder,      // launched while nActive block calls already run
};

// The first three return to the caller with a recovery; the other three never return from the
// launch, so each needs its own way of being caught.
enum class Expect { Substitute, Retry, Default, EndsProcess, LeavesSection, Quits };

struct LaunchCase {
  std::string_view cName;
  Setting eSetting;
  unsigned nPermits;
  Value uAnswer;
  Expect eExpect;
  // With 7, the block launches again while fewer than eight calls are open, so the eighth call is
  // the first to answer without launching.
  int nActive = 0;   // for NestedUnder
  int nEndCode = 0;  // for EndsProcess
  std::string_view cEndText = {};
};

Ref<ErrorRecord> recordWith(unsigned nPermits) {
  Ref<ErrorRecord> oError = makeErrorRecord("BASE", kGenOpen, 2021, "FOPEN");
  // A recognisable system error number: the table test expects lastOsErrorCode() to give the same
  // 32 after a launch.
  oError->OSCODE = Value::integer(32);
  oError->CANRETRY = Value::logical(nPermits & kRetry);
  oError->CANDEFAULT = Value::logical(nPermits & kDefault);
  oError->CANSUBSTITUTE = Value::logical(nPermits & kSubstitute);
  return oError;
}

// Counts block calls since launchCase last reset it. Calls made inside EXPECT_EXIT happen in
// another process and do not show here.
int nBlockCalls = 0;

// The block outlives this call, so it captures copies of the answer and the settings rather than
// the case itself.
void installAnswering(const LaunchCase& c) {
  Value uAnswer = c.uAnswer;
  const int nActive = c.nActive;
  const bool lQuit = c.eSetting == Setting::QuitDuringBlock;
  ERRORBLOCK(makeBlock([=](std::span<const Value>) -> Value {
    ++nBlockCalls;
    // Each call launches one more failure until nActive calls stand open.
    if (activeHandlerCalls() < nActive + 1 && nActive > 0) launchError(recordWith(kDefault));
    // After the swallowed unwind the block returns its answer as if nothing had happened. The case
    // still expects QuitUnwind, so the launch has to notice the pending quit by itself and not use
    // the answer.
    if (lQuit) {
      try {
        requestQuit();
      } catch (const QuitUnwind&) {
        // swallowed, as an event guard would while it ends a modal loop
      }
    }
    return uAnswer;
  }));
}

// Sets the block anew for each case, because the one from the case before is still installed.
// InsideSection needs nothing extra here: the caller wraps this call in the section.
LaunchOutcome launchCase(const LaunchCase& c, const Ref<ErrorRecord>& oError) {
  nBlockCalls = 0;
  if (c.eSetting == Setting::NoBlock) {
    clearErrorBlock();
  } else {
    installAnswering(c);
  }
  return launchError(oError);
}

TEST(ErrorLaunch, protocolBranches) {
  const LaunchCase cases[] = {
      {"no error block", Setting::NoBlock, kRetry | kDefault, Value::logical(false),
       Expect::EndsProcess, 0, kNoErrorBlock, "No ERRORBLOCK() for error"},
      {"substitute takes any type", Setting::Plain, kSubstitute, Value::string("text"),
       Expect::Substitute},
      {"substitute wins over a logical", Setting::Plain, kSubstitute | kDefault,
       Value::logical(true), Expect::Substitute},
      {"retry when permitted", Setting::Plain, kRetry, Value::logical(true), Expect::Retry},
      {"default when permitted", Setting::Plain, kDefault, Value::logical(false), Expect::Default},
      {"retry not permitted", Setting::Plain, kDefault, Value::logical(true), Expect::EndsProcess,
       0, kErrorRecoveryFailure, "Error recovery failure"},
      {"default not permitted", Setting::Plain, kRetry, Value::logical(false), Expect::EndsProcess,
       0, kErrorRecoveryFailure, "Error recovery failure"},
      {"number without substitution", Setting::Plain, kRetry | kDefault, Value::integer(0),
       Expect::EndsProcess, 0, kErrorRecoveryFailure, "Error recovery failure"},
      {"nil without substitution", Setting::Plain, kRetry | kDefault, Value(), Expect::EndsProcess,
       0, kErrorRecoveryFailure, "Error recovery failure"},
      {"eighth active call", Setting::NestedUnder, kDefault, Value::logical(false), Expect::Default,
       kMaxHandlerCalls - 1},
      {"ninth active call", Setting::NestedUnder, kDefault, Value::logical(false),
       Expect::EndsProcess, kMaxHandlerCalls, kTooManyHandlerCalls,
       "Too many recursive error handler calls"},
      {"inside a protected section", Setting::InsideSection, kDefault, Value::logical(false),
       Expect::LeavesSection},
      {"quit asked in the block", Setting::QuitDuringBlock, kDefault, Value::logical(false),
       Expect::Quits},
  };

  for (const LaunchCase& c : cases) {
    SCOPED_TRACE(std::string(c.cName));
    const Ref<ErrorRecord> oError = recordWith(c.nPermits);
    switch (c.eExpect) {
      case Expect::EndsProcess: {
        // Made before the launch so that the log of the ending process lands in this folder, where
        // it can be read afterwards.
        test::ScratchFolder scratch;
        // The launch runs in a child process. Its exit code is 1 for each of these failures, so
        // only the log tells which end code was reached.
        EXPECT_EXIT(launchCase(c, oError), testing::ExitedWithCode(1), "");
        const std::string cLog = test::fileText(scratch.path() / kInternalErrorLogName);
        EXPECT_NE(cLog.find("Unrecoverable error " + std::to_string(c.nEndCode) + ": " +
                            std::string(c.cEndText) + "\n"),
                  std::string::npos)
            << cLog;
        break;
      }
      case Expect::LeavesSection: {
        // Stays false when the launch leaves the section by unwinding; a launch that returned
        // would set it.
        bool lRanOn = false;
        const auto uBroken = protectedSection([&] {
          launchCase(c, oError);
          lRanOn = true;
        });
        ASSERT_TRUE(uBroken && uBroken->isObject());
        // The break carries the launched record itself, not a copy. The block is never called,
        // since the section takes the failure first.
        EXPECT_EQ(&uBroken->objectRef(), oError.get());
        EXPECT_FALSE(lRanOn);
        EXPECT_EQ(nBlockCalls, 0);
        EXPECT_FALSE(insideProtectedSection());
        break;
      }
      case Expect::Quits:
        EXPECT_THROW(launchCase(c, oError), QuitUnwind);
        // The quit request outlives the exception; left in place, it would still be pending for
        // the tests that follow.
        clearQuitState();
        break;
      default: {
        const LaunchOutcome outcome = launchCase(c, oError);
        const Recovery eWanted = c.eExpect == Expect::Substitute ? Recovery::Substitute
                                 : c.eExpect == Expect::Retry    ? Recovery::Retry
                                                                 : Recovery::Default;
        EXPECT_EQ(outcome.eRecovery, eWanted);
        if (eWanted == Recovery::Substitute) {
          EXPECT_EQ(outcome.uValue, c.uAnswer);
        }
        // A launch counts as a try only when the record permits a retry: 1 for kRetry, 0 for
        // kDefault or kSubstitute.
        EXPECT_EQ(oError->TRIES, Value::integer((c.nPermits & kRetry) ? 1 : 0));
        EXPECT_EQ(lastOsErrorCode(), 32);
        // Back to zero even after the nested case, so the finished calls do not use up the limit
        // for later launches.
        EXPECT_EQ(activeHandlerCalls(), 0);
      }
    }
  }
}

// Fails nFailures times, then succeeds with "done".
struct FlakyOperation {
  int nFailures;
  int nCalls = 0;
  // Each failure brings a newly made record, so a caller that used the latest one would show a
  // different record, with its tries started over.
  Attempt operator()() {
    ++nCalls;
    if (nCalls <= nFailures) return Attempt::failed(recordWith(kRetry | kDefault));
    return Attempt::succeeded(Value::string("done"));
  }
};

TEST(ErrorLaunch, raiseHelper_retriesWithTheFirstRecordUntilTheOperationSucceeds) {
  // Holding references keeps the records alive, so two equal entries mean the same record and not
  // a reused address.
  std::vector<Ref<ErrorRecord>> aSeen;
  ERRORBLOCK(makeBlock([&](std::span<const Value> aArgs) {
    aSeen.emplace_back(static_cast<ErrorRecord*>(&aArgs[0].objectRef()));
    return Value::logical(true);
  }));
  FlakyOperation operation{3};
  EXPECT_EQ(raiseUntilSettled(operation), Value::string("done"));
  // Three failures, each answered with a retry, and then the call that succeeds.
  EXPECT_EQ(operation.nCalls, 4);
  ASSERT_EQ(aSeen.size(), 3u);
  EXPECT_EQ(aSeen[0], aSeen[2]);
  // The count rises by one with each launch of the same record, so three retries leave 3.
  EXPECT_EQ(aSeen[0]->TRIES, Value::integer(3));
}

TEST(ErrorLaunch, raiseHelper_givesTheSubstituteOrTheDefault) {
  ERRORBLOCK(makeBlock([](std::span<const Value>) { return Value::logical(false); }));
  FlakyOperation failsOnce{1};
  // The answer false picks the default, which is the second argument, and the operation is not
  // called again.
  EXPECT_EQ(raiseUntilSettled(failsOnce, Value::integer(-1)), Value::integer(-1));
  EXPECT_EQ(failsOnce.nCalls, 1);

  ERRORBLOCK(makeBlock([](std::span<const Value>) { return Value::integer(0); }));
  const Ref<ErrorRecord> oDivision = makeErrorRecord("BASE", kGenZeroDivisor, 1340, "/");
  oDivision->CANSUBSTITUTE = Value::logical(true);
  // The block's 0 is the result because substitution is permitted; 99 would come back only for the
  // default.
  EXPECT_EQ(raiseError(oDivision, Value::integer(99)), Value::integer(0));
}

TEST(ErrorLaunch, errorBlock_installsOnlyBlocksAndReturnsThePrevious) {
  const Value bFirst = makeBlock([](std::span<const Value>) { return Value(); });
  ERRORBLOCK(bFirst);
  // A value that is not a block is refused: the call returns the current block and leaves it
  // installed, as the next call without an argument shows.
  EXPECT_EQ(ERRORBLOCK(Value::integer(1)).identity(), bFirst.identity());
  EXPECT_EQ(ERRORBLOCK().identity(), bFirst.identity());
  const Value bSecond = makeBlock([](std::span<const Value>) { return Value(); });
  EXPECT_EQ(ERRORBLOCK(bSecond).identity(), bFirst.identity());
  EXPECT_EQ(ERRORBLOCK().identity(), bSecond.identity());
}

}  // namespace
}  // namespace ws
