#pragma once

#include <string_view>

#include "automation/automation_dispatch.h"
#include "runtime/error_record.h"
#include "values/value.h"

namespace ws {

// The failure records of the automation wrapper, each with severity error,
// the failed call's arguments in ARGS and no permission but the one stated.

// No object could be made: "TOleAuto", 1001, -1, the last status by name,
// operation TOLEAUTO:NEW; the handler may substitute a result.
Ref<ErrorRecord> creationFailure(HRESULT nStatus, const Value& aArgs);
// The object has no member of that name: "WINOLE", 13, 1009, "No exported method".
Ref<ErrorRecord> memberNameFailure(HRESULT nStatus, std::string_view cMember, const Value& aArgs);
// The member call failed: "WINOLE", 1, 1007; for DISP_E_EXCEPTION the
// object's description with its code and its source as the file name,
// otherwise "Argument error".
Ref<ErrorRecord> memberCallFailure(HRESULT nStatus, ExcepInfo& excep, std::string_view cMember,
                                   const Value& aArgs);

// The description of an object's exception: its text (deferred fill-in run
// first, ANSI code page) followed by " (%d)" with the exception code, or by
// " (0x%08lX)" with the status when the code is 0.
std::string exceptionDescription(ExcepInfo& excep);

}  // namespace ws
