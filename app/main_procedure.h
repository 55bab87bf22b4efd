#pragma once

#include <string>
#include <vector>

namespace ws {

// The start function: runs the two service queries one after the other.
// The arguments are those of the command line less the runtime switches;
// they are ignored.
void MAIN(const std::vector<std::string>& aArgs);

}  // namespace ws
