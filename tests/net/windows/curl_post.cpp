// curl_post: one POST through the Windows build's libcurl (Schannel), trusting
// the authority in a CA file as both stacks of the program do, for
// scripts/test-windows to check the library against the loopback service.
//
//   curl_post URL CAFILE BODY
//
// Prints "status N" and exits 0 when an answer came, else one line naming
// libcurl's error and exits 1.
#include <curl/curl.h>

#include <cstdio>

#include "platform/console_text.h"

int main(int nArgs, char** aArgs) {
  ws::ConsoleText console(nArgs, aArgs);
  if (console.argc() != 4) {
    std::fputs("usage: curl_post URL CAFILE BODY\n", stderr);
    return 64;
  }
  char** argv = console.argv();
  curl_global_init(CURL_GLOBAL_DEFAULT);
  CURL* pEasy = curl_easy_init();
  char aError[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(pEasy, CURLOPT_URL, argv[1]);
  curl_easy_setopt(pEasy, CURLOPT_CAINFO, argv[2]);
  curl_easy_setopt(pEasy, CURLOPT_POSTFIELDS, argv[3]);
  curl_easy_setopt(pEasy, CURLOPT_ERRORBUFFER, aError);
  curl_easy_setopt(pEasy, CURLOPT_TIMEOUT, 30L);
  // The body goes nowhere: only the status is reported.
  curl_easy_setopt(
      pEasy, CURLOPT_WRITEFUNCTION,
      +[](char*, size_t nSize, size_t nCount, void*) { return nSize * nCount; });
  const CURLcode eResult = curl_easy_perform(pEasy);
  long nStatus = 0;
  curl_easy_getinfo(pEasy, CURLINFO_RESPONSE_CODE, &nStatus);
  curl_easy_cleanup(pEasy);
  curl_global_cleanup();
  if (eResult != CURLE_OK) {
    std::printf("error %d: %s\n", static_cast<int>(eResult),
                aError[0] ? aError : curl_easy_strerror(eResult));
    return 1;
  }
  std::printf("status %ld\n", nStatus);
  return 0;
}
