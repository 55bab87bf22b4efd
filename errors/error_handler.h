#pragma once

#include "runtime/error_record.h"
#include "values/ref_counted.h"
#include "values/value.h"

namespace ws {

// The handler of every failure that reaches the global error block. A zero
// divisor gives 0; a sharing or lock failure that permits a default sets
// NETERR and gives false. Anything else is written to the error report and
// shown in the error dialog (or handed to the dialog hook); then the process
// ends, unless the user chose Retry while a window message loop runs (true)
// or Default (false). A failure raised by the error dialog's own processing
// ends the process at once.
Value ERRORDIALOG(const Ref<ErrorRecord>& oError);

// Ends the process after a fatal failure: releases the UI layer's resources,
// sets ERRORLEVEL to 1, ends every running window loop and requests the quit.
[[noreturn]] void endProcessAfterFailure();

}  // namespace ws
