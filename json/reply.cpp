#include "json/reply.h"

#include "json/text_window.h"

namespace ws {

namespace {

// The reply rule on a decoded reply: nil becomes a new empty map.
Value emptyMapForNil(Value hReply) {
  return hReply.isNil() ? Value::map() : hReply;
}

}  // namespace

Value replyValue(std::optional<std::string_view> cReply) {
  return emptyMapForNil(readJson(cReply));
}

Value replyValue(JsonStreamReader& reader, std::string_view cReply) {
  return emptyMapForNil(reader.finish(cReply));
}

Value replyValue(JsonStreamReader& reader, std::string_view cWindow, std::size_t nBase) {
  return emptyMapForNil(reader.finish(cWindow, nBase));
}

Value replyValueOfPieces(const std::function<std::size_t(std::span<char>)>& readInto) {
  JsonStreamReader reader;
  TextWindow window;
  // Only the first value counts: once it has ended, the rest is never read.
  while (!reader.done()) {
    window.letGoBefore(reader.bytesRead());
    const std::size_t nRead = readInto(window.room());
    if (nRead == 0) break;
    window.took(nRead);
    reader.advance(window.text(), window.base());
  }
  return replyValue(reader, window.text(), window.base());
}

}  // namespace ws
