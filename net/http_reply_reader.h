#pragma once

#include <http_parser.h>

#include <cstdint>
#include <string>

#include "values/text_buffer.h"

namespace ws {

// Reads one HTTP/1.x answer from the bytes of a connection, by the transport
// policy's rules: interim 1xx answers are skipped, the body is framed by its
// length, by chunks or by the end of the connection, a body past the size cap
// or a content coding other than identity fails, and a body framed by the end
// of the connection counts only when that end came with the TLS close notice.
class HttpReplyReader {
 public:
  enum class State { Reading, Complete, Failed };

  explicit HttpReplyReader(std::uint64_t nMaxBodyBytes);
  HttpReplyReader(const HttpReplyReader&) = delete;
  HttpReplyReader& operator=(const HttpReplyReader&) = delete;

  // Throws std::bad_alloc when the body cannot grow.
  State feed(const char* pBytes, std::size_t nBytes);
  // The connection ended; lCloseNotice tells whether TLS said goodbye first.
  State endOfStream(bool lCloseNotice);

  State state() const { return eState; }
  int status() const { return nStatus; }
  const std::string& contentType() const { return cContentType; }
  TextBuffer& body() { return oBody; }
  // Why the answer failed, for people.
  const std::string& problem() const { return cProblem; }
  std::uint64_t bytesReceived() const { return nReceived; }
  // Whether the answer's head arrived whole, and the body length it
  // announced (below 0 when it announced none); so that a broken answer can
  // still be described.
  bool headReceived() const { return lHeadersDone; }
  std::int64_t announcedBodyBytes() const { return nAnnounced; }

 private:
  static int onMessageBegin(http_parser* pParser);
  static int onHeaderField(http_parser* pParser, const char* pAt, std::size_t nLength);
  static int onHeaderValue(http_parser* pParser, const char* pAt, std::size_t nLength);
  static int onHeadersComplete(http_parser* pParser);
  static int onBody(http_parser* pParser, const char* pAt, std::size_t nLength);
  static int onMessageComplete(http_parser* pParser);

  State fail(std::string cWhy);
  int headerDone();

  http_parser parser{};
  http_parser_settings settings{};
  std::uint64_t nMaxBodyBytes;
  State eState = State::Reading;
  int nStatus = 0;
  bool lHeadersDone = false;
  bool lCloseDelimited = false;  // the body ends with the connection
  bool lInValue = false;
  std::string cField;
  std::string cValue;
  std::string cContentType;
  TextBuffer oBody;
  bool lOutOfMemory = false;  // the parser is C: the failure waits for feed
  std::string cProblem;
  std::uint64_t nReceived = 0;
  std::int64_t nAnnounced = -1;
};

}  // namespace ws
