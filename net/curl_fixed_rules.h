#pragma once

#include <curl/curl.h>

namespace ws {

// The rules of the transport policy that have no setting, as libcurl options
// on either system: no redirect followed, HTTP/1.1 on a connection of its
// own, and identity coding only, asked for and taken as it comes.
void applyFixedCurlRules(CURL* pEasy);

}  // namespace ws
