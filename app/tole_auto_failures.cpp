/*
 * Builds the error records for the ways the wrapper can fail: creating an object, finding a member
 * and calling it. wrapperRecord fills the fields they share, and each function then adds its own
 * OSCODE and DESCRIPTION. The records are only built here; the caller raises them.
 */
#include "app/tole_auto_failures.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "automation/automation_status.h"
#include "values/text_encoding.h"

namespace ws {

namespace {

constexpr int kCreationGenCode = 1001;
constexpr int kCreationSubCode = -1;
constexpr int kMemberNameSubCode = 1009;
constexpr int kMemberCallSubCode = 1007;

Ref<ErrorRecord> wrapperRecord(std::string_view cSubsystem, int nGenCode, int nSubCode,
                               std::string_view cOperation, const Value& aArgs) {
  Ref<ErrorRecord> oError = makeErrorRecord(cSubsystem, nGenCode, nSubCode, cOperation);
  oError->SEVERITY = Value::integer(kSeverityError);
  oError->ARGS = aArgs;
  return oError;
}

}  // namespace

std::string exceptionDescription(ExcepInfo& excep) {
  if (excep.pfnDeferredFillIn) {
    // The callback is moved out and the field emptied before the call, so a second use of the same
    // record does not run it again. It must run before the codes are read, since it may fill them
    // in.
    auto fnFillIn = std::move(excep.pfnDeferredFillIn);
    excep.pfnDeferredFillIn = nullptr;
    fnFillIn(excep);
  }
  char cSuffix[32];
  // A wCode of 1004 gives " (1004)"; with wCode 0 and scode 0x80020009 the suffix is "
  // (0x80020009)". The 32-bit cast stops a negative status from being sign-extended where long has
  // 64 bits.
  if (excep.wCode != 0)
    std::snprintf(cSuffix, sizeof cSuffix, " (%d)", static_cast<int>(excep.wCode));
  else
    std::snprintf(cSuffix, sizeof cSuffix, " (0x%08lX)",
                  static_cast<unsigned long>(static_cast<std::uint32_t>(excep.scode)));
  return ansiFromUtf16(excep.bstrDescription) + cSuffix;
}

Ref<ErrorRecord> creationFailure(HRESULT nStatus, const Value& aArgs) {
  Ref<ErrorRecord> oError =
      wrapperRecord("TOleAuto", kCreationGenCode, kCreationSubCode, "TOLEAUTO:NEW", aArgs);
  // The status appears only by name, in DESCRIPTION.
  oError->OSCODE = Value::integer(0);
  oError->DESCRIPTION = Value::string(statusName(nStatus));
  oError->CANSUBSTITUTE = Value::logical(true);
  return oError;
}

Ref<ErrorRecord> memberNameFailure(HRESULT nStatus, std::string_view cMember, const Value& aArgs) {
  Ref<ErrorRecord> oError =
      wrapperRecord("WINOLE", kGenNoMethod, kMemberNameSubCode, cMember, aArgs);
  oError->OSCODE = Value::integer(nStatus);
  oError->DESCRIPTION = Value::string(genericDescription(kGenNoMethod));
  return oError;
}

Ref<ErrorRecord> memberCallFailure(HRESULT nStatus, ExcepInfo& excep, std::string_view cMember,
                                   const Value& aArgs) {
  Ref<ErrorRecord> oError =
      wrapperRecord("WINOLE", kGenArgument, kMemberCallSubCode, cMember, aArgs);
  oError->OSCODE = Value::integer(nStatus);
  if (nStatus == DISP_E_EXCEPTION) {
    // The description comes first because its deferred fill-in may also set bstrSource, which the
    // next line reads.
    oError->DESCRIPTION = Value::string(exceptionDescription(excep));
    oError->FILENAME = Value::string(ansiFromUtf16(excep.bstrSource));
  } else {
    oError->DESCRIPTION = Value::string(genericDescription(kGenArgument));
  }
  return oError;
}

}  // namespace ws
