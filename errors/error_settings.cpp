/*
 * Keeps the error handler's folder, file name, dialog hook and post-error block in one static
 * object. A setter hands back the value held before the call and stores the new one only if the
 * arguments fit, so a call without arguments just reads. The plain getters return what is current
 * at that moment.
 */
#include "errors/error_settings.h"

#include "runtime/module_statics.h"

namespace ws {

namespace {

// Paths here use the system's separator: the folder is the current one.
constexpr std::string_view kFirstFolder = "./";
constexpr std::string_view kFirstFileName = "error.log";

struct ErrorSettings {
  Value cFolder = Value::string(kFirstFolder);
  Value cFileName = Value::string(kFirstFileName);
  Value bDialogHook;
  Value bPostErrorAction;
};

ErrorSettings& settings() {
  static ErrorSettings current;
  return current;
}

// The argument matches the number of fields in ErrorSettings; change the two together.
[[maybe_unused]] const int nStaticsJoined = joinModuleStatics(4);

// Replaces a setting with the only argument when there is exactly one and it
// is of the setting's type; returns the setting as it was.
Value replaceWithOnlyArgument(Value& uSetting, std::span<const Value> aArgs, Value::Type eType) {
  // Copied before the assignment: uSetting refers to the stored value, which the next line may
  // overwrite.
  Value uPrevious = uSetting;
  if (aArgs.size() == 1 && aArgs[0].type() == eType) uSetting = aArgs[0];
  return uPrevious;
}

// The span points at the caller's value, so it must not outlive uArg.
std::span<const Value> one(const Value& uArg) {
  return {&uArg, 1};
}

}  // namespace

Value SETERRORPATH(std::span<const Value> aArgs) {
  return replaceWithOnlyArgument(settings().cFolder, aArgs, Value::Type::String);
}

Value SETERRORPATH(const Value& cFolder) {
  return SETERRORPATH(one(cFolder));
}

Value SETERRORFILENAME(std::span<const Value> aArgs) {
  return replaceWithOnlyArgument(settings().cFileName, aArgs, Value::Type::String);
}

Value SETERRORFILENAME(const Value& cName) {
  return SETERRORFILENAME(one(cName));
}

Value SETERRORDIALOG(std::span<const Value> aArgs) {
  return replaceWithOnlyArgument(settings().bDialogHook, aArgs, Value::Type::Block);
}

Value SETERRORDIALOG(const Value& bHook) {
  return SETERRORDIALOG(one(bHook));
}

Value SETPOSTERRORACTION(std::span<const Value> aArgs) {
  Value bPrevious = settings().bPostErrorAction;
  // Extra arguments are tolerated here, unlike in replaceWithOnlyArgument.
  if (!aArgs.empty() && aArgs[0].isBlock()) settings().bPostErrorAction = aArgs[0];
  return bPrevious;
}

Value SETPOSTERRORACTION(const Value& bAction) {
  return SETPOSTERRORACTION(one(bAction));
}

std::string errorReportFolder() {
  return std::string(settings().cFolder.str());
}

std::string errorReportFileName() {
  return std::string(settings().cFileName.str());
}

std::string errorReportPath() {
  // No separator is added: "logs" and "error.log" give "logserror.log", so the folder needs its
  // closing slash.
  return errorReportFolder() + errorReportFileName();
}

Value errorDialogHook() {
  return settings().bDialogHook;
}

Value postErrorAction() {
  return settings().bPostErrorAction;
}

void restoreErrorSettings() {
  settings() = ErrorSettings{};
}

}  // namespace ws
