/*
 * Turns the bytes of a connection into one answer by driving http_parser, whose callbacks gather
 * header fields and body in the reader that parser.data points to. The caller passes bytes to feed
 * as they arrive and calls endOfStream when the connection ends. The state leaves Reading once,
 * for Complete or Failed, and then stays. A callback that objects records why and returns
 * non-zero, which stops the parser, and feed then works out which outcome to report.
 */
#include "net/http_reply_reader.h"

#include <algorithm>
#include <limits>
#include <new>
#include <string_view>

#include "net/transport_policy.h"
#include "platform/large_pages.h"
#include "values/ascii_case.h"

namespace ws {

namespace {

HttpReplyReader& readerOf(http_parser* pParser) {
  return *static_cast<HttpReplyReader*>(pParser->data);
}

}  // namespace

HttpReplyReader::HttpReplyReader(std::uint64_t nMaxBodyBytesIn) : nMaxBodyBytes(nMaxBodyBytesIn) {
  http_parser_init(&parser, HTTP_RESPONSE);
  parser.data = this;
  settings.on_message_begin = &onMessageBegin;
  settings.on_header_field = &onHeaderField;
  settings.on_header_value = &onHeaderValue;
  settings.on_headers_complete = &onHeadersComplete;
  settings.on_body = &onBody;
  settings.on_message_complete = &onMessageComplete;
  // A plain cast would cut a cap of 5 GiB to 1 GiB where size_t has 32 bits.
  oBody.limitGrowth(static_cast<std::size_t>(
      std::min<std::uint64_t>(nMaxBodyBytes, std::numeric_limits<std::size_t>::max())));
}

// Only the first outcome counts, so a callback's exact reason is not replaced by a general one.
HttpReplyReader::State HttpReplyReader::fail(std::string cWhy) {
  if (eState == State::Reading) {
    eState = State::Failed;
    cProblem = std::move(cWhy);
  }
  return eState;
}

HttpReplyReader::State HttpReplyReader::feed(const char* pBytes, std::size_t nBytes) {
  // An empty piece must not reach the parser, which takes a length of 0 for the end of the stream.
  if (eState != State::Reading || nBytes == 0) return eState;
  nReceived += nBytes;
  const std::size_t nParsed = http_parser_execute(&parser, &settings, pBytes, nBytes);
  // Looked at first: the state is still Reading here, and the stopped parser would pass for
  // invalid HTTP.
  if (lOutOfMemory) throw std::bad_alloc();
  // A complete answer leaves the parser paused, perhaps with bytes unread, so this return must
  // come before the error test below.
  if (eState != State::Reading) return eState;
  if (parser.http_errno != HPE_OK || nParsed != nBytes)
    return fail(std::string("the answer is not valid HTTP (") +
                http_errno_description(static_cast<http_errno>(parser.http_errno)) + ")");
  return eState;
}

HttpReplyReader::State HttpReplyReader::endOfStream(bool lCloseNotice) {
  if (eState != State::Reading) return eState;
  if (nReceived == 0) return fail("the server closed the connection without an answer");
  if (lHeadersDone && lCloseDelimited) {
    if (!lCloseNotice) return fail(std::string(TransportPolicy::kCutWithoutCloseNotice));
    // Length 0 tells the parser that the stream ended, which makes it call onMessageComplete and
    // so set Complete.
    http_parser_execute(&parser, &settings, nullptr, 0);
    if (eState == State::Reading) return fail("the answer ended early");
    return eState;
  }
  return fail("the connection closed before the answer was complete");
}

// Runs for each head, so nothing an interim answer put in the content type or body reaches the
// real one.
int HttpReplyReader::onMessageBegin(http_parser* pParser) {
  HttpReplyReader& self = readerOf(pParser);
  self.lHeadersDone = false;
  self.cContentType.clear();
  self.oBody.clear();
  return 0;
}

// Handles one whole name and value, then empties both for the next. The first content type that is
// not empty is kept.
int HttpReplyReader::headerDone() {
  if (cField.empty()) return 0;
  if (equalIgnoringAsciiCase(cField, "content-type") && cContentType.empty()) {
    const auto nFirst = cValue.find_first_not_of(" \t");
    cContentType = nFirst == std::string::npos ? std::string() : cValue.substr(nFirst);
  } else if (const auto cRefused = TransportPolicy::refusedCoding(cField, cValue)) {
    fail(*cRefused);
    return 1;
  }
  cField.clear();
  cValue.clear();
  return 0;
}

// A name may come in pieces, such as "Conte" and "nt-Type", which are joined. lInValue tells a new
// name from a continued one: once a value was seen, the header before is finished first.
int HttpReplyReader::onHeaderField(http_parser* pParser, const char* pAt, std::size_t nLength) {
  HttpReplyReader& self = readerOf(pParser);
  if (self.lInValue) {
    if (self.headerDone() != 0) return 1;
    self.lInValue = false;
  }
  self.cField.append(pAt, nLength);
  return 0;
}

int HttpReplyReader::onHeaderValue(http_parser* pParser, const char* pAt, std::size_t nLength) {
  HttpReplyReader& self = readerOf(pParser);
  self.lInValue = true;
  self.cValue.append(pAt, nLength);
  return 0;
}

int HttpReplyReader::onHeadersComplete(http_parser* pParser) {
  HttpReplyReader& self = readerOf(pParser);
  // No further name follows the last header, so it is finished here. The result is -1 because
  // http_parser reads 1 from this callback as "no body", not as a failure.
  if (self.lInValue && self.headerDone() != 0) return -1;
  self.lInValue = false;
  self.nStatus = static_cast<int>(pParser->status_code);
  self.lHeadersDone = true;
  const bool lNoBody = self.nStatus < 200 || self.nStatus == 204 || self.nStatus == 304;
  // A 200 with neither chunks nor a length gives true, a 204 gives false.
  self.lCloseDelimited = !lNoBody && !(pParser->flags & (F_CHUNKED | F_CONTENTLENGTH));
  // The parser counts content_length down as the body arrives.
  if (pParser->flags & F_CONTENTLENGTH)
    self.nAnnounced = static_cast<std::int64_t>(
        std::min<std::uint64_t>(pParser->content_length, std::numeric_limits<std::int64_t>::max()));
  // Refused here, since onMessageComplete would take 101 for an interim answer and go on waiting.
  if (self.nStatus == 101) {
    self.fail("the server switched to another protocol");
    return -1;
  }
  if ((pParser->flags & F_CONTENTLENGTH) && pParser->content_length > self.nMaxBodyBytes) {
    self.fail(TransportPolicy::sizeCapProblem(self.nMaxBodyBytes));
    return -1;
  }
  // A body of known length gets its room at once: no growth while it
  // arrives, and memory that cannot hold it fails before any of it is read.
  if ((pParser->flags & F_CONTENTLENGTH) && !lNoBody) {
    try {
      self.oBody.reserve(static_cast<std::size_t>(pParser->content_length));
      adviseLargePages(self.oBody.room());
    } catch (const std::bad_alloc&) {
      self.lOutOfMemory = true;
      return -1;
    }
  }
  return 0;
}

int HttpReplyReader::onBody(http_parser* pParser, const char* pAt, std::size_t nLength) {
  HttpReplyReader& self = readerOf(pParser);
  // Chunked and close-delimited bodies meet the cap only here. With a cap of 100 and 90 bytes
  // held, 10 more pass and 11 fail; subtracting avoids a sum that could overflow.
  if (nLength > self.nMaxBodyBytes - self.oBody.size()) {
    self.fail(TransportPolicy::sizeCapProblem(self.nMaxBodyBytes));
    return 1;
  }
  try {
    const std::size_t nRoomBefore = self.oBody.capacity();
    self.oBody.append({pAt, nLength});
    if (self.oBody.capacity() != nRoomBefore) adviseLargePages(self.oBody.room());
  } catch (const std::bad_alloc&) {
    self.lOutOfMemory = true;
    return 1;
  }
  return 0;
}

int HttpReplyReader::onMessageComplete(http_parser* pParser) {
  HttpReplyReader& self = readerOf(pParser);
  // An interim answer (100 Continue and the like) comes before the real one.
  if (self.nStatus >= 100 && self.nStatus < 200) return 0;
  self.eState = State::Complete;
  // Nothing after the answer is read: the connection is not used again.
  http_parser_pause(pParser, 1);
  return 0;
}

}  // namespace ws
