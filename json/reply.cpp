#include "json/reply.h"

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

}  // namespace ws
