#pragma once

namespace ws {

// Installs the global error block that hands every launched failure to the
// error handler, ERRORDIALOG, and returns its answer. Start-up calls it once,
// before the INIT steps.
void ERRORSYS();

}  // namespace ws
