#pragma once

#include <curl/curl.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "net/curl_policy.h"
#include "values/text_buffer.h"
#include "values/value.h"

namespace ws {

// Owns one libcurl easy handle together with the header list and the download
// buffer handed to it, and releases all three on every path.
//
// A handle whose easy handle is null (libcurl could not create one, or clean
// up already ran) does nothing: every setting operation and perform return -1,
// takeDownload returns an empty text and cleanUp returns at once.
class CurlHandle {
 public:
  // The download buffer starts at this size and grows in steps of it.
  static constexpr std::size_t kBufferStep = 65536;

  // Seam for tests: the function that creates easy handles (curl_easy_init by
  // default). Returns the one it replaces.
  using EasyInit = CURL* (*)();
  static EasyInit replaceEasyInit(EasyInit fnInit);

  CurlHandle();
  ~CurlHandle();
  // libcurl holds the address of the handle as its write target, so it stays put.
  CurlHandle(const CurlHandle&) = delete;
  CurlHandle& operator=(const CurlHandle&) = delete;

  bool isNull() const noexcept { return pEasy == nullptr; }
  // The easy handle, for reading what libcurl learnt of the last transfer
  // (curl_easy_getinfo, curl_easy_header) before cleanUp; null when isNull().
  CURL* easy() const noexcept { return pEasy; }

  int setUrl(const std::string& cUrl);
  // Replaces the download buffer by an empty one of nInitialSize bytes and
  // routes the answer body into it. Throws std::bad_alloc when memory runs
  // out, here and from perform when the buffer cannot grow.
  int setupDownloadBuffer(std::size_t nInitialSize = kBufferStep);
  // After each piece of the answer body joins the download buffer, the
  // listener is given the whole body so far (it may have moved since the
  // last piece) and the body length the answer announced (below 0 when it
  // announced none), so that the body can be decoded while it arrives. It
  // may throw std::bad_alloc only, which ends the transfer and leaves
  // perform as a buffer that cannot grow does.
  using BodyListener = std::function<void(std::string_view, std::int64_t)>;
  void setBodyListener(BodyListener bListener) { bOnBody = std::move(bListener); }
  // A number as given, a logical as 1 or 0; anything else, nil included, as 1.
  int setPeerVerification(const Value& uVerify = Value());
  // Holds the transfer to the transport policy, as the request object is:
  // its trust, the stall rule in every phase, the reply size cap, its proxy,
  // identity coding only, no redirect followed, HTTP/1.1 on a connection of
  // its own, and a close-delimited answer without TLS's close notice failing.
  // Returns CURLE_SSL_CACERT_BADFILE when the SSL_CERT_FILE file could not
  // serve (the system's authorities are trusted all the same). When the
  // environment names a proxy that cannot be used, perform returns
  // CURLE_COULDNT_RESOLVE_PROXY without sending anything.
  int followTransportPolicy(const TransportPolicy& policy);
  // Why the policy stopped the last transfer; empty when it did not.
  std::string policyProblem() const;
  // libcurl copies the text at once, up to its first zero byte.
  int setPostBody(const std::string& cBody);
  int setRequestMethod(const std::string& cMethod);
  // Each element of an array becomes one header line, in order; anything but
  // an array leaves no header lines set and returns -1.
  int setHeaderLines(const Value& aLines);
  // libcurl's result, except that a transfer the policy finds cut short
  // after libcurl completed it returns CURLE_PARTIAL_FILE.
  int perform();
  // A copy of the bytes received so far.
  std::string takeDownload() const;
  // The download buffer itself, without a copy; the handle keeps an empty one.
  TextBuffer handOverDownload() noexcept;
  void cleanUp() noexcept;

  std::size_t capacity() const noexcept { return download.capacity(); }
  std::size_t length() const noexcept { return download.size(); }

  // The write callback: appends a chunk to the handle passed as pUser.
  static std::size_t appendChunk(char* pData, std::size_t nSize, std::size_t nCount, void* pUser);

 private:
  int applyRoute();
  std::size_t roomFor(std::size_t nChunk) const;
  std::int64_t announcedBodyBytes() const;
  void freeHeaderList() noexcept;
  void freeBuffer() noexcept;

  CURL* pEasy = nullptr;
  curl_slist* pHeaderList = nullptr;
  std::string cUrlSet;
  std::unique_ptr<CurlTransferRules> rules;
  std::size_t nMaxLength = static_cast<std::size_t>(-1);
  TextBuffer download;
  BodyListener bOnBody;
  // libcurl's callback cannot throw; a buffer that could not grow is
  // rethrown by perform as the std::bad_alloc it was.
  bool lOutOfMemory = false;
};

}  // namespace ws
