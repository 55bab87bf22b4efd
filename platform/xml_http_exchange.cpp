/*
 * Turns Qt's signal-driven transfer into a blocking call on the calling thread. exchangeHttp
 * builds the request with its TLS settings, starts it and waits in a local event loop that the
 * reply's finished signal ends. A single-shot timer, restarted on progress, aborts a silent
 * transfer. The ended reply is then sorted: an HTTP answer yields status, content type and body,
 * the rest a failure with a kind and a text. The stall limit is one process-wide value, read once
 * per exchange.
 */
#include "platform/xml_http_exchange.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <memory>

#include "platform/event_guard.h"
#include "platform/modal_loop.h"
#include "platform/xml_http_trust.h"

namespace ws {

namespace {

std::atomic<std::chrono::milliseconds::rep> nStallLimitMs{kHttpStallLimit.count()};

HttpExchangeResult failure(HttpExchangeFailure eFailure, std::string cText) {
  HttpExchangeResult result;
  result.eFailure = eFailure;
  result.cFailureText = std::move(cText);
  return result;
}

QNetworkRequest networkRequestFor(const HttpExchangeRequest& request) {
  QNetworkRequest networkRequest(QUrl(QString::fromStdString(request.cUrl), QUrl::StrictMode));
  // HTTP/1.1 keeps the header names and their order as the caller set them.
  networkRequest.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  networkRequest.setSslConfiguration(xmlHttpTlsConfiguration());
  for (const auto& [cName, cValue] : request.aHeaders)
    networkRequest.setRawHeader(QByteArray::fromStdString(cName),
                                QByteArray::fromStdString(cValue));
  return networkRequest;
}

// Statuses from 201 up are HTTP answers that Qt files as errors; the answer
// itself arrived whole.
bool isHttpAnswer(const QNetworkReply& reply) {
  // No status attribute means that no HTTP response head arrived, so the exchange failed below
  // HTTP.
  if (!reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) return false;
  const QNetworkReply::NetworkError eError = reply.error();
  return eError == QNetworkReply::NoError ||
         (eError >= QNetworkReply::ContentAccessDenied &&
          eError != QNetworkReply::ProtocolFailure &&
          eError < QNetworkReply::ProtocolUnknownError) ||
         eError >= QNetworkReply::InternalServerError;
}

// "60 s", or "0.25 s" for a limit shortened below whole seconds.
std::string secondsText(std::chrono::milliseconds nLimit) {
  const auto nMs = nLimit.count();
  if (nMs % 1000 == 0) return std::to_string(nMs / 1000) + " s";
  // Adding 1000 and cutting the first digit keeps the leading zeros of the fraction: 2050 ms
  // leaves 50, 1050 is cut to "050", and "2.050" is trimmed to "2.05 s".
  std::string cText =
      std::to_string(nMs / 1000) + "." + std::to_string(1000 + nMs % 1000).substr(1);
  while (cText.back() == '0')
    cText.pop_back();
  return cText + " s";
}

HttpExchangeResult failureOf(const QNetworkReply& reply, const QStringList& aTlsErrors,
                             bool lStalled, std::chrono::milliseconds nLimit) {
  const std::string cDetail = reply.errorString().toStdString();
  // Tested first because the timer ends a stalled reply with abort, whose error code would
  // otherwise fall to the default case as a broken transfer.
  if (lStalled)
    return failure(HttpExchangeFailure::TimedOut,
                   "Request timed out: nothing received for " + secondsText(nLimit));
  switch (reply.error()) {
    case QNetworkReply::ConnectionRefusedError:
      return failure(HttpExchangeFailure::CannotConnect, "Connection refused: " + cDetail);
    case QNetworkReply::HostNotFoundError:
      return failure(HttpExchangeFailure::HostNotFound, "Host not found: " + cDetail);
    case QNetworkReply::TimeoutError:
      return failure(HttpExchangeFailure::TimedOut, "Connection timed out: " + cDetail);
    case QNetworkReply::SslHandshakeFailedError: {
      const QString cReasons = aTlsErrors.isEmpty() ? reply.errorString() : aTlsErrors.join("; ");
      return failure(HttpExchangeFailure::Tls, "TLS handshake failed: " + cReasons.toStdString());
    }
    default:
      return failure(HttpExchangeFailure::Transfer, "Transfer failed: " + cDetail);
  }
}

}  // namespace

std::chrono::milliseconds httpStallLimit() {
  return std::chrono::milliseconds(nStallLimitMs.load());
}

// The old limit is saved before the new one is stored, so nested overrides restore correctly when
// destroyed in reverse order.
HttpStallLimitOverride::HttpStallLimitOverride(std::chrono::milliseconds nLimit)
    : nPrevious(httpStallLimit()) {
  nStallLimitMs = nLimit.count();
}

HttpStallLimitOverride::~HttpStallLimitOverride() {
  nStallLimitMs = nPrevious.count();
}

HttpExchangeResult exchangeHttp(const HttpExchangeRequest& request) {
  if (!QCoreApplication::instance())
    return failure(HttpExchangeFailure::Transfer,
                   "Transfer failed: no application object to run the request");

  QNetworkAccessManager manager;
  const QNetworkRequest networkRequest = networkRequestFor(request);
  const QByteArray cVerb = QByteArray::fromStdString(request.cMethod);
  // The flag picks the form, so an empty body can still be sent as a body. The manager is also the
  // reply's parent; declared after it, the reply is destroyed first and so is not deleted twice.
  std::unique_ptr<QNetworkReply> reply(
      request.lHasBody ? manager.sendCustomRequest(networkRequest, cVerb,
                                                   QByteArray::fromStdString(request.cBody))
                       : manager.sendCustomRequest(networkRequest, cVerb));

  const std::chrono::milliseconds nLimit = httpStallLimit();
  QEventLoop loop;
  QTimer stallTimer;
  stallTimer.setSingleShot(true);
  stallTimer.setInterval(nLimit);
  bool lStalled = false;
  QStringList aTlsErrors;

  // Starting a running timer begins its interval anew, so the limit bounds silence, not total
  // time: with 60 s, progress at second 50 moves the deadline to second 110.
  auto restartStallTimer = [&stallTimer] { stallTimer.start(); };
  // The loop is the context of these connections and is destroyed before the reply, so a reply
  // torn down after an exception cannot call lambdas whose locals are gone.
  QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QObject::connect(reply.get(), &QNetworkReply::uploadProgress, &loop, restartStallTimer);
  QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &loop, restartStallTimer);
  QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, restartStallTimer);
  QObject::connect(reply.get(), &QNetworkReply::encrypted, &loop, restartStallTimer);
  QObject::connect(reply.get(), &QNetworkReply::sslErrors, &loop,
                   [&aTlsErrors](const QList<QSslError>& aErrors) {
                     guardEvent([&] {
                       for (const QSslError& error : aErrors)
                         aTlsErrors << error.errorString();
                     });
                   });
  QObject::connect(&stallTimer, &QTimer::timeout, &loop, [&] {
    guardEvent([&] {
      // Set before abort, which emits finished and so ends the loop.
      lStalled = true;
      reply->abort();
    });
  });

  stallTimer.start();
  // A reply that has already finished would not emit the signal again, and the loop would have
  // nothing to end it.
  if (!reply->isFinished()) runLocalLoop(loop);
  stallTimer.stop();

  if (lStalled || !isHttpAnswer(*reply)) return failureOf(*reply, aTlsErrors, lStalled, nLimit);
  HttpExchangeResult result;
  result.nStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  result.cContentType = reply->rawHeader("Content-Type").toStdString();
  result.cBody = reply->readAll().toStdString();
  return result;
}

}  // namespace ws
