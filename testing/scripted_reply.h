#pragma once

#include <chrono>
#include <string>
#include <vector>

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
  // Reads the request and ends the connection without TLS's close notice.
  DropWithoutNotice,
  // Reads the request and resets the connection.
  Reset,
  // Sends the head without a length and the whole body, then TLS's close
  // notice: the body ends with the connection, complete.
  CloseDelimited,
  // The same head and half the body, then ends the connection without TLS's
  // close notice.
  CloseDelimitedCut,
  // Sends the head for a chunked body and half the body as one chunk, then
  // closes without the last chunk.
  ChunkedCut,
  // Sends the head, then the body one byte at a time, nTrickleEvery apart.
  Trickle,
  // Sends a head holding a megabyte of header lines.
  HugeHead,
  // Sends a head without a length and then invoice records without end,
  // until the client goes or the service stops.
  Endless,
};

// One answer the test service gives, status and body as a test scripts them.
struct ScriptedReply {
  int nStatus = 200;
  std::string cContentType = "application/json";
  std::string cBody;
  ReplyFault fault = ReplyFault::None;
  // Header lines sent after Content-Type, such as a Location.
  std::vector<std::string> aExtraHeaders = {};
  std::chrono::milliseconds nTrickleEvery{200};
};

}  // namespace ws
