/*
 * Renders failure records and single values as short one-line texts. ERRORMESSAGE joins a prefix,
 * the subsystem and its code, the description and one detail, and puts question marks where
 * subsystem or code has the wrong type. The number helpers serve the report's columns as well.
 */
#include "errors/error_message.h"

#include "values/value_text.h"

namespace ws {

namespace {

// The text of a record field that should hold a string; nil is empty.
std::string fieldText(const Value& uField) {
  if (uField.isString()) return std::string(uField.str());
  return CVALTOCHAR(uField);
}

// A nonzero OS code displaces the severity word: code 5 gives "(DOS Error 5) " even for a warning.
std::string summaryPrefix(const ErrorRecord& oError) {
  const std::int64_t nOsCode = oError.OSCODE.asInt64();
  if (nOsCode != 0) return "(DOS Error " + plainNumber(nOsCode) + ") ";
  return oError.SEVERITY.asInt64() > kSeverityWarning ? "Error " : "Warning ";
}

}  // namespace

std::string plainNumber(std::int64_t nValue) {
  return std::to_string(nValue);
}

std::string paddedNumber(std::int64_t nValue, int nWidth) {
  std::string cDigits = plainNumber(nValue);
  // 12 in four positions becomes two blanks and "12", while 12345 is returned uncut.
  if (static_cast<int>(cDigits.size()) < nWidth)
    cDigits.insert(0, static_cast<std::size_t>(nWidth) - cDigits.size(), ' ');
  return cDigits;
}

std::string ERRORMESSAGE(const ErrorRecord& oError) {
  std::string cMessage = summaryPrefix(oError);
  cMessage += oError.SUBSYSTEM.isString() ? std::string(oError.SUBSYSTEM.str()) : "???";
  cMessage += oError.SUBCODE.isNumber() ? "/" + CVALTOCHAR(oError.SUBCODE) : "/???";
  if (oError.DESCRIPTION.isString()) cMessage += "  " + std::string(oError.DESCRIPTION.str());

  const std::string cFileName = fieldText(oError.FILENAME);
  const std::string cOperation = fieldText(oError.OPERATION);
  // Only one detail is added: the file name wins, and the operation is used when there is no file
  // name.
  if (!cFileName.empty()) {
    cMessage += ": " + cFileName;
  } else if (!cOperation.empty()) {
    cMessage += ": " + cOperation;
  }
  return cMessage;
}

std::string CGETINFO(const Value& xValue) {
  // Arrays and objects are summarised rather than expanded, so one value stays on one line
  // whatever it contains.
  switch (xValue.type()) {
    case Value::Type::String:
      return "\"" + std::string(xValue.str()) + "\"";
    case Value::Type::Object:
      return "Class: " + xValue.objectRef().className();
    case Value::Type::Array:
      return "Len: " + paddedNumber(static_cast<std::int64_t>(xValue.items().size()), 4);
    default:
      return CVALTOCHAR(xValue);
  }
}

}  // namespace ws
