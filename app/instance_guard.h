#pragma once

#include <string>
#include <string_view>

namespace ws {

// The instance id of a program file: its name without folder and extension
// (what follows the last "."), blanks trimmed, in upper case.
std::string instanceIdOf(std::string_view cProgramPath);
// The running program's instance id, computed on first use and then kept.
const std::string& instanceId();

// INIT step: when another process of the user's session holds the named
// guard called like the instance id (platform/named_guard.h; `wshold NAME`
// holds one), requests a quit. The guard is only opened, never created, so
// copies of the program run side by side.
void CHECKEXEMUTEX();

}  // namespace ws
