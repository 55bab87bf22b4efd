/*
 * Builds records of runtime failures and lets their fields be reached by name at run time. A
 * raiser gets a record from one of the two makeErrorRecord forms, with plain defaults or with a
 * generic kind and its standard text, then changes fields directly or through assign. Named reads
 * and writes share one constant table of member pointers, so they touch the same storage as the
 * public members.
 */
#include "runtime/error_record.h"

#include <array>
#include <utility>

#include "runtime/class_registry.h"
#include "values/ascii_case.h"

namespace ws {

namespace {

struct Description {
  int nCode;
  std::string_view cText;
};

// A code is matched by value, not by position, because the numbering has gaps: 8 is followed by
// 11.
constexpr Description kDescriptions[] = {
    {kGenUnknown, "Unknown error"},
    {kGenArgument, "Argument error"},
    {kGenBound, "Bound error"},
    {kGenStringOverflow, "String overflow"},
    {kGenNumericOverflow, "Numeric overflow"},
    {kGenZeroDivisor, "Zero divisor"},
    {kGenNumeric, "Numeric error"},
    {kGenSyntax, "Syntax error"},
    {kGenTooComplex, "Operation too complex"},
    {kGenMemoryLow, "Memory low"},
    {kGenUndefinedFunction, "Undefined function"},
    {kGenNoMethod, "No exported method"},
    {kGenNoVariable, "Variable does not exist"},
    {kGenNoAlias, "Alias does not exist"},
    {kGenNoExportedVariable, "No exported variable"},
    {kGenBadAliasCharacters, "Illegal characters in alias"},
    {kGenAliasInUse, "Alias already in use"},
    {kGenCreate, "Create error"},
    {kGenOpen, "Open error"},
    {kGenClose, "Close error"},
    {kGenRead, "Read error"},
    {kGenWrite, "Write error"},
    {kGenPrint, "Print error"},
    {kGenUnsupported, "Operation not supported"},
    {kGenLimit, "Limit exceeded"},
    {kGenCorruption, "Corruption detected"},
    {kGenDataType, "Data type error"},
    {kGenDataWidth, "Data width error"},
    {kGenNoWorkarea, "Workarea not in use"},
    {kGenNotIndexed, "Workarea not indexed"},
    {kGenExclusiveRequired, "Exclusive required"},
    {kGenLockRequired, "Lock required"},
    {kGenWriteNotAllowed, "Write not allowed"},
    {kGenAppendLock, "Append lock failed"},
    {kGenLockFailure, "Lock Failure"},
    {kGenDestructor, "Object destructor failure"},
    {kGenArrayAccess, "array access"},
    {kGenArrayAssign, "array assign"},
    {kGenArrayDimension, "array dimension"},
    {kGenNotArray, "not an array"},
    {kGenConditional, "conditional"},
};

struct Field {
  std::string_view cName;
  Value ErrorRecord::*pMember;
};

// A field without an entry here cannot be reached by name. The array size must equal the number of
// entries: a larger one would leave an entry with an empty name and a null member pointer.
constexpr std::array<Field, 14> kFields = {{
    {"SUBSYSTEM", &ErrorRecord::SUBSYSTEM},
    {"GENCODE", &ErrorRecord::GENCODE},
    {"SUBCODE", &ErrorRecord::SUBCODE},
    {"OSCODE", &ErrorRecord::OSCODE},
    {"SEVERITY", &ErrorRecord::SEVERITY},
    {"DESCRIPTION", &ErrorRecord::DESCRIPTION},
    {"OPERATION", &ErrorRecord::OPERATION},
    {"FILENAME", &ErrorRecord::FILENAME},
    {"ARGS", &ErrorRecord::ARGS},
    {"CANRETRY", &ErrorRecord::CANRETRY},
    {"CANDEFAULT", &ErrorRecord::CANDEFAULT},
    {"CANSUBSTITUTE", &ErrorRecord::CANSUBSTITUTE},
    {"TRIES", &ErrorRecord::TRIES},
    {"CARGO", &ErrorRecord::CARGO},
}};

const Field* fieldNamed(std::string_view cName) {
  for (const Field& field : kFields)
    if (equalIgnoringAsciiCase(field.cName, cName)) return &field;
  return nullptr;
}

}  // namespace

std::string_view genericDescription(int nGenCode) {
  for (const Description& description : kDescriptions)
    if (description.nCode == nGenCode) return description.cText;
  return {};
}

// ARGS and CARGO are left out of the list and so start as a default Value, which is nil.
ErrorRecord::ErrorRecord()
    : SUBSYSTEM(Value::string("")),
      GENCODE(Value::integer(0)),
      SUBCODE(Value::integer(0)),
      OSCODE(Value::integer(0)),
      SEVERITY(Value::integer(kSeverityError)),
      DESCRIPTION(Value::string("")),
      OPERATION(Value::string("")),
      FILENAME(Value::string("")),
      CANRETRY(Value::logical(false)),
      CANDEFAULT(Value::logical(false)),
      CANSUBSTITUTE(Value::logical(false)),
      TRIES(Value::integer(0)) {
  // The static runs its initialiser on the first construction alone; later records skip the
  // registry and its lock.
  static const int nClassNumber = joinClassRegistry("ERROR");
  (void)nClassNumber;
}

std::optional<Value> ErrorRecord::dataMember(std::string_view cName) const {
  if (const Field* field = fieldNamed(cName)) return this->*(field->pMember);
  return std::nullopt;
}

bool ErrorRecord::assign(std::string_view cName, Value uValue) {
  const Field* field = fieldNamed(cName);
  if (!field) return false;
  this->*(field->pMember) = std::move(uValue);
  return true;
}

Ref<ErrorRecord> makeErrorRecord() {
  // The constructor is private and only this overload is a friend, so the other one has to start
  // from here.
  return Ref<ErrorRecord>(new ErrorRecord());
}

Ref<ErrorRecord> makeErrorRecord(std::string_view cSubsystem, int nGenCode, int nSubCode,
                                 std::string_view cOperation) {
  Ref<ErrorRecord> oError = makeErrorRecord();
  oError->SUBSYSTEM = Value::string(cSubsystem);
  oError->GENCODE = Value::integer(nGenCode);
  oError->SUBCODE = Value::integer(nSubCode);
  // The text is taken once and does not follow later changes of GENCODE. A code outside the table
  // gives an empty text, while code 0 gives "Unknown error", unlike the default record, which has
  // code 0 and no text.
  oError->DESCRIPTION = Value::string(genericDescription(nGenCode));
  oError->OPERATION = Value::string(cOperation);
  return oError;
}

}  // namespace ws
