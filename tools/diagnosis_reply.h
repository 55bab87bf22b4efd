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

// The records a reply carries: the array under its main key, the top-level
// key whose array holds records (maps), the longest such when there are
// several, else the longest top-level array; or the reply itself when it is
// an array (its key is then empty).
struct MainArray {
  std::string cKey;
  std::size_t nRecords = 0;
};
MainArray mainArray(const Value& hReply);

// The first path ("$", "$.facturas[2].cliente") where two decoded replies
// differ, or nothing when they are the same tree.
std::optional<std::string> firstDifference(const Value& a, const Value& b);

// The charset named by a Content-Type, lower case; empty when none.
std::string charsetOf(const std::string& cContentType);

}  // namespace ws
