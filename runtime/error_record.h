#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "values/ref_counted.h"
#include "values/value.h"

namespace ws {

// Generic kinds of failure (the GENCODE field). A component may also use a
// code of its own outside this list.
enum GenericCode : int {
  kGenUnknown = 0,
  kGenArgument = 1,
  kGenBound = 2,
  kGenStringOverflow = 3,
  kGenNumericOverflow = 4,
  kGenZeroDivisor = 5,
  kGenNumeric = 6,
  kGenSyntax = 7,
  kGenTooComplex = 8,
  kGenMemoryLow = 11,
  kGenUndefinedFunction = 12,
  kGenNoMethod = 13,
  kGenNoVariable = 14,
  kGenNoAlias = 15,
  kGenNoExportedVariable = 16,
  kGenBadAliasCharacters = 17,
  kGenAliasInUse = 18,
  kGenCreate = 20,
  kGenOpen = 21,
  kGenClose = 22,
  kGenRead = 23,
  kGenWrite = 24,
  kGenPrint = 25,
  kGenUnsupported = 30,
  kGenLimit = 31,
  kGenCorruption = 32,
  kGenDataType = 33,
  kGenDataWidth = 34,
  kGenNoWorkarea = 35,
  kGenNotIndexed = 36,
  kGenExclusiveRequired = 37,
  kGenLockRequired = 38,
  kGenWriteNotAllowed = 39,
  kGenAppendLock = 40,
  kGenLockFailure = 41,
  kGenDestructor = 45,
  kGenArrayAccess = 46,
  kGenArrayAssign = 47,
  kGenArrayDimension = 48,
  kGenNotArray = 49,
  kGenConditional = 50,
};

// Severity levels: the handler treats values above kSeverityWarning as errors.
inline constexpr int kSeverityWarning = 1;
inline constexpr int kSeverityError = 2;

// The standard description of a generic kind; empty for codes without one.
std::string_view genericDescription(int nGenCode);

// The description of one runtime failure, an object of class "ERROR". The
// raising component creates it with makeErrorRecord, fills it and launches it
// (runtime/error_launch.h); the handler only reads it. Fields hold any Value so
// that a record filled by name can carry what the raiser put there.
class ErrorRecord final : public Object {
 public:
  Value SUBSYSTEM;      // "C" component that raised the failure
  Value GENCODE;        // "N" generic kind
  Value SUBCODE;        // "N" code within the component
  Value OSCODE;         // "N" operating-system code behind it, 0 when none
  Value SEVERITY;       // "N" kSeverityError for ordinary failures
  Value DESCRIPTION;    // "C" text of the failure
  Value OPERATION;      // "C" function, method or operator that failed
  Value FILENAME;       // "C" file involved, empty when none
  Value ARGS;           // "A" or nil: arguments of the failed operation
  Value CANRETRY;       // "L" the operation may be retried
  Value CANDEFAULT;     // "L" the operation may continue with its default result
  Value CANSUBSTITUTE;  // "L" the handler's result becomes the operation's result
  Value TRIES;          // "N" launches with retry permitted so far
  Value CARGO;          // free slot for the raiser

  std::string className() const override { return "ERROR"; }
  // The field of that name, any letter case; nothing for an unknown name.
  std::optional<Value> dataMember(std::string_view cName) const override;
  // Replaces the field of that name; false (and no change) for an unknown name.
  bool assign(std::string_view cName, Value uValue);

  bool canRetry() const { return CANRETRY.asLogical(); }
  bool canDefault() const { return CANDEFAULT.asLogical(); }
  bool canSubstitute() const { return CANSUBSTITUTE.asLogical(); }

 private:
  friend Ref<ErrorRecord> makeErrorRecord();
  ErrorRecord();
};

// A record with the defaults: empty texts, codes 0, severity error, no
// permissions, no arguments, no tries, nil cargo.
Ref<ErrorRecord> makeErrorRecord();
// A record of a generic kind, described by that kind's standard text.
Ref<ErrorRecord> makeErrorRecord(std::string_view cSubsystem, int nGenCode, int nSubCode,
                                 std::string_view cOperation = {});

}  // namespace ws
