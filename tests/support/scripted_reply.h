#pragma once

#include <string>

namespace ws {

// How the test service misbehaves while it answers.
enum class ReplyFault {
  None,
  // Announces the whole body, sends half of it and ends the connection.
  CutBodyShort,
  // Reads the request and closes without a word.
  CloseWithoutReply,
  // Reads the request and then says nothing until the client gives up.
  StallBeforeReply,
  // Sends the head and half the body, then says nothing until the client gives up.
  StallInBody,
};

// One answer the test service gives, status and body as a test scripts them.
struct ScriptedReply {
  int nStatus = 200;
  std::string cContentType = "application/json";
  std::string cBody;
  ReplyFault fault = ReplyFault::None;
};

}  // namespace ws
