#include "json/reply.h"

#include "json/json_reader.h"

namespace ws {

Value replyValue(std::optional<std::string_view> cReply) {
  Value hReply = readJson(cReply);
  return hReply.isNil() ? Value::map() : hReply;
}

}  // namespace ws
