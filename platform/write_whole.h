#pragma once

#include <string_view>

namespace ws {

// Writes every byte to an open file descriptor, resuming after short writes
// and interruptions; false with errno set when the system refuses.
bool writeWhole(int fd, std::string_view cBytes);

}  // namespace ws
