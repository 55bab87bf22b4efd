#include "json/reply.h"

namespace ws {

Value replyValue(std::optional<std::string_view> cReply) {
  Value hReply = readJson(cReply);
  return hReply.isNil() ? Value::map() : hReply;
}

Value replyValue(JsonStreamReader& reader, std::string_view cReply) {
  Value hReply = reader.finish(cReply);
  return hReply.isNil() ? Value::map() : hReply;
}

}  // namespace ws
