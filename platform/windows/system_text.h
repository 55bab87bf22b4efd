#pragma once

#include <string>

namespace ws {

// The system's own words for a status (an HRESULT, a Win32 or a Winsock
// error), as UTF-8 without the line end; empty when the system has none.
std::string systemMessageText(unsigned long nStatus);

}  // namespace ws
