/*
 * Puts one fixed set of libcurl options on an easy handle, the same for each transfer.
 */
#include "net/curl_fixed_rules.h"

#include "net/transport_policy.h"

namespace ws {

void applyFixedCurlRules(CURL* pEasy) {
  curl_easy_setopt(pEasy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(pEasy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  // This closes the connection afterwards; the next option keeps an open one from being taken up.
  curl_easy_setopt(pEasy, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(pEasy, CURLOPT_FRESH_CONNECT, 1L);
  curl_easy_setopt(pEasy, CURLOPT_ACCEPT_ENCODING, TransportPolicy::kAcceptEncoding.data());
  curl_easy_setopt(pEasy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
}

}  // namespace ws
