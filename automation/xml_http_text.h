#pragma once

#include <string>

#include "values/value.h"
#include "automation/automation_dispatch.h"

namespace ws {

// The text of an answer as the request object's responseText gives it: the
// body decoded by the charset its Content-Type names, UTF-8 when it names
// none or one unknown, with U+FFFD for bytes that decode to nothing and a
// leading byte-order mark dropped. A body that is well-formed UTF-8 already
// is that text, so it is passed on as the same string, without conversions
// or a copy; any other body goes through the decoder.
Variant responseTextOf(const std::string& cContentType, const Value& uBody);

// The decoder's road alone, whatever the body; the result responseTextOf
// must equal.
std::u16string decodedResponseText(const std::string& cContentType, std::string_view cBody);

}  // namespace ws
