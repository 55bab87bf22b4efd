#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ws {

// The registry of the program's classes, numbered from 1 in the order they
// join. A class joins when its first instance is made, so the error report's
// "Classes in use" names what the run has really used:
//
//   static const int nClass = joinClassRegistry("ERROR");  // in the constructor
//
// Joining again under a known name keeps the first number.
int joinClassRegistry(std::string_view cClassName);

// The name registered under a number from 1; empty beyond the last one.
std::string registeredClassName(int nNumber);
// Every registered name, in the order of the numbers.
std::vector<std::string> registeredClassNames();

}  // namespace ws
