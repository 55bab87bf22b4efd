#pragma once

#include "app/service_request.h"
#include "net/curl_handle.h"
#include "values/value.h"

namespace ws {

// The second service query: posts the service request through libcurl and
// shows the decoded reply in the data browser titled "USANDO LA CURL". It
// shows no message when the transfer fails: the browser then shows an empty
// map. Returns nil.
Value RECUPERAINFOCURL();

// The query's header lines as the array the handle takes.
Value curlHeaderArray(const ServiceRequest& request);
// Sets the handle up for the query's transfer of the request: URL, download
// buffer, peer verification, the transport policy, the body, POST and the
// header lines. perform sends it.
void prepareCurlTransfer(CurlHandle& HCURL, const ServiceRequest& request, const Value& AHEADERS);

}  // namespace ws
