#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "values/value.h"

namespace ws {

// The shape of a decoded reply: every path ("$", "$.facturas",
// "$.facturas[]", "$.facturas[].total") with the kinds found there ("map",
// "array", "text", "number", "logical", "nothing"; several joined by "|"
// when the records of an array differ). The items of an array share one
// path, so the shape of a list of records does not grow with its length.
struct ReplyShape {
  std::map<std::string, std::string> kinds;
  bool lCut = false;  // more paths than a shape keeps; the rest is left out
};

ReplyShape replyShape(const Value& hReply);

// The shape as the text of a baseline file, and back; a text that is no
// such shape gives why.
std::string shapeText(const ReplyShape& shape);
std::optional<ReplyShape> readShapeText(std::string_view cText, std::string& cWhy);

// Where a reply's shape has moved from a baseline's.
struct ShapeDrift {
  std::vector<std::string> aGone;     // paths the baseline has and the reply not
  std::vector<std::string> aNew;      // paths the reply has and the baseline not
  std::vector<std::string> aChanged;  // "path: number → text"
  bool empty() const { return aGone.empty() && aNew.empty() && aChanged.empty(); }
};

ShapeDrift shapeDrift(const ReplyShape& baseline, const ReplyShape& now);

// One line: "gone $.a, $.b; new $.c; changed $.d: number → text".
std::string driftText(const ShapeDrift& drift);

}  // namespace ws
