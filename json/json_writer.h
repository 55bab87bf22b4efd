#pragma once

#include <string>

#include "values/value.h"

namespace ws {

// Writes a Value as compact JSON: no whitespace, maps in insertion order,
// strings with only '"', '\\' and bytes below 0x20 escaped (bytes 0x80 to
// 0xFF are copied as they are), floating numbers with the decimals they
// carry. Dates become "yyyymmdd" strings; values JSON cannot hold (non-finite
// numbers, timestamps, objects, code blocks, pointers, symbols), a container
// inside itself and containers nested deeper than the reader accepts become
// null.
std::string writeJson(const Value& uValue);

// A byte string as a JSON string literal, quotation marks included.
void appendJsonString(std::string& out, std::string_view cBytes);

}  // namespace ws
