/*
 * Turns one request into HTTP/1.1 bytes, sends them over a plain or TLS Qt socket and waits in a
 * local event loop for the answer. exchangeHttp turns away a request that cannot run, then an
 * Exchange wires the socket's signals and a timer to its handlers. Bytes go from the socket
 * through one chunk buffer into the reply reader, whose state decides when an answer is whole.
 * Handlers end the exchange through finish, which keeps the first failure; when none was stored,
 * the answer is taken from the reader.
 */
#include "automation/xml_http_exchange.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkProxy>
#include <QSslError>
#include <QSslSocket>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "automation/xml_http_trust.h"
#include "net/arriving_body.h"
#include "net/http_reply_reader.h"
#include "net/stall_watch.h"
#include "net/transfer_progress.h"
#include "net/transport_policy.h"
#include "platform/event_guard.h"
#include "platform/modal_loop.h"
#include "values/ascii_case.h"

namespace ws {

namespace {

HttpExchangeResult failure(HttpExchangeFailure eFailure, std::string cText) {
  HttpExchangeResult result;
  result.eFailure = eFailure;
  result.cFailureText = std::move(cText);
  return result;
}

// The request as it goes on the wire: the caller's headers in its order after
// Host, then the framing and coding lines the exchange answers for.
std::string requestBytes(const HttpExchangeRequest& request, const QUrl& url) {
  const bool lTls = url.scheme() == "https";
  const int nDefaultPort = lTls ? 443 : 80;
  QString cHost = url.host(QUrl::FullyEncoded);
  // QUrl gives an IPv6 host without brackets, but the Host line needs them to keep address and
  // port apart: host ::1 with port 8080 gives [::1]:8080. The scheme's own port is left out, such
  // as 443 under https.
  if (cHost.contains(':')) cHost = '[' + cHost + ']';
  if (url.port(nDefaultPort) != nDefaultPort) cHost += ':' + QString::number(url.port());
  QString cTarget = url.path(QUrl::FullyEncoded);
  if (cTarget.isEmpty()) cTarget = "/";
  if (url.hasQuery()) cTarget += '?' + url.query(QUrl::FullyEncoded);

  std::string cBytes = request.cMethod + " " + cTarget.toStdString() + " HTTP/1.1\r\n";
  cBytes += "Host: " + cHost.toStdString() + "\r\n";
  for (const auto& [cName, cValue] : request.aHeaders)
    cBytes += cName + ": " + cValue + "\r\n";
  // A POST or PUT without a body still announces length 0, so the server need not guess whether
  // one follows.
  if (request.lHasBody || request.cMethod == "POST" || request.cMethod == "PUT")
    cBytes += "Content-Length: " + std::to_string(request.cBody.size()) + "\r\n";
  cBytes += "Accept-Encoding: " + std::string(TransportPolicy::kAcceptEncoding) + "\r\n";
  // The blank line ends the head. Asking for a close suits a socket used for one exchange, and
  // lets the end of the connection mark the end of a body without a length.
  cBytes += "Connection: close\r\n\r\n";
  cBytes += request.cBody;
  return cBytes;
}

QNetworkProxy qtProxy(const ProxyRoute& route) {
  // NoProxy is set outright because a socket left at its default would take Qt's application-wide
  // proxy. Unusable routes have already been refused in exchangeHttp.
  if (route.eKind != ProxyRoute::Kind::HttpProxy) return QNetworkProxy(QNetworkProxy::NoProxy);
  QNetworkProxy proxy(QNetworkProxy::HttpProxy, QString::fromStdString(route.cHost), route.nPort,
                      QString::fromStdString(route.cUser), QString::fromStdString(route.cPassword));
  // A tunnel only, so the proxy never sees the request itself; the proxy
  // resolves the host name, as it does for libcurl.
  proxy.setCapabilities(QNetworkProxy::TunnelingCapability |
                        QNetworkProxy::HostNameLookupCapability);
  return proxy;
}

// aTlsErrors must hold what sslErrors reported earlier in the handshake, since the socket error
// alone does not separate a refused certificate from a broken handshake.
HttpExchangeResult socketFailure(QAbstractSocket::SocketError eError, const QString& cDetail,
                                 const QStringList& aTlsErrors) {
  const std::string cText = cDetail.toStdString();
  switch (eError) {
    case QAbstractSocket::ConnectionRefusedError:
      return failure(HttpExchangeFailure::CannotConnect, "Connection refused: " + cText);
    case QAbstractSocket::HostNotFoundError:
      return failure(HttpExchangeFailure::HostNotFound, "Host not found: " + cText);
    case QAbstractSocket::ProxyConnectionRefusedError:
    case QAbstractSocket::ProxyConnectionClosedError:
    case QAbstractSocket::ProxyNotFoundError:
    case QAbstractSocket::ProxyProtocolError:
    case QAbstractSocket::ProxyAuthenticationRequiredError:
    case QAbstractSocket::ProxyConnectionTimeoutError:
      return failure(HttpExchangeFailure::CannotConnect, "Proxy failed: " + cText);
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInvalidUserDataError: {
      // Verification's own complaints mean the certificate was refused;
      // without them the handshake itself broke.
      if (!aTlsErrors.isEmpty())
        return failure(HttpExchangeFailure::Certificate,
                       "TLS handshake failed: " + aTlsErrors.join("; ").toStdString());
      return failure(HttpExchangeFailure::Tls, "TLS handshake failed: " + cText);
    }
    default:
      return failure(HttpExchangeFailure::Transfer, "Transfer failed: " + cText);
  }
}

// One exchange's state while its loop runs.
class Exchange {
 public:
  Exchange(const HttpExchangeRequest& request, const QUrl& url, const TransportPolicy& policy)
      : url(url),
        lTls(url.scheme() == "https"),
        cRequest(requestBytes(request, url)),
        reader(policy.nMaxReplyBytes),
        watch(policy.nStallWindow, policy.nFloorBytes),
        nFloorBytes(policy.nFloorBytes),
        tDeadline(request.tDeadline) {
    if (lTls) {
      socket.setSslConfiguration(xmlHttpTlsConfiguration(policy));
      socket.setPeerVerifyName(url.host());
    }
    socket.setProxy(qtProxy(policy.routeFor(url.scheme().toStdString(), url.host().toStdString())));
    // The socket holds no more than one read's worth: the reader takes
    // everything as it comes, and a body without end must not pile up in
    // the socket beside the reader's own buffer.
    socket.setReadBufferSize(static_cast<qint64>(aChunk.size()));
  }

