/*
 * Turns what libcurl knows about a finished transfer into the fields of a StackOutcome and, for a
 * failed one, into a StackFault. The small readers give an empty text or a negative number when
 * libcurl has no figure, and the two filling functions build on them. The fault is judged from the
 * outcome's status and byte count, so these must be filled in before curlFault is called.
 */
#include "tools/curl_facts.h"

#include <algorithm>

#include "net/transport_policy.h"

namespace ws {

std::string curlHeaderValue(CURL* pEasy, const char* cName) {
  curl_header* pHeader = nullptr;
  // Index 0 takes the first header of that name, and -1 asks for the last request of the transfer.
  // The value belongs to the handle, so it is returned as a copy.
  if (curl_easy_header(pEasy, cName, 0, CURLH_HEADER, -1, &pHeader) != CURLHE_OK) return {};
  return pHeader->value;
}

double curlPhaseMs(CURL* pEasy, CURLINFO eInfo) {
  curl_off_t nMicroseconds = 0;
  // libcurl reports 0 for a phase that did not happen, such as TLS over plain HTTP, so 0 counts as
  // not reached. A figure of 1500 microseconds gives 1.5.
  if (curl_easy_getinfo(pEasy, eInfo, &nMicroseconds) != CURLE_OK || nMicroseconds <= 0) return -1;
  return static_cast<double>(nMicroseconds) / 1000.0;
}

std::int64_t curlInfoNumber(CURL* pEasy, CURLINFO eInfo) {
  curl_off_t nValue = -1;
  if (curl_easy_getinfo(pEasy, eInfo, &nValue) != CURLE_OK) return -1;
  return nValue;
}

void readCurlArrival(CURL* pEasy, StackOutcome& outcome) {
  outcome.nDnsMs = curlPhaseMs(pEasy, CURLINFO_NAMELOOKUP_TIME_T);
  outcome.nConnectMs = curlPhaseMs(pEasy, CURLINFO_CONNECT_TIME_T);
  outcome.nTlsMs = curlPhaseMs(pEasy, CURLINFO_APPCONNECT_TIME_T);
  outcome.nFirstByteMs = curlPhaseMs(pEasy, CURLINFO_STARTTRANSFER_TIME_T);
  // The total has no "not reached" state: the -1 of a missing figure becomes 0.
  outcome.nTotalMs = std::max(0.0, curlPhaseMs(pEasy, CURLINFO_TOTAL_TIME_T));
  // libcurl writes this figure through a pointer to long, so it cannot go straight into the int
  // field. It stays 0 when no status line came.
  long nStatus = 0;
  curl_easy_getinfo(pEasy, CURLINFO_RESPONSE_CODE, &nStatus);
  outcome.nStatus = static_cast<int>(nStatus);
  outcome.lHeadReceived = nStatus > 0;
  outcome.nAnnouncedBytes = curlInfoNumber(pEasy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T);
}

void readCurlAnswerHeaders(CURL* pEasy, StackOutcome& outcome) {
  char* pType = nullptr;
  // The call can succeed and still leave a null pointer, when the answer named no type.
  if (curl_easy_getinfo(pEasy, CURLINFO_CONTENT_TYPE, &pType) == CURLE_OK && pType)
    outcome.cContentType = pType;
  outcome.cLocation = curlHeaderValue(pEasy, "Location");
  outcome.cChallenge = curlHeaderValue(pEasy, "WWW-Authenticate");
  outcome.cDate = curlHeaderValue(pEasy, "Date");
}

namespace {

bool isHeadTooLarge(const std::string& cProblem) {
  return cProblem.starts_with("the answer's header is larger than");
}

}  // namespace

StackFault curlFault(int nCode, const std::string& cProblem, const StackOutcome& outcome,
                     bool lLimited) {
  const TransportPolicy policy = transportPolicy();
  // The policy's own texts are tried before the code, because a transfer stopped from a callback
  // ends with a general code that does not tell which rule stopped it.
  if (cProblem == TransportPolicy::sizeCapProblem(policy.nMaxReplyBytes))
    return StackFault::PastCap;
  if (isHeadTooLarge(cProblem)) return StackFault::HeadTooLarge;
  switch (nCode) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
      return StackFault::Connect;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
      return StackFault::Tls;
    case CURLE_PARTIAL_FILE:
      return StackFault::CutShort;
    case CURLE_GOT_NOTHING:
      return StackFault::ClosedWithoutAnswer;
    case CURLE_BAD_CONTENT_ENCODING:
      return StackFault::CodingRefused;
    case CURLE_OUT_OF_MEMORY:
      // libcurl's own bound on a header line ends the transfer so.
      return outcome.nBytes == 0 ? StackFault::HeadTooLarge : StackFault::Other;
    case CURLE_OPERATION_TIMEDOUT:
      if (lLimited) return StackFault::RunBound;
      [[fallthrough]];
    case CURLE_ABORTED_BY_CALLBACK:
      // The text matters for an abort alone; a libcurl timeout falls through to the status test.
      // With a status the answer had begun and stalled, without one nothing came.
      if (nCode == CURLE_ABORTED_BY_CALLBACK && !cProblem.starts_with("Request timed out"))
        return StackFault::Other;
      return outcome.nStatus > 0 ? StackFault::Stalled : StackFault::NothingArrived;
    case CURLE_WRITE_ERROR:
      // The header rule refused a coding; the others are told apart above.
      return cProblem.empty() ? StackFault::Other : StackFault::CodingRefused;
    // The same code means a cut answer once a status has come, and a connection closed unanswered
    // before that.
    case CURLE_RECV_ERROR:
      return outcome.nStatus > 0 ? StackFault::CutShort : StackFault::ClosedWithoutAnswer;
    default:
      return StackFault::Other;
  }
}

}  // namespace ws
