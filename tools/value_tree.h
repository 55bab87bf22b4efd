#pragma once

#include <ostream>

#include "values/value.h"

namespace ws {

// Prints a Value as an indented tree, one key or element a line: a map as
// "H (n)" with its entries below as `"key" => value`, an array as "A (n)"
// with its elements below as "[i] value" (counted from 1), scalars in their
// literal form and nil as NIL. Two blanks of indent per level.
void printValueTree(std::ostream& out, const Value& uValue);

}  // namespace ws
