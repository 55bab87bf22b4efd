#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "json/json_reader.h"
#include "values/value.h"

namespace ws {

// The Value a query hands to the data browser for a reply text: the JSON
// reader's result, with nil (no reply, an empty or unreadable one) replaced
// by a new empty map. Every other result passes unchanged.
// Takes a std::string, a std::optional<std::string>, a string_view or nullopt.
Value replyValue(std::optional<std::string_view> cReply);
// The same for a reply decoded while it arrived: reader has been fed the
// text's pieces, and cReply is the whole text.
Value replyValue(JsonStreamReader& reader, std::string_view cReply);
// The same when the caller let go of the text before nBase: cWindow is the
// rest of the text from there (nBase at most reader.bytesRead()).
Value replyValue(JsonStreamReader& reader, std::string_view cWindow, std::size_t nBase);
// The same for a text read in pieces from a source that fills the start of
// the buffer it is given and says how many bytes it put there (0 at its
// end). The text already read is let go of as reading goes on: a large file
// is never held whole, only its unread rest and the next piece.
Value replyValueOfPieces(const std::function<std::size_t(std::span<char>)>& readInto);

}  // namespace ws
