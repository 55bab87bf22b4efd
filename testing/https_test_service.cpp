/*
 * Runs a local HTTPS server that records requests and answers them with scripted replies or
 * deliberate faults. The listener hands each accepted socket to serve, which either misbehaves at
 * connection level or goes through handshake, request reading, choice of reply and sending. The
 * request list, reply queue and connection count are shared with the test's own thread and guarded
 * by one mutex, which is not held while a reply is sent. The TLS context is built before the
 * listener starts and freed after it stops.
 */
#include "testing/https_test_service.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <stdexcept>

#include "testing/tls_connection.h"

namespace ws {
namespace {

// Checked before each read, so a head may pass this limit by up to one 16 KiB chunk before it is
// refused.
constexpr std::size_t kMaxHeadBytes = 64 * 1024;
constexpr std::size_t kMaxBodyBytes = 16 * 1024 * 1024;

[[noreturn]] void fail(const std::string& cWhat) {
  throw std::runtime_error("test service: " + cWhat);
}

// Kept certificates are used only when reuse is asked for, a folder is named, its three files
// exist and the loaded set is still current. Otherwise a new set is made.
TestCertificates certificatesFor(const HttpsTestServiceOptions& options) {
  const std::filesystem::path& folder = options.certificateFolder;
  if (options.lReuseCertificates && !folder.empty() &&
      std::filesystem::exists(folder / TestCertificates::kCaFile) &&
      std::filesystem::exists(folder / TestCertificates::kServerFile) &&
      std::filesystem::exists(folder / TestCertificates::kServerKeyFile)) {
    TestCertificates kept = TestCertificates::load(folder);
    if (kept.isCurrent()) return kept;
  }
  return TestCertificates(options.aCertificateNames, folder, options.eServerCertificate);
}

// The caller owns the context returned. On a mismatch it is freed here, because fail throws and
// nobody else would hold it.
SSL_CTX* newServerContext(const TestCertificates& certificates) {
  SSL_CTX* pContext = SSL_CTX_new(TLS_server_method());
  if (!pContext) fail("no TLS context");
  if (SSL_CTX_use_certificate(pContext, certificates.serverCertificate()) != 1 ||
      SSL_CTX_use_PrivateKey(pContext, certificates.serverKey()) != 1 ||
      SSL_CTX_check_private_key(pContext) != 1) {
    SSL_CTX_free(pContext);
    fail("the server certificate and key do not fit together");
  }
  return pContext;
}

std::string_view reasonPhrase(int nStatus) {
  switch (nStatus) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 404:
      return "Not Found";
    case 415:
      return "Unsupported Media Type";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

enum class Framing { Length, Close, Chunked };

// Length announces the whole cBody even when the caller sends less of it, which is how the cut
// replies break their promise. Close announces no length, so the body ends where the connection
// does.
std::string replyHead(const ScriptedReply& reply, Framing eFraming = Framing::Length) {
  std::string cHead = "HTTP/1.1 " + std::to_string(reply.nStatus) + " " +
                      std::string(reasonPhrase(reply.nStatus)) +
                      "\r\nContent-Type: " + reply.cContentType + "\r\n";
  for (const std::string& cLine : reply.aExtraHeaders)
    cHead += cLine + "\r\n";
  if (eFraming == Framing::Length)
    cHead += "Content-Length: " + std::to_string(reply.cBody.size()) + "\r\n";
  if (eFraming == Framing::Chunked) cHead += "Transfer-Encoding: chunked\r\n";
  return cHead + "Connection: close\r\n\r\n";
}

// A chunk's size line is hexadecimal: 26 bytes give "1a" and the line end.
std::string chunkSize(std::size_t nSize) {
  char cHex[24];
  std::snprintf(cHex, sizeof cHex, "%zx\r\n", nSize);
  return cHex;
}

// A missing header means no body, so it gives 0; nothing is returned for a value that is not
// wholly a number in range, such as "12x" or an empty one.
std::optional<std::size_t> contentLength(const RecordedRequest& request) {
  const std::optional<std::string> cLength = request.header("Content-Length");
  if (!cLength) return 0;
  std::size_t nLength = 0;
  const auto [pEnd, error] =
      std::from_chars(cLength->data(), cLength->data() + cLength->size(), nLength);
  if (error != std::errc() || pEnd != cLength->data() + cLength->size()) return std::nullopt;
  return nLength;
}

// Reads one request from the connection; nothing when it is malformed, too
// large or cut short.
std::optional<RecordedRequest> readRequest(TlsConnection& connection) {
  std::string cReceived;
  char aChunk[16 * 1024];
  std::size_t nHeadEnd;
  // Searches all the text received so far, since the blank line may be split between two reads.
  while ((nHeadEnd = cReceived.find("\r\n\r\n")) == std::string::npos) {
    if (cReceived.size() > kMaxHeadBytes) return std::nullopt;
    const std::size_t nRead = connection.readSome(aChunk, sizeof aChunk);
    if (nRead == 0) return std::nullopt;
    cReceived.append(aChunk, nRead);
  }
  std::optional<RecordedRequest> request =
      parseRequestHead(std::string_view(cReceived).substr(0, nHeadEnd));
  if (!request) return std::nullopt;
  const std::optional<std::size_t> nBodyLength = contentLength(*request);
  if (!nBodyLength || *nBodyLength > kMaxBodyBytes) return std::nullopt;

  // Skips the four bytes of the blank line; the read that completed the head may already have
  // brought part of the body.
  request->cBody = cReceived.substr(nHeadEnd + 4);
  const std::optional<std::string> cExpect = request->header("Expect");
  // Such a client may hold its body back until it gets this interim answer, so without it both
  // sides could wait. It is not sent when the body has already arrived in full.
  if (cExpect && *cExpect == "100-continue" && request->cBody.size() < *nBodyLength &&
      !connection.writeAll("HTTP/1.1 100 Continue\r\n\r\n"))
    return std::nullopt;
  while (request->cBody.size() < *nBodyLength) {
    const std::size_t nRead = connection.readSome(aChunk, sizeof aChunk);
    if (nRead == 0) return std::nullopt;
    request->cBody.append(aChunk, nRead);
  }
  // Drops whatever came after the announced length.
  request->cBody.resize(*nBodyLength);
  return request;
}

// A stretch of an invoice list that a body without end repeats.
std::string endlessRecords() {
  // Gathers at least 64 KiB of records, each ending in a comma, so that copies can follow one
  // another inside an open array.
  std::string cRecords;
  for (int n = 0; cRecords.size() < 64 * 1024; ++n)
    cRecords += R"({"numero":)" + std::to_string(n) +
                R"(,"cliente":"Peñalara S.L. \u00c1vila","total":134.32},)";
  return cRecords;
}

void sendReply(TlsConnection& connection, const ScriptedReply& reply) {
  // Rounded down: a 15-byte body gives 7 bytes, and an empty or one-byte body gives none.
  const std::string cHalfBody = reply.cBody.substr(0, reply.cBody.size() / 2);
  switch (reply.fault) {
    case ReplyFault::None:
      connection.writeAll(replyHead(reply) + reply.cBody);
      connection.closeNotify();
      break;
    // The TLS close is orderly, so only the announced length shows that bytes are missing.
    case ReplyFault::CutBodyShort:
      connection.writeAll(replyHead(reply) + cHalfBody);
      connection.closeNotify();
      break;
    case ReplyFault::CloseWithoutReply:
      connection.closeNotify();
      break;
    case ReplyFault::StallBeforeReply:
      connection.waitForPeerClose();
      break;
    case ReplyFault::StallInBody:
      connection.writeAll(replyHead(reply) + cHalfBody);
      connection.waitForPeerClose();
      break;
    case ReplyFault::DropWithoutNotice:
      connection.closeWithoutNotice();
      break;
    case ReplyFault::Reset:
      connection.resetOnClose();
      break;
    case ReplyFault::CloseDelimited:
      connection.writeAll(replyHead(reply, Framing::Close) + reply.cBody);
      connection.closeNotify();
      break;
    // With no length announced, the missing TLS close notice is what sets this apart from a
    // complete CloseDelimited reply.
    case ReplyFault::CloseDelimitedCut:
      connection.writeAll(replyHead(reply, Framing::Close) + cHalfBody);
      connection.closeWithoutNotice();
      break;
    // The one chunk sent is complete, but the zero-size chunk that ends a chunked body never
    // follows.
    case ReplyFault::ChunkedCut:
      connection.writeAll(replyHead(reply, Framing::Chunked) + chunkSize(cHalfBody.size()) +
                          cHalfBody + "\r\n");
      connection.closeNotify();
      break;
    case ReplyFault::Trickle:
      if (!connection.writeAll(replyHead(reply))) break;
      // A failed pause or write leaves only this loop; the close notice is still attempted after
      // it.
      for (const char cByte : reply.cBody)
        if (!connection.pause(reply.nTrickleEvery) ||
            !connection.writeAll(std::string_view(&cByte, 1)))
          break;
      connection.closeNotify();
      break;
    case ReplyFault::Endless: {
      if (!connection.writeAll(replyHead(reply, Framing::Close) + R"({"facturas":[)")) break;
      const std::string cRecords = endlessRecords();
      // The array is never closed; sending stops only when a write fails.
      while (connection.writeAll(cRecords)) {
      }
      break;
    }
    case ReplyFault::HugeHead: {
      ScriptedReply huge = reply;
      // Adds 16384 header lines of 62 to 66 bytes with their line ends, about 1 MB of head in
      // total.
      for (int n = 0; n < 16 * 1024; ++n)
        huge.aExtraHeaders.push_back("X-Filler-" + std::to_string(n) + ": " + std::string(48, 'f'));
      connection.writeAll(replyHead(huge) + reply.cBody);
      connection.closeNotify();
      break;
    }
  }
}

// What a connection-level fault does instead of TLS and HTTP.
void misbehave(ConnectionFault eFault, int fdClient, int fdStop) {
  // True only when the client has something to read or has hung up and no stop is signalled; 30
  // seconds of silence or a poll error also gives false.
  const auto waitForClient = [&] {
    pollfd aWatched[] = {{fdClient, POLLIN, 0}, {fdStop, POLLIN, 0}};
    return poll(aWatched, 2, 30'000) > 0 && aWatched[1].revents == 0;
  };
  switch (eFault) {
    case ConnectionFault::None:
      break;
    case ConnectionFault::NeverStartTls: {
      // Reads what comes and answers nothing until the client leaves.
      char aDiscard[4096];
      while (waitForClient() && read(fdClient, aDiscard, sizeof aDiscard) > 0) {
      }
      break;
    }
    case ConnectionFault::PlainHttp: {
      static constexpr std::string_view kAnswer =
          "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 15\r\n"
          "Connection: close\r\n\r\n{\"plain\":\"yes\"}";
      char aDiscard[4096];
      if (waitForClient() && read(fdClient, aDiscard, sizeof aDiscard) > 0) [[maybe_unused]]
        const ssize_t nWritten = write(fdClient, kAnswer.data(), kAnswer.size());
      break;
    }
    case ConnectionFault::GarbageHandshake: {
      char aDiscard[4096];
      if (waitForClient() && read(fdClient, aDiscard, sizeof aDiscard) > 0) {
        const std::string cGarbage(512, '\x5a');
        [[maybe_unused]] const ssize_t nWritten = write(fdClient, cGarbage.data(), cGarbage.size());
      }
      break;
    }
  }
  // serve returns without making a TlsConnection in this case, so the socket is closed here.
  close(fdClient);
}

}  // namespace

// certificatesFor reads the member, not the moved-from parameter, so options must stay declared
// before certificates in the class. The listener starts last because serve uses pContext.
HttpsTestService::HttpsTestService(HttpsTestServiceOptions optionsIn)
    : options(std::move(optionsIn)),
      certificates(certificatesFor(options)),
      listener(options.nPort) {
  pContext = newServerContext(certificates);
  listener.start([this](int fdClient) { serve(fdClient); }, true);
}

HttpsTestService::~HttpsTestService() {
  // Must come before the context is freed, as connections being served use it.
  listener.stop();
  SSL_CTX_free(pContext);
}

std::string HttpsTestService::url(std::string_view cPath) const {
  return "https://localhost:" + std::to_string(listener.port()) + std::string(cPath);
}

void HttpsTestService::queueReply(ScriptedReply reply) {
  std::lock_guard lock(guard);
  aQueuedReplies.push_back(std::move(reply));
}

std::vector<RecordedRequest> HttpsTestService::requests() const {
  // Returns a copy, so the caller can go through it while further requests are being recorded.
  std::lock_guard lock(guard);
  return aRequests;
}

int HttpsTestService::connections() const {
  std::lock_guard lock(guard);
  return nConnections;
}

void HttpsTestService::serve(int fdClient) {
  {
    std::lock_guard lock(guard);
    // Counted before any fault or handshake, so connections that never deliver a request are
    // included.
    ++nConnections;
  }
  if (options.eConnectionFault != ConnectionFault::None) {
    misbehave(options.eConnectionFault, fdClient, listener.stopSignal());
    return;
  }
  TlsConnection connection(pContext, fdClient, listener.stopSignal());
  if (!connection.handshake()) return;
  const std::optional<RecordedRequest> request = readRequest(connection);
  if (!request) {
    // An unreadable request gets a 400 with an empty body; it is not recorded and uses up no
    // queued reply.
    connection.writeAll(replyHead(ScriptedReply{400, "text/plain", "", ReplyFault::None}));
    connection.closeNotify();
    return;
  }
  // The reply is a copy and the lock is already released, so a stalling reply does not block
  // queueReply or requests.
  const ScriptedReply reply = replyFor(*request);
  sendReply(connection, reply);
}

ScriptedReply HttpsTestService::replyFor(const RecordedRequest& request) {
  std::lock_guard lock(guard);
  // Recorded before the account check, so refused requests show up in requests() too. A refusal
  // leaves the queue untouched, and the next accepted request gets the reply that was waiting.
  aRequests.push_back(request);
  if (options.account) {
    if (std::optional<ScriptedReply> refusal = refusalFor(request, *options.account))
      return *refusal;
  }
  if (aQueuedReplies.empty()) return options.defaultReply;
  ScriptedReply reply = std::move(aQueuedReplies.front());
  aQueuedReplies.pop_front();
  return reply;
}

}  // namespace ws
