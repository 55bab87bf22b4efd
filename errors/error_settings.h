#pragma once

#include <span>
#include <string>

#include "values/value.h"

namespace ws {

// The error handler's four settings, kept for the life of the process. Each
// accessor returns the setting as it was before the call.

// The report folder, "./" at first. The only argument, when it is the only
// one and a string, becomes the new folder.
Value SETERRORPATH(std::span<const Value> aArgs = {});
Value SETERRORPATH(const Value& cFolder);
// The report file name, "error.log" at first; set as the folder is.
Value SETERRORFILENAME(std::span<const Value> aArgs = {});
Value SETERRORFILENAME(const Value& cName);
// The dialog hook, a block of four arguments called instead of the error
// dialog; none at first. The only argument, when it is the only one and a
// block, becomes the hook.
Value SETERRORDIALOG(std::span<const Value> aArgs = {});
Value SETERRORDIALOG(const Value& bHook);
// The post-error action, a block of two arguments; none at first. Whatever
// the number of arguments, a first argument that is a block becomes it.
Value SETPOSTERRORACTION(std::span<const Value> aArgs = {});
Value SETPOSTERRORACTION(const Value& bAction);

// The report file's path: the folder and the file name joined as they stand.
std::string errorReportPath();
std::string errorReportFolder();
std::string errorReportFileName();
Value errorDialogHook();
Value postErrorAction();

// Puts the four settings back to their first values; a test between cases
// needs it, since a hook once set cannot be taken back through SETERRORDIALOG.
void restoreErrorSettings();

}  // namespace ws
