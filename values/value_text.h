#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "values/bounded_text.h"
#include "values/value.h"

namespace ws {

// Text forms of Values shared by the grid cells and the error report.

// The plain text of any Value; never fails.
std::string CVALTOCHAR(const Value& uValue);
// CVALTOCHAR cut at nMaxChars characters; a long string is never copied whole.
std::string boundedPlainText(const Value& uValue, std::size_t nMaxChars = kCellTextBudget);
// The literal form of a Value: arrays as {a,b}, maps as { k => v }, strings quoted.
std::string VALUETOEXP(const Value& uValue);
// VALUETOEXP written to oOut as it is made, never held whole.
void writeLiteral(std::ostream& oOut, const Value& uValue);
// The literal form cut at nMaxChars characters, with the cut marker when cut;
// the rest of the value is never visited.
std::string boundedLiteral(const Value& uValue, std::size_t nMaxChars);
// A string as a quoted literal: "..." or '...' or [...], else the E"..." form.
std::string STRINGTOLITERAL(std::string_view cText);

// A timestamp as text: the time alone ("hh:mm:ss.fff") when its date is empty,
// otherwise "mm/dd/yy hh:mm:ss.fff".
std::string timestampText(const Value& tValue);

}  // namespace ws
