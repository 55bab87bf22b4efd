#pragma once

#include <QJSValue>
#include <cstddef>
#include <optional>

#include "values/value.h"

class QJSEngine;

namespace ws {

// Converts between the program's Values and script values of a QJSEngine.
//
// Value to script: nil is null, logicals booleans, numbers numbers, strings
// strings (decoded as the windows show them), dates and timestamps Date
// objects at local time, arrays arrays, maps plain objects with their keys in
// map order (a script engine still lists array-index keys such as "10" first),
// and any other Value its plain text. A container met again inside itself
// becomes null.
QJSValue jsFromValue(QJSEngine& engine, const Value& uValue);

// Script to Value: undefined and null are nil; a whole number within 2^53 an
// integer, other numbers floating values with the decimals their shortest
// text has; strings UTF-8 byte strings; a Date a date when it falls on local
// midnight, else a timestamp; arrays arrays; other objects maps of their own
// enumerable properties in order; functions nil. An object met again inside
// itself becomes nil. Gives nothing when the value holds more than
// kMaxScriptValues values or nests deeper than kMaxScriptDepth, so that a
// runaway result cannot exhaust memory or the stack.
inline constexpr std::size_t kMaxScriptValues = 1'000'000;
inline constexpr int kMaxScriptDepth = 1000;
std::optional<Value> valueFromJs(const QJSValue& jsValue);

}  // namespace ws
