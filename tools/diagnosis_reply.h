#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "values/value.h"

namespace ws {

// How a reply body reads as JSON.
struct ReplyReading {
  Value hReply;         // what the program's reader makes of it
  bool lWhole = false;  // the body is one complete JSON value
  std::string cWhere;   // where and why reading stopped, when not whole
};

ReplyReading readReply(std::string_view cBody);

// One line on the shape of a decoded reply: its kind, its top-level keys and
// the lengths of the arrays among them.
std::string shapeSummary(const Value& hReply);

// The records a reply carries: the length of its longest top-level array
// (or of itself when it is an array).
std::size_t recordCount(const Value& hReply);

// The first path ("$", "$.facturas[2].cliente") where two decoded replies
// differ, or nothing when they are the same tree.
std::optional<std::string> firstDifference(const Value& a, const Value& b);

// The charset named by a Content-Type, lower case; empty when none.
std::string charsetOf(const std::string& cContentType);

}  // namespace ws