  HttpExchangeResult run() {
    QEventLoop loop;
    QTimer tick;
    // An eighth of the stall window, held between 5 ms and 1 s: a 2 s window is checked every 250
    // ms, a 30 s one every second. The deadline is tested on the same tick, so it is noticed only
    // at the next tick after it passes.
    tick.setInterval(std::clamp(watch.window() / 8, std::chrono::milliseconds(5),
                                std::chrono::milliseconds(1000)));
    // An empty outcome means success and stores nothing. The first failure stays, so signals that
    // follow it cannot replace the cause.
    const auto finish = [&](std::optional<HttpExchangeResult> outcome) {
      if (!result && outcome) result = std::move(outcome);
      loop.quit();
    };
    const auto sendRequest = [&] {
      guardEvent([&] { socket.write(cRequest.data(), static_cast<qint64>(cRequest.size())); });
    };
    QObject::connect(&socket, &QSslSocket::hostFound, &loop,
                     [&] { facts.nHostFoundMs = sinceStart(); });
    // Over TLS the request waits for this signal; connected comes earlier, before anything is
    // encrypted, and there only notes its time.
    QObject::connect(&socket, &QSslSocket::encrypted, &loop, [&] {
      facts.nEncryptedMs = sinceStart();
      sendRequest();
    });
    QObject::connect(&socket, &QSslSocket::connected, &loop, [&] {
      facts.nConnectedMs = sinceStart();
      if (!lTls) sendRequest();
    });
    QObject::connect(&socket, &QSslSocket::readyRead, &loop,
                     [&] { guardEvent([&] { readAvailable(finish); }); });
    // Only gathers the texts. The errors are not ignored, so the handshake goes on to fail and
    // socketFailure reports them.
    QObject::connect(&socket, &QSslSocket::sslErrors, &loop, [&](const QList<QSslError>& aErrors) {
      guardEvent([&] {
        for (const QSslError& error : aErrors)
          aTlsErrors << error.errorString();
      });
    });
    QObject::connect(&socket, &QSslSocket::errorOccurred, &loop,
                     [&](QAbstractSocket::SocketError eError) {
                       guardEvent([&] { socketError(eError, finish); });
                     });
    QObject::connect(&socket, &QSslSocket::disconnected, &loop,
                     [&] { guardEvent([&] { endOfStream(finish); }); });
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
      guardEvent([&] {
        if (tDeadline && std::chrono::steady_clock::now() >= *tDeadline)
          return finish(failure(HttpExchangeFailure::TimedOut,
                                "Request timed out: the time allowed for it ended"));
        if (!watch.stalled()) return;
        finish(failure(HttpExchangeFailure::TimedOut,
                       "Request timed out: fewer than " + std::to_string(nFloorBytes) +
                           " bytes of the answer in " + secondsText(watch.window())));
      });
    });

    const quint16 nPort = static_cast<quint16>(url.port(lTls ? 443 : 80));
    if (lTls)
      socket.connectToHostEncrypted(url.host(), nPort, url.host());
    else
      socket.connectToHost(url.host(), nPort);
    tick.start();
    // A connect that fails at once has already set result and called quit, which does nothing on a
    // loop not yet running; entering the loop then would wait for a signal that has passed.
    if (!result) runLocalLoop(loop);
    tick.stop();
    // The handlers are still connected here, so closing may run them again; finish then keeps the
    // failure already stored.
    socket.abort();

