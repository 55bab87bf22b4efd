#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ws {

// Where and why a strict JSON reader stops in a body, so that a fault the
// program's lenient reader reads past can be pointed at.
struct StrictJsonFault {
  std::size_t nOffset = 0;
  std::string cReason;
};

// Nothing when the body starts with one whole JSON value (text after it is
// left alone) or is past what the strict reader takes; else the fault.
std::optional<StrictJsonFault> strictJsonFault(std::string_view cBody);

}  // namespace ws
