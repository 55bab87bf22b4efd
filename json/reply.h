#pragma once

#include <optional>
#include <string_view>

#include "values/value.h"

namespace ws {

// The Value a query hands to the data browser for a reply text: the JSON
// reader's result, with nil (no reply, an empty or unreadable one) replaced
// by a new empty map. Every other result passes unchanged.
// Takes a std::string, a std::optional<std::string>, a string_view or nullopt.
Value replyValue(std::optional<std::string_view> cReply);

}  // namespace ws
