#pragma once

namespace ws {

// The process-wide filter for processor faults (segmentation fault, bus
// error, illegal instruction, arithmetic fault): the stand-in for an
// unhandled-exception filter. It appends an entry for unrecoverable error
// 6005 to the internal-error log, with the fault, the registers and the
// loaded modules. With lEndAtOnce (the //BATCH switch) the process then ends
// with exit code 1; otherwise the fault takes its default course.
void installCrashFilter(bool lEndAtOnce);

}  // namespace ws
