#pragma once

namespace ws {

// The count of module-level variables that the program's modules hold, which
// the error report prints under "Static variables". A module joins once, at
// static initialisation, with the number of variables it keeps for the life
// of the process:
//
//   const int nJoined = joinModuleStatics(4);  // at namespace scope
//
// Returns the running total.
int joinModuleStatics(int nVariables) noexcept;
int moduleStaticCount() noexcept;

}  // namespace ws