    facts.lHeadReceived = reader.headReceived();
    facts.nReceivedBytes = reader.bytesReceived();
    // Counted before the byte-order mark is skipped and the body taken: a mark and 10 more bytes
    // count as 13.
    facts.nBodyBytes = reader.body().size();
    facts.nAnnouncedBytes = reader.announcedBodyBytes();
    if (result) {
      result->facts = facts;
      // A transfer that broke after its head still tells the HTTP status it had received.
      if (facts.lHeadReceived) result->nStatus = reader.status();
      return std::move(*result);
    }
    HttpExchangeResult answer;
    answer.nStatus = reader.status();
    answer.cContentType = reader.contentType();
    answer.facts = facts;
    skipByteOrderMark(reader.body());
    answer.uBody = reader.body().takeValue();
    reportBodyHandedOver(answer.uBody.str());
    return answer;
  }

 private:
  using Finish = std::function<void(std::optional<HttpExchangeResult>)>;

  double sinceStart() const {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - tStart)
        .count();
  }

  void readAvailable(const Finish& finish) {
    if (facts.nFirstByteMs < 0 && socket.bytesAvailable() > 0) facts.nFirstByteMs = sinceStart();
    // Stops once the reader is done, leaving any further bytes in the socket. Until then it takes
    // all that is available, because the socket buffers at most one chunk and a full buffer would
    // hold up the rest.
    while (socket.bytesAvailable() > 0 && reader.state() == HttpReplyReader::State::Reading) {
      const qint64 nRead = socket.read(aChunk.data(), static_cast<qint64>(aChunk.size()));
      if (nRead <= 0) break;
      reader.feed(aChunk.data(), static_cast<std::size_t>(nRead));
    }
    if (!reader.body().empty())
      reportArrivingBody(reader.body().view(), reader.announcedBodyBytes());
    watch.progress(reader.bytesReceived());
    reportTransferProgress(reader.bytesReceived());
    settle(finish);
  }

  void settle(const Finish& finish) {
    switch (reader.state()) {
      case HttpReplyReader::State::Reading:
        return;
      case HttpReplyReader::State::Complete:
        finish(std::nullopt);
        return;
      case HttpReplyReader::State::Failed:
        finish(failure(HttpExchangeFailure::Transfer, "Transfer failed: " + reader.problem()));
        return;
    }
  }

  void socketError(QAbstractSocket::SocketError eError, const Finish& finish) {
    // A remote close is not a failure yet: the reader decides in endOfStream, since a body without
    // a length ends this way. The text is compared through QSslSocket's own tr, so a translated
    // message still matches.
    if (eError == QAbstractSocket::RemoteHostClosedError) {
      // TLS's own goodbye and a bare end of the connection share the error
      // code; only the text Qt gives tells them apart.
      if (socket.errorString() == QSslSocket::tr("The TLS/SSL connection has been closed"))
        lCloseNotice = true;
      return;  // the end of the stream follows
    }
    // With the whole answer in hand, a late error such as a reset does not spoil it.
    if (reader.state() == HttpReplyReader::State::Complete) return;
    finish(socketFailure(eError, socket.errorString(), aTlsErrors));
  }

  // The connection may end with bytes still buffered, so they are read first. If they complete the
  // answer or break it, readAvailable has already settled that; otherwise the reader learns
  // whether the end was a clean one.
  void endOfStream(const Finish& finish) {
    readAvailable(finish);
    if (reader.state() != HttpReplyReader::State::Reading) return;
    // Plain HTTP has no goodbye of its own: its end is the end.
    reader.endOfStream(lCloseNotice || !lTls);
    settle(finish);
  }

  QUrl url;
  bool lTls;
  std::string cRequest;
  QSslSocket socket;
  HttpReplyReader reader;
  StallWatch watch;
  std::uint64_t nFloorBytes;
  std::optional<std::chrono::steady_clock::time_point> tDeadline;
  std::chrono::steady_clock::time_point tStart = std::chrono::steady_clock::now();
  HttpExchangeFacts facts;
  bool lCloseNotice = false;
  QStringList aTlsErrors;
  std::optional<HttpExchangeResult> result;
  // Read into one buffer for the whole exchange, not a fresh array a read.
  std::vector<char> aChunk = std::vector<char>(256 * 1024);
};

}  // namespace

// Case does not count, so host is caught as well as Host. Transfer-Encoding is kept from callers
// although requestBytes does not write it: it would contradict the Content-Length framing.
bool isExchangeOwnHeader(std::string_view cName) {
  for (std::string_view cOwn :
       {"Host", "Content-Length", "Transfer-Encoding", "Connection", "Accept-Encoding"})
    if (equalIgnoringAsciiCase(cName, cOwn)) return true;
  return false;
}

HttpExchangeResult exchangeHttp(const HttpExchangeRequest& request) {
  if (!QCoreApplication::instance())
    return failure(HttpExchangeFailure::Transfer,
                   "Transfer failed: no application object to run the request");
  const TransportPolicy policy = transportPolicy();
  const QUrl url(QString::fromStdString(request.cUrl), QUrl::StrictMode);
  const ProxyRoute route = policy.routeFor(url.scheme().toStdString(), url.host().toStdString());
  if (route.eKind == ProxyRoute::Kind::Unusable)
    return failure(HttpExchangeFailure::CannotConnect, "Proxy failed: " + route.cProblem);
  Exchange exchange(request, url, policy);
  return exchange.run();
}

}  // namespace ws
