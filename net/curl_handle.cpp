#include "net/curl_handle.h"

#include <algorithm>
#include <limits>
#include <new>

#include "net/curl_fixed_rules.h"
#include "platform/large_pages.h"

namespace ws {
namespace {

CURL* defaultEasyInit() {
  return curl_easy_init();
}

CurlHandle::EasyInit activeEasyInit = &defaultEasyInit;

constexpr int kNoHandle = -1;

}  // namespace

CurlHandle::EasyInit CurlHandle::replaceEasyInit(EasyInit fnInit) {
  EasyInit fnPrevious = activeEasyInit;
  activeEasyInit = fnInit ? fnInit : &defaultEasyInit;
  return fnPrevious;
}

CurlHandle::CurlHandle() : pEasy(activeEasyInit()) {}

CurlHandle::~CurlHandle() {
  cleanUp();
}

int CurlHandle::setUrl(const std::string& cUrl) {
  if (!pEasy) return kNoHandle;
  cUrlSet = cUrl;
  return curl_easy_setopt(pEasy, CURLOPT_URL, cUrl.c_str());
}

int CurlHandle::setupDownloadBuffer(std::size_t nInitialSize) {
  if (!pEasy) return kNoHandle;
  freeBuffer();
  download.reserve(nInitialSize);
  download.limitGrowth(nMaxLength);
  curl_easy_setopt(pEasy, CURLOPT_WRITEFUNCTION, &CurlHandle::appendChunk);
  return curl_easy_setopt(pEasy, CURLOPT_WRITEDATA, this);
}

int CurlHandle::setPeerVerification(const Value& uVerify) {
  if (!pEasy) return kNoHandle;
  long nVerify = 1;
  if (uVerify.isLogical())
    nVerify = uVerify.asLogical() ? 1 : 0;
  else if (uVerify.isNumber())
    nVerify = static_cast<long>(uVerify.asInt64());
  return curl_easy_setopt(pEasy, CURLOPT_SSL_VERIFYPEER, nVerify);
}

int CurlHandle::followTransportPolicy(const TransportPolicy& policy) {
  if (!pEasy) return kNoHandle;
  rules = std::make_unique<CurlTransferRules>(policy);
  nMaxLength = static_cast<std::size_t>(
      std::min<std::uint64_t>(policy.nMaxReplyBytes, std::numeric_limits<std::size_t>::max()));
  download.limitGrowth(nMaxLength);

  const std::string& cPem = policy.cTrustPem ? *policy.cTrustPem : std::string();
  curl_blob blob{const_cast<char*>(cPem.data()), cPem.size(), CURL_BLOB_COPY};
  curl_easy_setopt(pEasy, CURLOPT_CAINFO_BLOB, &blob);
  curl_easy_setopt(pEasy, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(pEasy, CURLOPT_SSL_CTX_FUNCTION, &CurlTransferRules::onTlsContext);
  curl_easy_setopt(pEasy, CURLOPT_SSL_CTX_DATA, rules.get());

  // Connecting (proxy tunnel and TLS handshake included) is bound by the
  // connect time-out; every phase after it by the stall rule, which the
  // progress callback applies about once a second.
  curl_easy_setopt(pEasy, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(policy.nStallWindow.count()));
  curl_easy_setopt(pEasy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(pEasy, CURLOPT_XFERINFOFUNCTION, &CurlTransferRules::onProgress);
  curl_easy_setopt(pEasy, CURLOPT_XFERINFODATA, rules.get());
  curl_easy_setopt(pEasy, CURLOPT_HEADERFUNCTION, &CurlTransferRules::onHeader);
  curl_easy_setopt(pEasy, CURLOPT_HEADERDATA, rules.get());
  curl_easy_setopt(pEasy, CURLOPT_MAXFILESIZE_LARGE,
                   static_cast<curl_off_t>(std::min<std::uint64_t>(
                       policy.nMaxReplyBytes, std::numeric_limits<curl_off_t>::max())));

  applyFixedCurlRules(pEasy);

  return policy.cTrustProblem.empty() ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

// The route is decided by the policy, for both stacks alike, once the URL is
// known; libcurl is told it outright and reads no proxy variable of its own.
int CurlHandle::applyRoute() {
  const ProxyRoute route = rules->policy().routeForUrl(cUrlSet);
  if (route.eKind == ProxyRoute::Kind::Unusable) {
    rules->refuse("Proxy failed: " + route.cProblem);
    return CURLE_COULDNT_RESOLVE_PROXY;
  }
  curl_easy_setopt(pEasy, CURLOPT_NOPROXY, "");
  curl_easy_setopt(pEasy, CURLOPT_PROXY, route.cUrl.c_str());
  curl_easy_setopt(pEasy, CURLOPT_HTTPPROXYTUNNEL, 1L);
  return CURLE_OK;
}

std::string CurlHandle::policyProblem() const {
  return rules ? rules->problem() : std::string();
}

int CurlHandle::setPostBody(const std::string& cBody) {
  if (!pEasy) return kNoHandle;
  return curl_easy_setopt(pEasy, CURLOPT_COPYPOSTFIELDS, cBody.c_str());
}

int CurlHandle::setRequestMethod(const std::string& cMethod) {
  if (!pEasy) return kNoHandle;
  return curl_easy_setopt(pEasy, CURLOPT_CUSTOMREQUEST, cMethod.c_str());
}

int CurlHandle::setHeaderLines(const Value& aLines) {
  if (!pEasy) return kNoHandle;
  // libcurl must let go of the old list before it is freed.
  curl_easy_setopt(pEasy, CURLOPT_HTTPHEADER, nullptr);
  freeHeaderList();
  if (!aLines.isArray()) return kNoHandle;
  for (const Value& uLine : aLines.items()) {
    // A non-text element gives an empty line, which libcurl leaves out.
    const std::string cLine(uLine.str());
    curl_slist* pExtended = curl_slist_append(pHeaderList, cLine.c_str());
    if (!pExtended) {
      freeHeaderList();
      return CURLE_OUT_OF_MEMORY;
    }
    pHeaderList = pExtended;
  }
  return curl_easy_setopt(pEasy, CURLOPT_HTTPHEADER, pHeaderList);
}

int CurlHandle::perform() {
  if (!pEasy) return kNoHandle;
  if (rules)
    if (const int nRoute = applyRoute(); nRoute != CURLE_OK) return nRoute;
  lOutOfMemory = false;
  const int nResult = curl_easy_perform(pEasy);
  if (lOutOfMemory) throw std::bad_alloc();
  if (nResult == CURLE_OK && rules && rules->cutWithoutCloseNotice()) {
    rules->refuse(std::string(TransportPolicy::kCutWithoutCloseNotice));
    return CURLE_PARTIAL_FILE;
  }
  return nResult;
}

std::string CurlHandle::takeDownload() const {
  return std::string(download.view());
}

TextBuffer CurlHandle::handOverDownload() noexcept {
  return std::move(download);
}

void CurlHandle::cleanUp() noexcept {
  if (!pEasy) return;
  curl_easy_setopt(pEasy, CURLOPT_WRITEFUNCTION, nullptr);
  curl_easy_setopt(pEasy, CURLOPT_WRITEDATA, nullptr);
  curl_easy_setopt(pEasy, CURLOPT_HTTPHEADER, nullptr);
  curl_easy_setopt(pEasy, CURLOPT_HEADERFUNCTION, nullptr);
  curl_easy_setopt(pEasy, CURLOPT_HEADERDATA, nullptr);
  curl_easy_setopt(pEasy, CURLOPT_XFERINFOFUNCTION, nullptr);
  curl_easy_setopt(pEasy, CURLOPT_XFERINFODATA, nullptr);
  curl_easy_setopt(pEasy, CURLOPT_SSL_CTX_FUNCTION, nullptr);
  curl_easy_setopt(pEasy, CURLOPT_SSL_CTX_DATA, nullptr);
  freeHeaderList();
  freeBuffer();
  bOnBody = nullptr;
  curl_easy_cleanup(pEasy);
  pEasy = nullptr;
}

std::size_t CurlHandle::appendChunk(char* pData, std::size_t nSize, std::size_t nCount,
                                    void* pUser) {
  // Any count other than the chunk's size tells libcurl the write failed.
  if (!pUser) return std::numeric_limits<std::size_t>::max();
  CurlHandle& self = *static_cast<CurlHandle*>(pUser);
  const std::size_t nChunk = nSize * nCount;
  if (nChunk > self.nMaxLength - self.download.size()) {
    if (self.rules) self.rules->refuse(TransportPolicy::sizeCapProblem(self.nMaxLength));
    return 0;
  }
  try {
    if (nChunk > self.download.capacity() - self.download.size()) {
      self.download.reserve(self.roomFor(nChunk));
      adviseLargePages(self.download.room());
    }
    self.download.append({pData, nChunk});
    if (self.bOnBody) self.bOnBody(self.download.view(), self.announcedBodyBytes());
  } catch (const std::bad_alloc&) {
    self.lOutOfMemory = true;
    return 0;
  }
  return nChunk;
}

// The buffer's size once it takes nChunk more bytes. An answer that announced
// its length gets room for all of it at once; otherwise the buffer grows by
// half again, in whole steps, but never past the reply size cap, which bounds
// the memory a body without end takes and not only the bytes it sends.
// Growing by one step at a time would have realloc move a large buffer's
// pages thousands of times.
std::size_t CurlHandle::roomFor(std::size_t nChunk) const {
  const std::size_t nNeeded = download.size() + nChunk;
  const std::int64_t nAnnounced = announcedBodyBytes();
  if (nAnnounced >= 0 && static_cast<std::uint64_t>(nAnnounced) >= nNeeded &&
      static_cast<std::uint64_t>(nAnnounced) <= nMaxLength)
    return static_cast<std::size_t>(nAnnounced);
  const std::size_t nCapacity = download.capacity();
  const std::size_t nWanted = std::max(nNeeded, nCapacity + nCapacity / 2);
  const std::size_t nSteps = (nWanted - nCapacity + kBufferStep - 1) / kBufferStep;
  return download.roomToGrow(nCapacity + nSteps * kBufferStep, nNeeded);
}

std::int64_t CurlHandle::announcedBodyBytes() const {
  curl_off_t nAnnounced = -1;
  if (pEasy) curl_easy_getinfo(pEasy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &nAnnounced);
  return nAnnounced;
}

void CurlHandle::freeHeaderList() noexcept {
  curl_slist_free_all(pHeaderList);
  pHeaderList = nullptr;
}

void CurlHandle::freeBuffer() noexcept {
  download.clear();
}

}  // namespace ws
