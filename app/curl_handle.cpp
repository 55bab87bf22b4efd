/*
 * Wraps one libcurl easy handle together with the header list and download buffer that libcurl
 * refers to during a transfer. Callers set the options, call perform, which feeds the body through
 * appendChunk into the buffer, and read it with takeDownload before cleanUp frees everything.
 * setupDownloadBuffer must come before perform for the body to land in that buffer. Without a
 * handle, because init failed or cleanUp ran, the int methods return kNoHandle and do nothing.
 */
#include "app/curl_handle.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <new>
#include <optional>

namespace ws {
namespace {

CURL* defaultEasyInit() {
  return curl_easy_init();
}

CurlHandle::EasyInit activeEasyInit = &defaultEasyInit;

constexpr int kNoHandle = -1;

std::optional<std::string> readWholeFile(const char* cPath) {
  std::ifstream file(cPath, std::ios::binary);
  if (!file) return std::nullopt;
  std::string cBytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (file.bad()) return std::nullopt;
  return cBytes;
}

}  // namespace

CurlHandle::EasyInit CurlHandle::replaceEasyInit(EasyInit fnInit) {
  EasyInit fnPrevious = activeEasyInit;
  // Null puts the default back, so activeEasyInit can be called without a check.
  activeEasyInit = fnInit ? fnInit : &defaultEasyInit;
  return fnPrevious;
}

CurlHandle::CurlHandle() : pEasy(activeEasyInit()) {}

CurlHandle::~CurlHandle() {
  cleanUp();
}

int CurlHandle::setUrl(const std::string& cUrl) {
  if (!pEasy) return kNoHandle;
  return curl_easy_setopt(pEasy, CURLOPT_URL, cUrl.c_str());
}

int CurlHandle::setupDownloadBuffer(std::size_t nInitialSize) {
  if (!pEasy) return kNoHandle;
  freeBuffer();
  // With a size of 0 pBuffer stays null, and the first realloc in appendChunk allocates it.
  if (nInitialSize > 0) {
    pBuffer = static_cast<char*>(std::malloc(nInitialSize));
    if (!pBuffer) throw std::bad_alloc();
  }
  nCapacity = nInitialSize;
  curl_easy_setopt(pEasy, CURLOPT_WRITEFUNCTION, &CurlHandle::appendChunk);
  // libcurl keeps this address and hands it to appendChunk as pUser, so the object must stay where
  // it is until cleanUp.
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

int CurlHandle::trustCertificatesFromFile(const std::string& cPemFile) {
  if (!pEasy) return kNoHandle;
  const std::optional<std::string> cExtra = readWholeFile(cPemFile.c_str());
  if (!cExtra) return CURLE_SSL_CACERT_BADFILE;

  // A CA file given to libcurl replaces its default bundle instead of adding
  // to it, so the blob carries the default bundle followed by the extra file.
  std::string cBundle;
  char* cDefaultBundle = nullptr;
  if (curl_easy_getinfo(pEasy, CURLINFO_CAINFO, &cDefaultBundle) == CURLE_OK && cDefaultBundle) {
    if (std::optional<std::string> cSystem = readWholeFile(cDefaultBundle))
      cBundle = std::move(*cSystem);
  }
  // Without the newline, the last line of the default bundle and the first of the extra file would
  // run together.
  if (!cBundle.empty() && cBundle.back() != '\n') cBundle += '\n';
  cBundle += *cExtra;

  // CURL_BLOB_COPY makes libcurl take its own copy, as cBundle ends with this call.
  curl_blob blob{cBundle.data(), cBundle.size(), CURL_BLOB_COPY};
  return curl_easy_setopt(pEasy, CURLOPT_CAINFO_BLOB, &blob);
}

int CurlHandle::trustCertificatesFromEnvironment() {
  if (!pEasy) return kNoHandle;
  const char* cFile = std::getenv("SSL_CERT_FILE");
  if (!cFile || !*cFile) return CURLE_OK;
  return trustCertificatesFromFile(cFile);
}

int CurlHandle::limitStalls(std::chrono::seconds nWindow) {
  if (!pEasy) return kNoHandle;
  // Together the two options abort a transfer that stays below 1 byte per second for nWindow.
  curl_easy_setopt(pEasy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  return curl_easy_setopt(pEasy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(nWindow.count()));
}

int CurlHandle::setPostBody(const std::string& cBody) {
  if (!pEasy) return kNoHandle;
  // COPYPOSTFIELDS copies the text at once, so cBody may be gone before perform; plain POSTFIELDS
  // would keep the pointer.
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
    // curl_slist_append copies the text, and on failure returns null with the old list intact; the
    // result goes to pExtended first so that pHeaderList can still be freed.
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
  return curl_easy_perform(pEasy);
}

std::string CurlHandle::takeDownload() const {
  if (!pBuffer || nLength == 0) return {};
  return std::string(pBuffer, nLength);
}

void CurlHandle::cleanUp() noexcept {
  // Makes a second call harmless, as when the destructor follows an explicit cleanUp.
  if (!pEasy) return;
  curl_easy_setopt(pEasy, CURLOPT_WRITEFUNCTION, nullptr);
  curl_easy_setopt(pEasy, CURLOPT_WRITEDATA, nullptr);
  curl_easy_setopt(pEasy, CURLOPT_HTTPHEADER, nullptr);
  freeHeaderList();
  freeBuffer();
  curl_easy_cleanup(pEasy);
  pEasy = nullptr;
}

std::size_t CurlHandle::appendChunk(char* pData, std::size_t nSize, std::size_t nCount,
                                    void* pUser) {
  // Any count other than the chunk's size tells libcurl the write failed.
  if (!pUser) return std::numeric_limits<std::size_t>::max();
  CurlHandle& self = *static_cast<CurlHandle*>(pUser);
  const std::size_t nChunk = nSize * nCount;
  // Free room is capacity less length: with 100 of 120 bytes used, a chunk of 20 fits and one of
  // 21 grows the buffer. The subtraction cannot wrap, as the length never exceeds the capacity.
  if (nChunk > self.nCapacity - self.nLength) {
    // libcurl hands over at most 16 KiB a call, so one step is enough; the
    // loop only guards the buffer should a larger chunk ever come.
    std::size_t nGrown = self.nCapacity;
    while (nChunk > nGrown - self.nLength)
      nGrown += kBufferStep;
    char* pGrown = static_cast<char*>(std::realloc(self.pBuffer, nGrown));
    // A failed realloc leaves the old block valid and still owned by pBuffer; returning 0 for a
    // non-empty chunk makes perform fail.
    if (!pGrown) return 0;
    self.pBuffer = pGrown;
    self.nCapacity = nGrown;
  }
  if (nChunk > 0) std::memcpy(self.pBuffer + self.nLength, pData, nChunk);
  self.nLength += nChunk;
  return nChunk;
}

void CurlHandle::freeHeaderList() noexcept {
  curl_slist_free_all(pHeaderList);
  pHeaderList = nullptr;
}

void CurlHandle::freeBuffer() noexcept {
  std::free(pBuffer);
  pBuffer = nullptr;
  nCapacity = 0;
  nLength = 0;
}

}  // namespace ws
