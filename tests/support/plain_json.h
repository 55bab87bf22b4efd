#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "values/value.h"

namespace ws::test {

// A plain JSON decoder for differential tests: recursive descent, one
// ordinary container per level, no shared key lists, no guessing and no
// hand-made number conversion. It follows the reading rules of docs/json.md
// (document order, a repeated key replacing in place, \u through code page
// 437, the number rule, what a failed read keeps) and so must give the same
// tree as readJson for every input.
Value plainReadJson(std::string_view cText);
// The reply rule over the plain decoder: nil becomes an empty map.
Value plainReplyValue(std::optional<std::string_view> cReply);

// Every detail of a decoded tree, one node a line with two blanks of indent
// per level: type, number kind, width, decimals and the exact bits of a
// double, string bytes with unprintable ones as \xHH, map keys in order.
// Two trees are the same when their dumps are.
std::string treeDump(const Value& uValue);

}  // namespace ws::test
