#pragma once

#include <string>

namespace ws {

// The full path of the running program file as the system reports it; empty
// when the system cannot say.
std::string programFilePath();

}  // namespace ws
