#pragma once

#include <string>
#include <string_view>

namespace ws {

// Base64 of a byte string (RFC 4648 alphabet, "=" padding) on one line, with
// no line breaks and no trailing line end.
std::string base64Encode(std::string_view cBytes);

}  // namespace ws
