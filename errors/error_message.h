#pragma once

#include <string>

#include "runtime/error_record.h"
#include "values/value.h"

namespace ws {

// The one-line summary of a failure: "Error BASE/1003  Variable does not
// exist: NAME", or "(DOS Error 5) " in front when it has an OS code.
std::string ERRORMESSAGE(const ErrorRecord& oError);

// The short form of a value in the report's variables section: a string in
// double quotes, an object as "Class: " and its class, an array as "Len: " and
// its length in four positions, anything else as its text.
std::string CGETINFO(const Value& xValue);

// A number without leading or trailing blanks.
std::string plainNumber(std::int64_t nValue);
// A number right-aligned in nWidth positions; a wider number keeps all its digits.
std::string paddedNumber(std::int64_t nValue, int nWidth);

}  // namespace ws
